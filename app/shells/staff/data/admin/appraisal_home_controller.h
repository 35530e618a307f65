#pragma once

// The state and actions of the appraisal home screen: the chosen pair and category, the segment scores and
// totals of the uploads made on this screen, one upload at a time, and the report's generation (the feedback
// saved first). The screen draws the state, shows the snack bars and opens the files.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/api/term_session.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/admin/appraisal_records.h"

namespace zorvi {

class FileDialog;
class StaffRepository;

struct AppraisalSegment {
    QString category;
    QString total;  // the last "segment_total" received for it
    bool operator==(const AppraisalSegment&) const = default;
};

struct AppraisalHomeState {
    std::optional<qint64> appraiserId;
    std::optional<qint64> appraiseeId;
    QString category;                  // the chosen one; the first category at the start
    QList<AppraisalSegment> segments;  // in the order of their first upload
    qint64 overallObtained = 0;
    qint64 overallPossible = 0;
    std::optional<QString> uploadingCategory;
    bool generating = false;
    std::optional<QString> banner;
    int messagesShown = 0;  // how many times a message was put in the banner, a repeated one included

    bool operator==(const AppraisalHomeState&) const = default;
};

// What the appraiser typed; blank texts are sent as null.
struct AppraisalFeedback {
    QString comment;
    QString recommendations;
};

class AppraisalHomeController : public Controller<AppraisalHomeState>,
                                public std::enable_shared_from_this<AppraisalHomeController> {
public:
    explicit AppraisalHomeController(std::shared_ptr<const StaffRepository> repository);

    void selectAppraiser(qint64 id);
    void selectAppraisee(qint64 id);
    // Refused while an upload runs.
    void chooseCategory(const QString& category);

    // Checks the pair, asks the dialog for one CSV file and uploads it as the category's scores. The snack bar's
    // text on success; none when it was refused, cancelled or failed (failures in the banner).
    QCoro::Task<std::optional<QString>> uploadFor(std::shared_ptr<FileDialog> dialog, QString category,
                                                  TermSession term);
    // Checks the pair and that a category was uploaded here, saves the feedback, then generates the report. The
    // result on success; none otherwise (the reason in the banner). A failed save of typed feedback stops before
    // the report is asked for: a report once sent cannot be taken back, and it would go out without the feedback.
    // With nothing typed, the report is asked for whatever the save gave.
    QCoro::Task<std::optional<AppraisalReportResult>> generateReport(AppraisalFeedback feedback, TermSession term);

private:
    void publish(AppraisalHomeState next);
    bool pairChosen();

    std::shared_ptr<const StaffRepository> m_repository;
};

std::shared_ptr<AppraisalHomeController> makeAppraisalHomeController(Ref& ref);
// One per open appraisal screen.
extern const ControllerProvider<AppraisalHomeController> appraisalHomeControllerProvider;

}  // namespace zorvi
