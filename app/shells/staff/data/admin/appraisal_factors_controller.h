#pragma once

// The state and actions of the appraisal factors page: one import and one deletion at a time, the error line
// and the last import's result. The factor list itself is appraisalFactorsProvider's, read again after every
// successful change.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/admin/appraisal_records.h"

namespace zorvi {

class FileDialog;
class StaffRepository;

struct AppraisalFactorsState {
    bool uploading = false;
    std::optional<qint64> deletingId;
    std::optional<QString> error;
    std::optional<AppraisalFactorImportResult> importResult;

    bool operator==(const AppraisalFactorsState&) const = default;
};

class AppraisalFactorsController : public Controller<AppraisalFactorsState>,
                                   public std::enable_shared_from_this<AppraisalFactorsController> {
public:
    AppraisalFactorsController(std::shared_ptr<const StaffRepository> repository, std::function<void()> refreshList);

    // Deletes a factor the person confirmed. Refused while another deletion runs.
    QCoro::Task<> deleteFactor(qint64 factorId);
    // Adds one factor; true when the server took it.
    QCoro::Task<bool> addFactor(QString category, QString factor);
    // Asks the dialog for one CSV file and imports it. Refused while an import runs.
    QCoro::Task<> importCsv(std::shared_ptr<FileDialog> dialog);

private:
    void publish(AppraisalFactorsState next);

    std::shared_ptr<const StaffRepository> m_repository;
    std::function<void()> m_refreshList;
};

std::shared_ptr<AppraisalFactorsController> makeAppraisalFactorsController(Ref& ref);
// One per open factors page.
extern const ControllerProvider<AppraisalFactorsController> appraisalFactorsControllerProvider;

}  // namespace zorvi
