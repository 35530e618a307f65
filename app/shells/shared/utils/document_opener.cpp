/*
 * Saves server documents, or bytes the caller already holds, in the program's private folder and
 * hands them to the system to open. The open functions describe a request as a DocumentSource and
 * pass it to downloadAndOpen(), which takes the stored token, downloads under a spinner and
 * reports the result in a snack bar. openBytes() skips the download, and postJsonForPdf() fetches
 * bytes without saving them. Widgets can vanish while a coroutine waits, so they are held through
 * QPointer and tested before use.
 */
#include "shells/shared/utils/document_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

#include "core/api/endpoints.h"
#include "core/auth/auth_providers.h"
#include "core/auth/token_store.h"
#include "core/desktop/desktop_providers.h"
#include "core/format/file_names.h"
#include "core/platform/file_writer.h"
#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/circular_progress.h"
#include "core/ui/snack_bar_host.h"
#include "shells/shared/utils/document_client.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The same words friendlyDocumentError() uses for a 401, so a missing token and a rejected one
// read alike to the user.
const QString kSessionExpired = u"Session expired. Please log in again."_s;
const QString kCouldNotOpen = u"Could not open the file. Please try again."_s;
const QString kDownloadsFolder = u"zorvi_docs"_s;

// One file the server offers under a GET path, and where it is saved.
struct DocumentSource {
    // Appended to the base address by DocumentClient; it may carry a query string, whose values
    // must already be encoded.
    QString path;
    QString folder;  // below "zorvi_docs", through safeFileName
    // The name as given; downloadAndOpen() passes it through safeFileName() before it becomes part
    // of a local path.
    QString fileName;
};

// Messages come after waits, when the page and its host may be gone; the text is then dropped.
void showMessage(const QPointer<SnackBarHost>& host, const QString& text) {
    if (host) {
        host->showMessage(text);
    }
}

QString shownPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The blocking spinner over the window while a download runs; closed exactly once, at the latest when it
// goes out of scope.
class ProgressSpinner {
public:
    explicit ProgressSpinner(QWidget* window) {
        // Without a window there is no dialog, and the download still runs; close() then has
        // nothing to do.
        if (!window) {
            return;
        }
        auto* dialog = new AlertDialog(window, QString());
        dialog->setObjectName(u"documentProgress"_s);
        // The user cannot dismiss the dialog, so each way out of the download must close it; the
        // destructor covers those that do not call close() themselves.
        dialog->setDismissible(false);
        dialog->setPanelWidth(112, 112);
        dialog->contentLayout()->addWidget(new CircularProgress(dialog->panel()), 0, Qt::AlignCenter);
        dialog->open();
        m_dialog = dialog;
    }
    ~ProgressSpinner() { close(); }
    ProgressSpinner(const ProgressSpinner&) = delete;
    ProgressSpinner& operator=(const ProgressSpinner&) = delete;

    void close() {
        // m_open makes a second call harmless, such as the destructor's after an explicit close().
        // The QPointer covers a dialog that was destroyed together with its window.
        if (m_open && m_dialog) {
            m_dialog->done(QDialog::Accepted);
            m_dialog->deleteLater();
        }
        m_open = false;
    }

private:
    QPointer<AlertDialog> m_dialog;
    bool m_open = true;
};

// The stored token; nothing when there is none, it is empty, or the store cannot be read.
QCoro::Task<std::optional<QString>> storedToken(std::shared_ptr<TokenStore> store) {
    std::optional<QString> token;
    // Turns an exception from the store into "no token", so that callers have a single case to
    // handle and no exception leaves the open functions from here.
    try {
        token = co_await store->readToken();
    } catch (...) {
        co_return std::nullopt;
    }
    if (!token || token->isEmpty()) {
        co_return std::nullopt;
    }
    co_return token;
}

// Runs the whole path from token to opened file. The source is taken by value because callers pass
// a temporary that would be gone after the first wait.
QCoro::Task<> downloadAndOpen(QWidget* context, ProviderContainer* container, DocumentSource source) {
    if (!container) {
        co_return;
    }
    // The widgets and providers needed for the download are looked up before the first wait, while
    // context is still known to be valid; context itself is not touched after that.
    const QPointer<SnackBarHost> snack(context ? SnackBarHost::of(context) : nullptr);
    const QPointer<QWidget> window(context ? context->window() : nullptr);
    const auto store = container->read(tokenStoreProvider);
    const auto folders = container->read(foldersProvider);
    const auto opener = container->read(fileOpenerProvider);
    const QUrl base = container->read(baseUrlProvider);

    const std::optional<QString> token = co_await storedToken(store);
    if (!token) {
        showMessage(snack, kSessionExpired);
        co_return;
    }

    // Shown after the token check, so a signed-out user sees the message without a flash of the
    // dialog.
    ProgressSpinner spinner(window);
    const std::optional<QString> folder =
        folders->privateTempSubfolder(kDownloadsFolder + u'/' + safeFileName(source.folder));
    if (!folder) {
        spinner.close();
        showMessage(snack, kCouldNotOpen);
        co_return;
    }
    const QString target = QDir(*folder).filePath(safeFileName(source.fileName));
    const std::optional<DocumentFailure> failure = co_await DocumentClient::download(base, *token, source.path, target);
    // Closed before any message, sign-out or opening, so the blocking dialog does not stay over
    // what follows. Leaving it to the destructor would keep it up during the logout.
    spinner.close();
    if (failure) {
        // Tested first because friendlyDocumentError() would call this a failed download, although
        // the trouble lies with the local file.
        if (failure->localFile) {
            showMessage(snack, kCouldNotOpen);
            co_return;
        }
        // The server no longer accepts the token, so the user is signed out before the message is
        // shown. The sign-out may take the page away, in which case showMessage() does nothing.
        if (failure->isStatus(401)) {
            co_await container->read(authControllerProvider)->logout();
        }
        showMessage(snack, friendlyDocumentError(*failure));
        co_return;
    }
    // In the two cases that did not open, the file stays on disk and the message names its path so
    // the user can find it.
    switch (openSavedFile(*opener, target)) {
        case OpenOutcome::Opened:
            break;
        case OpenOutcome::NotOpened:
            showMessage(snack,
                        u"No app on this phone could open the file. It was saved to "_s + shownPath(target) + u"."_s);
            break;
        case OpenOutcome::Withheld:
            showMessage(snack, u"Saved to "_s + shownPath(target));
            break;
    }
}

}  // namespace

OpenOutcome openSavedFile(FileOpener& opener, const QString& path) {
    // The check looks at the last part of the path, not at the folders, and runs before the opener
    // is asked, so a withheld file never reaches the default application.
    if (!isReadingFileName(QFileInfo(path).fileName())) {
        return OpenOutcome::Withheld;
    }
    return opener.openFile(path) ? OpenOutcome::Opened : OpenOutcome::NotOpened;
}

QCoro::Task<std::optional<QString>> writeFileInBackground(QString path, QByteArray bytes) {
    return saveFileInBackground(std::move(path), std::move(bytes));
}

// Works like the second half of downloadAndOpen(), without token, request or spinner. The bytes
// are moved into the writer, so they are not available here after the wait.
QCoro::Task<> openBytes(QWidget* context, ProviderContainer* container, QByteArray bytes, QString fileName) {
    if (!container) {
        co_return;
    }
    const QPointer<SnackBarHost> snack(context ? SnackBarHost::of(context) : nullptr);
    const auto folders = container->read(foldersProvider);
    const auto opener = container->read(fileOpenerProvider);
    const std::optional<QString> folder = folders->privateTempFolder();
    if (!folder) {
        showMessage(snack, u"Could not save the file."_s);
        co_return;
    }
    const QString path = QDir(*folder).filePath(safeFileName(fileName));
    const std::optional<QString> failure = co_await writeFileInBackground(path, std::move(bytes));
    if (failure) {
        showMessage(snack, u"Could not save the file."_s);
        co_return;
    }
    // Withheld and NotOpened share one message here, unlike in downloadAndOpen(), which tells the
    // user that no application could open the file.
    if (openSavedFile(*opener, path) != OpenOutcome::Opened) {
        showMessage(snack, u"Saved to "_s + shownPath(path));
    }
}

// The widget is unnamed because nothing is shown here; the caller sees an empty result and decides
// what to tell the user.
QCoro::Task<std::optional<QByteArray>> postJsonForPdf(QWidget*, ProviderContainer* container, Json body, QString path) {
    if (!container) {
        co_return std::nullopt;
    }
    const QUrl base = container->read(baseUrlProvider);
    const std::optional<QString> token = co_await storedToken(container->read(tokenStoreProvider));
    if (!token) {
        co_return std::nullopt;
    }
    std::variant<QByteArray, DocumentFailure> reply =
        co_await DocumentClient::postJson(base, *token, std::move(path), std::move(body));
    QByteArray* bytes = std::get_if<QByteArray>(&reply);
    // An empty reply counts as a failure, since openBytes() would otherwise save and open a file
    // without content.
    if (!bytes || bytes->isEmpty()) {
        co_return std::nullopt;
    }
    co_return std::move(*bytes);
}

// ---- The open family: GET path, folder, saved name -----------------------------------------------------------

QCoro::Task<> openAppraisalReport(QWidget* context, ProviderContainer* container, QString fileName) {
    return downloadAndOpen(context, container,
                           {Endpoints::appraisalReportDownload(fileName), u"appraisal_reports"_s, fileName});
}

QCoro::Task<> openAccountReport(QWidget* context, ProviderContainer* container, QString fileName, QString kind) {
    // The kind is part of the folder as well as the request: "fees" gives "account_reports_fees",
    // which keeps reports of different kinds but equal names apart.
    return downloadAndOpen(context, container,
                           {Endpoints::accountReportDownload(kind, fileName), u"account_reports_"_s + kind, fileName});
}

QCoro::Task<> openAppraisalFactorTemplate(QWidget* context, ProviderContainer* container) {
    return downloadAndOpen(
        context, container,
        {u"/admin/staff/appraisal/factors/template"_s, u"appraisal_templates"_s, u"appraisal_factors_template.csv"_s});
}

QCoro::Task<> openAppraisalCategoryTemplate(QWidget* context, ProviderContainer* container, QString category) {
    // The saved name alone gets underscores: "Class Teacher" becomes "Class_Teacher_template.csv",
    // while the request uses the category unchanged.
    QString underscored = category;
    underscored.replace(u' ', u'_');
    return downloadAndOpen(
        context, container,
        {Endpoints::appraisalCategoryTemplate(category), u"appraisal_templates"_s, underscored + u"_template.csv"_s});
}

QCoro::Task<> openLessonPlanAttachment(QWidget* context, ProviderContainer* container, QString fileName,
                                       QString serverPath) {
    // The server path travels as a query value, so it must be encoded; a bare "&" or "#" in it
    // would end the value early.
    return downloadAndOpen(context, container,
                           {u"/admin/lesson-plans/download-file?path="_s + Endpoints::encodeQueryValue(serverPath),
                            u"lesson_plans"_s, fileName});
}

QCoro::Task<> openLessonPlanTemplate(QWidget* context, ProviderContainer* container,
                                     LessonPlanTemplateRequest request) {
    QList<std::pair<QString, QString>> pairs = {
        {u"class_name"_s, request.className},
        {u"subject"_s, request.subject},
        {u"term"_s, request.term},
        {u"session"_s, request.session},
        {u"week"_s, QString::number(request.week)},
        {u"start_date"_s, request.startDate},
        {u"end_date"_s, request.endDate},
        {u"period"_s, QString::number(request.period)},
    };
    // A text of spaces alone is trimmed to nothing and the parameter is left out, rather than sent
    // empty.
    if (const QString periods = request.periodsText.trimmed(); !periods.isEmpty()) {
        pairs.append({u"periods_text"_s, periods});
    }
    QStringList query;
    for (const auto& [key, value] : std::as_const(pairs)) {
        query.append(Endpoints::encodeQueryValue(key) + u'=' + Endpoints::encodeQueryValue(value));
    }
    // The class and subject are made safe one by one before joining; week 3 and period 2 give a
    // name ending in "_W3_P2.docx".
    const QString fileName = u"LessonPlan_"_s + safeFileName(request.className) + u'_' + safeFileName(request.subject) +
                             u"_W"_s + QString::number(request.week) + u"_P"_s + QString::number(request.period) +
                             u".docx"_s;
    return downloadAndOpen(
        context, container,
        {u"/admin/lesson-plans/template?"_s + query.join(u'&'), u"lesson_plan_templates"_s, fileName});
}

QCoro::Task<> openPublicDocument(QWidget* context, ProviderContainer* container, QString fileName) {
    // Public and staff documents have separate folders, so two files with the same name do not
    // replace each other.
    return downloadAndOpen(context, container,
                           {Endpoints::documentsDownloadPublic(fileName), u"documents_public"_s, fileName});
}

QCoro::Task<> openStaffOnlyDocument(QWidget* context, ProviderContainer* container, QString fileName) {
    return downloadAndOpen(context, container,
                           {Endpoints::documentsDownloadStaff(fileName), u"documents_staff"_s, fileName});
}

QCoro::Task<> openResultPdf(QWidget* context, ProviderContainer* container, QString fileName, qint64 studentId) {
    // The student's id is in the folder name: id 42 saves below "results_42", so equally named
    // results of two students stay apart.
    return downloadAndOpen(context, container,
                           {Endpoints::resultsStudentPdfDownload(studentId, fileName),
                            u"results_"_s + QString::number(studentId), fileName});
}

QCoro::Task<> openStatementDocument(QWidget* context, ProviderContainer* container, QString fileName, QString kind) {
    // The endpoint takes the kind first, while this function takes it last. Both are strings, so
    // the compiler would not notice a swap.
    return downloadAndOpen(context, container,
                           {Endpoints::proprietorStatementDownload(kind, fileName), u"statements_"_s + kind, fileName});
}

// Takes the category before the file name, the reverse of openStatementDocument(); callers must
// mind the order.
QCoro::Task<> openProprietorDocument(QWidget* context, ProviderContainer* container, QString category,
                                     QString fileName) {
    return downloadAndOpen(
        context, container,
        {Endpoints::proprietorDocumentDownload(category, fileName), u"proprietor_"_s + category, fileName});
}

}  // namespace zorvi
