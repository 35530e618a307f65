#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/providers/controller.h"
#include "core/providers/provider_container.h"

namespace zorvi {

class AppMessenger;
class Clock;
class FileOpener;
class Folders;
class StaffRepository;

enum class BulkJobPhase { Idle, Running, Done, Failed };

// The application's one bulk download of approved lesson plans: the current job, or the outcome of the last.
struct BulkDownloadJob {
    BulkJobPhase phase = BulkJobPhase::Idle;
    QString session;
    QString term;
    std::optional<QString> path{};      // only when done
    std::optional<QString> fileName{};  // only when done
    std::optional<QString> error{};     // only when failed
    int runCount = 0;                   // jobs ended done since the application started

    bool operator==(const BulkDownloadJob&) const = default;
};

// "lesson_plans_<term>_<session>_<yyyyMMddHHmmss>.zip": the term with characters outside A-Z, a-z, 0-9, "_" and
// "-" as "_", the session with them as "-".
QString bulkZipFileName(const QString& term, const QString& session, const QDateTime& now);

// Requests the archive of one session and term, saves it under the documents folder and announces the outcome
// in the window's message area, whatever page is shown. Lives as long as the container, not the session.
class BulkDownloadController : public Controller<BulkDownloadJob>,
                               public std::enable_shared_from_this<BulkDownloadController> {
public:
    struct Collaborators {
        std::function<std::shared_ptr<StaffRepository>()> repository;  // read when a job starts
        std::shared_ptr<Folders> folders;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<AppMessenger> messenger;
        std::shared_ptr<FileOpener> opener;
    };

    static constexpr auto kEmptyArchive =
        "The server returned an empty file. No approved lesson plans may exist for this session and term.";
    // A reply that is not a ZIP archive and gives no message of its own.
    static constexpr auto kNotAnArchive = "The server did not send a ZIP archive.";

    explicit BulkDownloadController(Collaborators collaborators);

    // Starts a job unless one runs (then nothing). `session` comes trimmed.
    QCoro::Task<> start(QString session, QString term);

    // Documents/lesson_plan_downloads, created with its parents; nothing when it cannot be made.
    std::optional<QString> downloadsDir() const;
    // The ".zip" files (any case) directly in downloadsDir, newest first; folders are skipped.
    QStringList listSavedBulkZips() const;
    // Opens a saved archive in the computer's own application; a message when that could not be done.
    std::optional<QString> openBulkZip(const QString& path) const;

private:
    void fail(const QString& message);

    Collaborators m_c;
};

extern const ControllerProvider<BulkDownloadController> bulkDownloadControllerProvider;

}  // namespace zorvi
