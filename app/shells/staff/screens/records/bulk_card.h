#pragma once

// The bulk-upload card of a records tab: the columns hint, "Template" (fetched into the program's private
// folder and opened) and "Choose file" (a CSV or Excel sheet, confirmed, then uploaded), a progress bar while
// uploading, and the last upload's report with its counts and problems, or its warning that it may have been made
// (kept until the next upload).

#include <QCoroTask>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/records/school_records_api.h"

class QVBoxLayout;

namespace zorvi {

using Json = nlohmann::ordered_json;

class Card;
class LinearProgress;
class StaffButton;
class WriteWarning;

// The problem lines of an upload report: its "errors" list, each as "Row <n>: <error>" (a map with a row other
// than 0), the map's "error" (or "message"), or the value's text.
QStringList uploadProblemLines(const Json& report);

class BulkCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownProblems = 50;

    // Reads the tab again after an upload that may have created rows: one that succeeded, or one that failed with
    // the warning that it may have been made.
    using Reload = std::function<QCoro::Task<>()>;

    BulkCard(ProviderContainer& container, std::shared_ptr<const SchoolRecordsApi> api, const QString& columns,
             BulkPaths paths, Reload onUploaded, QWidget* parent = nullptr);

    StaffButton* templateButton() const { return m_template; }
    StaffButton* chooseButton() const { return m_choose; }
    LinearProgress* progressBar() const { return m_progress; }
    WriteWarning* warning() const { return m_warning; }
    // The card of the last report, or nullptr.
    Card* resultCard() const { return m_result; }
    const std::optional<Json>& report() const { return m_report; }
    bool isUploading() const { return m_uploading; }
    bool isPreparing() const { return m_preparing; }

    QCoro::Task<> downloadTemplate();
    QCoro::Task<> upload();

private:
    void showUploading(bool uploading);
    void showPreparing(bool preparing);
    void showReport();

    ProviderContainer& m_container;
    std::shared_ptr<const SchoolRecordsApi> m_api;
    BulkPaths m_paths;
    Reload m_onUploaded;
    bool m_uploading = false;
    bool m_preparing = false;
    std::optional<Json> m_report;
    StaffButton* m_template = nullptr;
    StaffButton* m_choose = nullptr;
    LinearProgress* m_progress = nullptr;
    WriteWarning* m_warning = nullptr;
    QVBoxLayout* m_column = nullptr;
    Card* m_result = nullptr;
};

}  // namespace zorvi
