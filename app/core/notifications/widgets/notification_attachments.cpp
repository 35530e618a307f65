/*
 * Loads a broadcast's attachment list into a pager of four pages and downloads, saves and opens a
 * file when its row is tapped. The constructor builds the pages and starts load(), which ends in
 * the failure page or in showAttachments(). open() runs apart from load(): the two share only the
 * set of ids being opened and the rows, whose trailing widget shows that set. Both are coroutines
 * that the view may not outlive, so each holds a guarded pointer to it and checks that pointer
 * before touching members after a wait.
 */
#include "core/notifications/widgets/notification_attachments.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/desktop/desktop_providers.h"
#include "core/format/file_names.h"
#include "core/notifications/notification_providers.h"
#include "core/notifications/notification_texts.h"
#include "core/platform/platform_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "core/ui/list_tile.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

const QString kFolder = u"broadcast_files"_s;

QString iconFor(const QString& mediaType) {
    if (mediaType == u"image"_s) {
        return u"image"_s;
    }
    if (mediaType == u"video"_s) {
        return u"videocam"_s;
    }
    if (mediaType == u"audio"_s) {
        return u"music_note"_s;
    }
    return u"description"_s;
}

QWidget* openIcon() {
    auto* icon = new IconLabel(u"open_in_new"_s, Theme::colors().primary, 20);
    icon->setObjectName(u"openIcon"_s);
    return icon;
}

QWidget* openingSpinner() {
    auto* spinner = new CircularProgress(18, 2);
    spinner->setObjectName(u"openingSpinner"_s);
    return spinner;
}

}  // namespace

NotificationAttachments::NotificationAttachments(ProviderContainer& container, qint64 broadcastId, QWidget* parent)
    : QWidget(parent), m_container(container), m_broadcastId(broadcastId) {
    setObjectName(u"NotificationAttachments"_s);
    const ColorScheme& c = Theme::colors();
    m_stack = new AsyncPager(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    m_stack->setLoadingPage(new LinearProgress);

    auto* failed = new QWidget;
    auto* failedRow = new QHBoxLayout(failed);
    failedRow->setContentsMargins(0, 0, 0, 0);
    failedRow->addWidget(Theme::label(u"Could not load the attachments."_s, TextStyle::BodyMedium, c.error), 1);
    m_retry = new Button(u"Retry"_s, Button::Variant::Text);
    failedRow->addWidget(m_retry);
    // The returned task is dropped on purpose: a QCoro task starts running when called and goes on
    // without its handle.
    connect(m_retry, &QPushButton::clicked, this, [this] { load(); });
    m_stack->setFailurePage(failed, [](const QString&, bool) {});  // one fixed text

    m_stack->setEmptyPage(Theme::label(u"No attachments."_s, TextStyle::BodyMedium, c.onSurfaceVariant));

    m_rowsPage = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsPage);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_stack->setContent(m_rowsPage);

    load();
}

QList<ListTile*> NotificationAttachments::rows() const {
    QList<ListTile*> tiles;
    for (const auto& [id, tile] : m_rows) {
        tiles.append(tile);
    }
    return tiles;
}

// A State is cast straight to the pager's page number, so the two enums must keep the same order;
// the assert stops the build when Failed or Listed moves.
void NotificationAttachments::showState(State state) {
    m_state = state;
    static_assert(int(State::Failed) == int(AsyncPager::Page::Failure) &&
                  int(State::Listed) == int(AsyncPager::Page::Content));  // the pager's order of pages
    m_stack->showPage(static_cast<AsyncPager::Page>(state));
    // The stack asks for its current page's height only.
    for (int i = 0; i < m_stack->count(); ++i) {
        // Must follow showPage(), since it reads the current index. A stacked layout takes the
        // largest hint of its pages, and Ignored counts as 0, so a long row list does not stretch
        // the one-line pages. Only the vertical policy changes; the width still considers each
        // page.
        m_stack->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                          i == m_stack->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    updateGeometry();
}

QCoro::Task<> NotificationAttachments::load() {
    QPointer<NotificationAttachments> self(this);
    showState(State::Loading);
    const auto repository = m_container.read(notificationRepositoryProvider);
    const ApiResult<QList<BroadcastAttachment>> result = co_await repository->fetchBroadcastMedia(m_broadcastId);
    // The sheet may have been closed during the request, and then neither the pages nor the signal
    // may be touched.
    if (!self) {
        co_return;
    }
    if (result.hasError()) {
        showState(State::Failed);
    } else {
        showAttachments(result.data());
    }
    Q_EMIT loaded();
}

void NotificationAttachments::showAttachments(const QList<BroadcastAttachment>& attachments) {
    for (const auto& [id, tile] : std::as_const(m_rows)) {
        // deleteLater() frees the tiles only once control is back in the event loop, so m_rows is
        // cleared right away to keep showOpening() from reaching them.
        tile->deleteLater();
    }
    m_rows.clear();
    for (const BroadcastAttachment& attachment : attachments) {
        auto* tile = new ListTile(attachment.fileName, attachmentSizeText(attachment.sizeBytes), m_rowsPage);
        tile->setObjectName(u"attachmentRow"_s);
        tile->setDense(true);
        tile->setSubtitleMaxLines(1);
        tile->setLeadingIcon(iconFor(attachment.mediaType), Theme::colors().onSurfaceVariant);
        // open() marks only the rows that exist when it is called, so a row built while its
        // download is already running has to ask for the spinner itself.
        tile->setTrailingWidget(isOpening(attachment.id) ? openingSpinner() : openIcon());
        connect(tile, &ListTile::clicked, this, [this, attachment] { open(attachment); });
        m_rowsLayout->addWidget(tile);
        m_rows.append({attachment.id, tile});
    }
    showState(attachments.isEmpty() ? State::Empty : State::Listed);
}

// Finds the row by id rather than by a kept tile pointer, as the rows may have been rebuilt during
// a download. Without a matching row it does nothing.
void NotificationAttachments::showOpening(qint64 attachmentId, bool opening) {
    for (const auto& [id, tile] : std::as_const(m_rows)) {
        if (id == attachmentId) {
            tile->setTrailingWidget(opening ? openingSpinner() : openIcon());
        }
    }
}

void NotificationAttachments::message(const QString& text) {
    // Only while the sheet is on screen.
    if (!isVisible()) {
        return;
    }
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->hideCurrent();
        host->showMessage(text);
    }
}

// Takes the attachment by value, because the coroutine needs it after the first wait, when the
// caller's object may be gone. Closing the view does not cancel the work: the file is still saved
// and opened, and only the message and the row update are left out.
QCoro::Task<> NotificationAttachments::open(BroadcastAttachment attachment) {
    QPointer<NotificationAttachments> self(this);
    // Nothing waits between this test and the insert, so a second tap on the same row cannot slip
    // in between.
    if (m_opening.contains(attachment.id)) {
        co_return;
    }
    m_opening.insert(attachment.id);
    showOpening(attachment.id, true);
    // All three are fetched before the first wait, while the view is sure to exist; the code up to
    // the check of self uses these locals and not the members.
    const auto repository = m_container.read(notificationRepositoryProvider);
    const auto folders = m_container.read(foldersProvider);
    const auto opener = m_container.read(fileOpenerProvider);

    // Stays empty when the file was opened, which needs no message. Otherwise it holds the text
    // for the snack bar.
    std::optional<QString> shown;
    ApiResult<QByteArray> file = co_await repository->fetchMediaFile(attachment.id);
    if (file.hasError()) {
        shown = file.error().message();
    } else if (const std::optional<QString> folder = folders->documentsSubfolder(kFolder); !folder) {
        shown = u"Could not open the file: the Documents folder cannot be written to."_s;
    } else {
        const QString path = QDir(*folder).filePath(attachmentFileName(attachment.id, attachment.fileName));
        const std::optional<QString> failure = co_await writeFileInBackground(path, std::move(file).data());
        if (failure) {
            shown = u"Could not open the file: "_s + *failure;
        } else if (openSavedFile(*opener, path) != OpenOutcome::Opened) {
            shown = u"Saved to "_s + QDir::toNativeSeparators(path);
        }
    }
    if (!self) {
        co_return;
    }
    if (shown) {
        message(*shown);
    }
    // Success and the failures handled above both end here while the view exists, so the row gets
    // its open icon back and can be tapped again.
    m_opening.remove(attachment.id);
    showOpening(attachment.id, false);
}

}  // namespace zorvi
