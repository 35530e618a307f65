/*
 * Lists the documents of one audience and lets the user reload, upload, open and delete them. The
 * requests are coroutines that record their progress in members such as m_loading, m_error,
 * m_documents and m_deleting, then call showState(), which rebuilds the rows from those members
 * alone. An upload or deletion that succeeds, or whose outcome is unclear, ends in a fresh load(),
 * so the rows come from the server and are not patched locally. After each wait a coroutine checks
 * that the widget still exists before it touches a member.
 */
#include "shells/staff/screens/settings/school_document_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/api/endpoints.h"
#include "core/auth/auth_providers.h"
#include "core/desktop/desktop_providers.h"
#include "core/format/json_fields.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/icon_button.h"
#include "core/ui/linear_progress.h"
#include "core/ui/list_tile.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/settings/school_settings_api.h"
#include "shells/staff/screens/settings/settings_pieces.h"
#include "shells/staff/widgets/focus_across_rebuild.h"
#include "shells/staff/widgets/inline_retry.h"
#include "shells/staff/widgets/pick_file.h"

namespace zorvi {

using namespace Qt::StringLiterals;

SchoolDocumentList::SchoolDocumentList(ProviderContainer& container, std::shared_ptr<const SchoolSettingsApi> api,
                                       QString audience, QWidget* parent)
    : QWidget(parent), m_container(container), m_api(std::move(api)), m_audience(std::move(audience)) {
    // The audience is part of the name because two of these lists can stand in the same view.
    setObjectName(u"documentList:"_s + m_audience);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The rows get a holder of their own so that clearing them, looking one up and tracking their
    // focus leave the buttons and the warning alone.
    m_rowsHolder = new QWidget;
    m_rows = new QVBoxLayout(m_rowsHolder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_rowsHolder);
    m_retry = new InlineRetry(QString());
    connect(m_retry, &InlineRetry::retryRequested, this, [this] { load(); });
    column->addWidget(m_retry);
    m_warning = new WriteWarning;
    m_warning->setObjectName(u"documentsWarning"_s);
    column->addWidget(m_warning);
    m_progress = new LinearProgress;
    m_progress->hide();
    column->addWidget(m_progress);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_reload = new Button(u"refresh"_s, u"Reload"_s, Button::Variant::Outlined);
    m_reload->setObjectName(u"documentsReload"_s);
    m_upload = new Button(u"upload"_s, u"Upload PDF"_s, Button::Variant::Filled);
    m_upload->setObjectName(u"documentsUpload"_s);
    buttons->addWidget(m_reload, 1);
    buttons->addWidget(m_upload, 1);
    column->addLayout(buttons);
    connect(m_reload, &QPushButton::clicked, this, [this] { load(); });
    connect(m_upload, &QPushButton::clicked, this, [this] { pickAndUpload(); });
    // This comes last: load() runs at once up to its first wait, and showState() already uses
    // m_rows, m_retry and m_reload there.
    load();
}

SchoolDocumentList::~SchoolDocumentList() = default;

// Clears the old error and shows the spinner before asking. The answer then sets either the
// documents or the error, so the two are not shown together.
QCoro::Task<> SchoolDocumentList::load() {
    // Becomes null if the widget is destroyed during the wait. The coroutine itself lives on, so
    // without the check below it would write to freed members.
    QPointer<SchoolDocumentList> self(this);
    m_loading = true;
    m_error.reset();
    showState();
    auto loading = m_api->listDocuments(m_audience);
    const TextResult<QList<Json>> result = co_await loading;
    if (!self) {
        co_return;
    }
    m_loading = false;
    if (result.isOk()) {
        m_documents = result.data();
    } else {
        m_error = result.failure();
        // The old rows would otherwise be taken for the current state although the reading failed.
        m_documents.clear();
    }
    showState();
}

QCoro::Task<> SchoolDocumentList::pickAndUpload() {
    if (m_uploading) {
        co_return;
    }
    QPointer<SchoolDocumentList> self(this);
    auto choosing = pickOneFile(this, &m_container, u"Upload PDF"_s, {u"pdf"_s});
    const std::optional<PickedFile> picked = co_await choosing;
    // A closed picker needs no undoing, since the busy state and the clearing of the old warning
    // come only after a file was chosen.
    if (!self || !picked) {
        co_return;
    }
    setUploading(true);
    m_warning->clear();
    auto sending = m_api->uploadDocument(m_audience, picked->path);
    const TextResult<QString> result = co_await sending;
    if (!self) {
        co_return;
    }
    setUploading(false);
    if (!result.isOk()) {
        QCoro::Task<> telling = showWriteFailure(result);
        co_await telling;
        co_return;
    }
    showSettingsSnack(this, u"Document uploaded."_s);
    QCoro::Task<> reloading = load();
    co_await reloading;
}

// The name is taken by value because the coroutine outlives its caller: showState() throws away
// the row whose click handler held the string while the deletion is still running.
QCoro::Task<> SchoolDocumentList::deleteDocument(QString name) {
    // The guard is per name, so different documents can be deleted side by side while a repeat for
    // the same one is ignored.
    if (m_deleting.contains(name)) {
        co_return;
    }
    QPointer<SchoolDocumentList> self(this);
    auto asking = AlertDialog::confirm(this, u"Delete document?"_s,
                                       u"\""_s + name + u"\" will be removed permanently."_s, u"Delete"_s, true);
    const bool confirmed = co_await asking;
    if (!self || !confirmed) {
        co_return;
    }
    m_deleting.insert(name);
    m_warning->clear();
    showState();
    auto removing = m_api->deleteDocument(m_audience, name);
    const TextResult<QString> result = co_await removing;
    if (!self) {
        co_return;
    }
    // Taken out before the result is looked at, so a failed deletion gives the row its buttons
    // back in place of the spinner.
    m_deleting.remove(name);
    showState();
    if (!result.isOk()) {
        QCoro::Task<> telling = showWriteFailure(result);
        co_await telling;
        co_return;
    }
    showSettingsSnack(this, u"Deleted \""_s + name + u"\"."_s);
    QCoro::Task<> reloading = load();
    co_await reloading;
}

// A failure that surely changed nothing leaves the list as it is. Otherwise the warning is set
// first and stays through the reload, because load() does not touch m_warning.
QCoro::Task<> SchoolDocumentList::showWriteFailure(TextResult<QString> result) {
    if (!result.mayHaveBeenMade()) {
        showSettingsSnack(this, shownFailureText(result), true);
        co_return;
    }
    // The list is read again under the warning: it shows whether the change was made.
    m_warning->warn(result.errorText());
    QCoro::Task<> reloading = load();
    co_await reloading;
}

QCoro::Task<> SchoolDocumentList::openDocument(QString name) {
    // Staff documents are for signed-in staff only: the browser would fetch them without the session, so they
    // are downloaded with the token and opened from the private folder instead.
    if (m_audience == kStaffDocuments) {
        QCoro::Task<> opening = openStaffOnlyDocument(this, &m_container, name);
        co_await opening;
        co_return;
    }
    const QString address = m_container.read(baseUrlProvider).toString() +
                            SchoolSettingsApi::documentsPath(m_audience) + u"/view/"_s +
                            Endpoints::encodePathSegment(name);
    // In strict mode a malformed address gives an invalid URL instead of a repaired one, and so
    // ends in the copied link below.
    const QUrl url(address, QUrl::StrictMode);
    bool opened = false;
    // A launcher that throws counts the same as one that returns false.
    try {
        opened = url.isValid() && m_container.read(urlLauncherProvider)->openUrl(url);
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        m_container.read(clipboardProvider)->setText(address);
        showSettingsSnack(this, u"Could not open the document. Link copied."_s, true);
    }
}

// Keeps the flag, the button and the progress bar in step. pickAndUpload() calls it on both sides
// of the request.
void SchoolDocumentList::setUploading(bool uploading) {
    m_uploading = uploading;
    m_upload->setBusy(uploading);
    m_upload->setText(uploading ? u"Uploading…"_s : u"Upload PDF"_s);
    m_upload->setEnabled(!uploading);
    m_progress->setVisible(uploading);
}

QWidget* SchoolDocumentList::row(const QString& name) const {
    return m_rowsHolder->findChild<QWidget*>(u"documentRow:"_s + name);
}

void SchoolDocumentList::showState() {
    // Each state makes the rows anew: a row's button that held the focus (Delete, Open) has its equivalent in the rows
    // shown next take it back.
    FocusAcrossRebuild focus(m_rowsHolder);
    // takeAt() hands over only the layout item, so the widget needs its own removal. It is hidden
    // at once but deleted later, in case one of its signal handlers is still running.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // A rebuild that finds no focus in the rows keeps the earlier record, so focus lost when the
    // spinner appeared is still known when the documents arrive.
    if (focus.held()) {
        focus.handedOn();
        m_rowsFocus = focus;
    }
    m_reload->setEnabled(!m_loading);
    m_retry->setVisible(!m_loading && m_error.has_value());
    if (m_loading) {
        auto* spinner = new CircularProgress;
        spinner->setObjectName(u"documentsLoading"_s);
        m_rows->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (m_error) {
        m_retry->setMessage(u"Could not load documents. "_s + shownFailureText(*m_error));
        return;
    }
    if (m_documents.isEmpty()) {
        QLabel* empty =
            Theme::label(u"No documents uploaded yet."_s, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
        empty->setObjectName(u"documentsEmpty"_s);
        m_rows->addWidget(empty);
        // No row left to take it: the list's own buttons.
        m_rowsFocus.restoreSoon(this);
        return;
    }
    for (const Json& document : m_documents) {
        const QString name = fieldText(document, "name");
        // Empty fields are skipped so that no stray bullet appears: "2 MB" and "3 May" give "2 MB
        // •  3 May", while a size alone gives just "2 MB".
        QStringList details;
        for (const char* key : {"size_formatted", "modified"}) {
            const QString text = fieldText(document, key);
            if (!text.isEmpty()) {
                details.append(text);
            }
        }
        auto* tile = new ListTile(name, details.join(u"  •  "_s));
        tile->setObjectName(u"documentRow:"_s + name);
        tile->setDense(true);
        tile->setClickable(false);
        tile->setLeadingIcon(u"picture_as_pdf"_s, Theme::colors().error);
        // The spinner replaces both buttons, so a document on its way out can be neither opened
        // nor deleted again from its row.
        if (m_deleting.contains(name)) {
            tile->setTrailingWidget(new CircularProgress(18, 2));
        } else {
            auto* actions = new QWidget;
            auto* row = new QHBoxLayout(actions);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            auto* open = new IconButton(u"open_in_new"_s, u"Open"_s);
            open->setObjectName(u"openDocument"_s);
            auto* remove = new IconButton(u"delete"_s, u"Delete"_s);
            remove->setObjectName(u"deleteDocument"_s);
            remove->setIconColor(Theme::colors().error);
            row->addWidget(open);
            row->addWidget(remove);
            // Both handlers copy the name, since `document` refers into m_documents, which load()
            // replaces.
            connect(open, &QToolButton::clicked, this, [this, name] { openDocument(name); });
            connect(remove, &QToolButton::clicked, this, [this, name] { deleteDocument(name); });
            tile->setTrailingWidget(actions);
        }
        m_rows->addWidget(tile);
    }
    m_rowsFocus.restoreSoon(m_rowsHolder);
}

}  // namespace zorvi
