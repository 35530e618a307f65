#pragma once

#include <QCoroTask>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/teaching/bulk_download_models.h"
#include "shells/staff/screens/staff_destinations.h"

class QBoxLayout;
class QVBoxLayout;

namespace zorvi {

class Banner;
class DropDown;
class StaffButton;
class TextField;

// A saved archive's size: "500 B", "1.0 KB" (one decimal) from 1024 bytes, "1.0 MB" from 1,048,576.
QString bulkZipSizeText(qint64 bytes);

// The "lesson_plans_bulk_download" destination: starts the application's bulk download for a session and term,
// follows the job, and shows the server's status and history and the archives saved on this computer.
class LessonPlansBulkDownloadScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    explicit LessonPlansBulkDownloadScreen(ProviderContainer& container, QWidget* parent = nullptr);

    TextField* sessionField() const { return m_session; }
    DropDown* termBox() const { return m_term; }
    StaffButton* generateButton() const { return m_generate; }
    // The texts of the banners of the generate section, in order.
    QStringList bannerTexts() const;
    QStringList savedFiles() const { return m_saved; }
    const std::optional<BulkDownloadStatus>& status() const { return m_status; }
    const QList<BulkDownloadEntry>& history() const { return m_history; }
    bool isLoading() const { return m_statusLoading || m_historyLoading; }
    int loadCount() const { return m_loads; }

    // Checks the session and starts the job.
    void generate();
    QCoro::Task<> open(QString path);
    void deleteSaved(const QString& path);
    // Status, then history, then saved files, waiting for each.
    QCoro::Task<> refresh() override;
    QCoro::Task<> loadStatus();
    QCoro::Task<> loadHistory();
    void loadSaved();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followJob();
    void prefillSession();
    void showStatus();
    void showGenerate();
    void showSaved();
    void showHistory();

    ProviderContainer& m_container;
    std::optional<BulkDownloadStatus> m_status;
    bool m_statusLoading = true;
    std::optional<QString> m_statusError;
    QList<BulkDownloadEntry> m_history;
    bool m_historyLoading = true;
    std::optional<QString> m_historyError;
    QStringList m_saved;
    std::optional<QString> m_localError;
    int m_runCount = 0;
    int m_loads = 0;

    QWidget* m_statusBox = nullptr;
    TextField* m_session = nullptr;
    DropDown* m_term = nullptr;
    QBoxLayout* m_inputs = nullptr;
    StaffButton* m_generate = nullptr;
    QWidget* m_banners = nullptr;
    QWidget* m_savedSection = nullptr;
    QWidget* m_savedBox = nullptr;
    QWidget* m_historyBox = nullptr;
    Subscription m_job;
};

}  // namespace zorvi
