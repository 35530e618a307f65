/*
 * Runs one ZIP download at a time and keeps its outcome as the controller's state. start() marks
 * the job running, fetches the bytes, checks that they look like an archive, writes them to the
 * downloads folder and then publishes the path with an "Open" action. A step that fails goes
 * through fail(), which puts the reason in the state and in the message area. The saved archives
 * are listed from the folder itself, so no separate record has to be kept in step with it.
 */
#include "shells/staff/screens/teaching/bulk_download_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <exception>

#include "core/api/reply_classifier.h"
#include "core/desktop/desktop_providers.h"
#include "core/format/text_format.h"
#include "core/platform/app_messenger.h"
#include "core/platform/clock.h"
#include "core/platform/file_opener.h"
#include "core/platform/folders.h"
#include "core/platform/platform_providers.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

const QString kDownloadsFolder = u"lesson_plan_downloads"_s;

// Writes the archive through a temporary file that replaces the target only once all of it is on disk, so a
// failed save leaves no half archive behind. The error's text, or nothing when it was saved.
std::optional<QString> saveBulkZip(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // The tests run in order and stop at the first failure. After a short write commit() is not
    // reached, and QSaveFile drops its temporary file when it is destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

// Why a reply that is not an archive was refused: its own words, read as any refused download's are, when it
// has any that are not blank.
QString notAnArchiveMessage(const QByteArray& body) {
    const std::optional<QString> text = reply::byteRefusalText(body);
    return text && !text->trimmed().isEmpty() ? *text : QString::fromLatin1(BulkDownloadController::kNotAnArchive);
}

std::shared_ptr<BulkDownloadController> makeBulkDownloadController(Ref& ref) {
    BulkDownloadController::Collaborators c;
    // Looked up anew for each job, because the controller outlives a session. start() reports a
    // null result as being signed out.
    c.repository = [ref]() mutable -> std::shared_ptr<StaffRepository> {
        return ref.mounted() ? ref.read(staffRepositoryProvider) : nullptr;
    };
    c.folders = ref.read(foldersProvider);
    c.clock = ref.read(clockProvider);
    c.messenger = ref.read(bulkDownloadMessengerKey);
    c.opener = ref.read(fileOpenerProvider);
    return std::make_shared<BulkDownloadController>(std::move(c));
}

}  // namespace

QString bulkZipFileName(const QString& term, const QString& session, const QDateTime& now) {
    static const QRegularExpression unsafe(u"[^A-Za-z0-9_-]"_s);
    // Each unsuitable character is replaced by itself: term "First Term" and session "1/2" give
    // "lesson_plans_First_Term_1-2_", then the timestamp. The arguments are copied first because
    // replace() changes the string it is called on.
    return u"lesson_plans_"_s + QString(term).replace(unsafe, u"_"_s) + u'_' +
           QString(session).replace(unsafe, u"-"_s) + u'_' + exportTimestamp(now) + u".zip"_s;
}

BulkDownloadController::BulkDownloadController(Collaborators collaborators) : m_c(std::move(collaborators)) {}

QCoro::Task<> BulkDownloadController::start(QString session, QString term) {
    // The check and the switch to running happen before any wait: two quick starts cannot both run.
    if (state().phase == BulkJobPhase::Running) {
        co_return;
    }
    // The new job drops the last one's path, file name and error but carries its run count on.
    setState({BulkJobPhase::Running, session, term, std::nullopt, std::nullopt, std::nullopt, state().runCount});
    // Keeps the controller alive through the wait, as its members are used again afterwards.
    const std::shared_ptr<BulkDownloadController> self = shared_from_this();
    const std::shared_ptr<StaffRepository> repository = m_c.repository ? m_c.repository() : nullptr;
    if (!repository) {
        fail(u"You are signed out."_s);
        co_return;
    }
    std::optional<ApiResult<QByteArray>> result;
    QString thrown;
    try {
        QCoro::Task<ApiResult<QByteArray>> asking = repository->bulkDownloadZip(session, term);
        result = co_await asking;
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
    }
    // An empty result means the call threw, and the text saved from the exception is then the
    // reason.
    if (!result || result->errorIf()) {
        fail(result ? result->errorIf()->message() : thrown);
        co_return;
    }
    const QByteArray& bytes = result->data();
    // Tested before the archive check, which an empty reply would also fail, so that the message
    // can say why nothing came.
    if (bytes.isEmpty()) {
        fail(QString::fromLatin1(kEmptyArchive));
        co_return;
    }
    if (!bytes.startsWith("PK")) {
        // A 200 reply that is no archive: the server's own refusal, or a network's sign-in page.
        fail(notAnArchiveMessage(bytes));
        co_return;
    }
    const QString fileName = bulkZipFileName(term, session, m_c.clock->now());
    const std::optional<QString> folder = downloadsDir();
    if (!folder) {
        fail(u"Could not save the ZIP: the folder "_s + kDownloadsFolder + u" could not be made."_s);
        co_return;
    }
    const QString path = QDir(*folder).filePath(fileName);
    if (const std::optional<QString> error = saveBulkZip(path, bytes)) {
        fail(u"Could not save the ZIP: "_s + *error);
        co_return;
    }
    setState({BulkJobPhase::Done, session, term, path, fileName, std::nullopt, state().runCount + 1});
    // The message may outlast the controller, so its action holds a weak reference and does
    // nothing once the controller is gone. The path is copied, so a later job does not change
    // which file this message opens.
    const std::weak_ptr<BulkDownloadController> weak = self;
    m_c.messenger->show(SnackBarMessage{.text = u"Lesson plans ZIP is ready."_s,
                                        .duration = std::chrono::seconds(8),
                                        .actionLabel = u"Open"_s,
                                        .action =
                                            [weak, path] {
                                                if (const auto controller = weak.lock()) {
                                                    controller->openBulkZip(path);
                                                }
                                            },
                                        .showCloseIcon = true});
}

void BulkDownloadController::fail(const QString& message) {
    const BulkDownloadJob& job = state();
    // The new value is built in full from the old job before setState() replaces it, so the
    // reference is not read after the change.
    setState({BulkJobPhase::Failed, job.session, job.term, std::nullopt, std::nullopt, message, job.runCount});
    m_c.messenger->show(SnackBarMessage{.text = u"Bulk download failed: "_s + message, .error = true});
}

std::optional<QString> BulkDownloadController::downloadsDir() const {
    return m_c.folders->documentsSubfolder(kDownloadsFolder);
}

QStringList BulkDownloadController::listSavedBulkZips() const {
    const std::optional<QString> folder = downloadsDir();
    if (!folder) {
        return {};
    }
    // Hidden files are asked for explicitly, since QDir otherwise leaves them out.
    QFileInfoList files = QDir(*folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    files.removeIf([](const QFileInfo& f) { return !f.fileName().toLower().endsWith(u".zip"_s); });
    // Files with the same time keep the order QDir gave them, which is by name unless set
    // otherwise.
    std::stable_sort(files.begin(), files.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    QStringList paths;
    for (const QFileInfo& file : files) {
        paths.append(file.absoluteFilePath());
    }
    return paths;
}

std::optional<QString> BulkDownloadController::openBulkZip(const QString& path) const {
    // Checked at the moment of opening, as the file may have been deleted since it was listed or
    // announced.
    if (!QFileInfo(path).isFile()) {
        return u"That file is no longer on this phone."_s;
    }
    if (m_c.opener->openFile(path)) {
        return std::nullopt;
    }
    return u"No app on this phone could open the ZIP. It is saved at "_s + path + u"."_s;
}

const ControllerProvider<BulkDownloadController> bulkDownloadControllerProvider(&makeBulkDownloadController);

}  // namespace zorvi
