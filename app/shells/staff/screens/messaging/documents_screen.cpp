/*
 * Lists the document library in sections by audience and opens a document on click. The provider's
 * value drives everything: show() chooses between list, failure and loading, and showDocuments()
 * rebuilds headers and rows. The failure page can reload through the same provider, whose
 * subscription then brings the outcome back to show(). Rows and headers are tracked in lists so
 * that a rebuild can delete them and leave the layout's closing stretch alone.
 */
#include "shells/staff/screens/messaging/documents_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/empty_state.h"
#include "core/ui/icon_label.h"
#include "core/ui/list_tile.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/widgets/pull_refresh_error.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The shelves in the order they are shown.
struct Section {
    // Compared exactly with a document's audience, so a document with any other value gets no row.
    QString audience;
    QString header;
};
const QList<Section> kSections = {{u"public"_s, u"School documents"_s}, {u"staff"_s, u"Staff only"_s}};

QLabel* sectionHeader(const QString& text) {
    auto* label = Theme::label(text, TextStyle::LabelLarge, Theme::colors().onSurfaceVariant);
    QFont caps = label->font();
    // Capitals are a matter of the font; the label's text keeps its own case, and sections()
    // returns it that way.
    caps.setCapitalization(QFont::AllUppercase);
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(caps);
    label->setContentsMargins(8, 12, 8, 4);
    return label;
}

}  // namespace

DocumentsScreen::DocumentsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"DocumentsScreen"_s);
    m_pager = new AsyncPager(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pager);

    // The page is given the reload as a function that returns a task, so it can wait for the end
    // of it.
    m_error = new PullRefreshError(QString(), [this] { return refresh(); });
    m_error->setIconName(u"error_outline"_s);
    // The message becomes the page's title on each failure, which is why the page is created with
    // an empty one.
    m_pager->setFailurePage(m_error, [error = m_error](const QString& message, bool) { error->setTitle(message); });

    m_empty = new EmptyState(u"folder_open"_s, u"No documents available."_s);
    m_pager->setEmptyPage(m_empty);

    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(staffPagePadding());
    m_listLayout->setSpacing(0);
    m_listLayout->addStretch(1);
    m_pager->setContent(pageScrollArea(m_list));

    m_subscription = container.listen(
        documentLibraryProvider, [this](const AsyncValue<QList<LibraryDocument>>& next) { show(next); }, true);
    // Shows what the provider holds now; the subscription covers later changes.
    show(container.read(documentLibraryProvider));
}

QStringList DocumentsScreen::sections() const {
    QStringList headers;
    for (QWidget* header : m_headers) {
        // The cast holds because showDocuments() puts nothing but sectionHeader() labels in this
        // list.
        headers.append(static_cast<QLabel*>(header)->text());
    }
    return headers;
}

void DocumentsScreen::show(const AsyncValue<QList<LibraryDocument>>& value) {
    // A value comes first, so documents remain listed during a reload that still carries them.
    if (value.hasValue()) {
        showDocuments(value.value());
    } else if (value.hasError() && !value.isLoading()) {
        m_state = State::Failed;
        // Reached only when no load is running and there is no value to fall back on.
        m_pager->showFailure(value.error());
    } else if (m_state != State::Failed) {
        // After a failure the failure page stays up while a retry runs, instead of giving way to
        // the loading page. The state leaves Failed only when a value arrives.
        m_state = State::Loading;
        m_pager->showLoading();
    }
}

void DocumentsScreen::showDocuments(const QList<LibraryDocument>& documents) {
    qDeleteAll(m_rows);
    qDeleteAll(m_headers);
    m_rows.clear();
    m_headers.clear();
    if (documents.isEmpty()) {
        m_state = State::Empty;
        m_pager->showEmpty();
        return;
    }
    int at = 0;
    // The library is walked once per section, so documents keep their given order within a
    // section. The header is added at the first match, so a section without documents has none.
    // Two public and one staff document give header 0, rows 1 and 2, header 3 and row 4.
    for (const Section& section : kSections) {
        bool headed = false;
        for (const LibraryDocument& document : documents) {
            if (document.audience != section.audience) {
                continue;
            }
            if (!headed) {
                QLabel* header = sectionHeader(section.header);
                m_listLayout->insertWidget(at++, header);
                m_headers.append(header);
                headed = true;
            }
            auto* row = new ListTile(document.name);
            row->setLeadingIcon(u"picture_as_pdf"_s, Theme::colors().error);
            auto* download = new IconLabel(u"download"_s);
            row->setTrailingWidget(download);
            // The document is captured by value, because the list it comes from need not exist any
            // more when the row is clicked.
            connect(row, &ListTile::clicked, this, [this, document] { open(document); });
            m_listLayout->insertWidget(at++, row);
            m_rows.append(row);
        }
    }
    m_state = State::Listed;
    m_pager->showContent();
}

QCoro::Task<> DocumentsScreen::refresh() {
    QCoro::Task<AsyncValue<QList<LibraryDocument>>> reloading = m_container.refresh(documentLibraryProvider);
    // The result is not used here, as the subscription delivers it to show(); the wait only tells
    // the caller when the reload is over.
    co_await reloading;
}

// Not a coroutine itself: it picks the opener by audience and hands its task back to the caller.
QCoro::Task<> DocumentsScreen::open(LibraryDocument document) {
    if (document.audience == u"staff"_s) {
        return openStaffOnlyDocument(this, &m_container, document.name);
    }
    return openPublicDocument(this, &m_container, document.name);
}

}  // namespace zorvi
