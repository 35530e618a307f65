/*
 * Shows the page images of one essay paper and makes them anew when the paper or the session token
 * changes. The provider's value arrives in showPaper, which either hands the widget from
 * buildPages to the slot or lets the slot show a state without pages. The token is read by a
 * separate coroutine that may finish after the pages are up; rebuildPages then makes them again
 * with it. buildPages also fills m_urls, where openFullScreen looks up a page number, so the
 * addresses stay in step with the pages on screen.
 */
#include "shells/student/screens/essay_paper_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/auth/token_store.h"
#include "core/platform/platform_providers.h"
#include "core/ui/card.h"
#include "core/ui/icon_button.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/student/data/student_providers.h"
#include "shells/student/widgets/loader_slot.h"
#include "shells/shared/widgets/network_image_cache.h"
#include "shells/student/widgets/retryable_network_image.h"
#include "shells/student/widgets/student_navigation.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The height of a page's card whatever the size of its image, so the column does not jump as
// images arrive.
constexpr int kPageHeight = 420;

QString pageText(int number, int count) {
    return u"Page "_s + QString::number(number) + u" of "_s + QString::number(count);
}

// The enlarged page: the image over a nearly black backdrop, 8 px from the window's edges, with a close
// button at the top right and the page's number at the top left.
class FullScreenPage : public ModalOverlay {
public:
    FullScreenPage(QWidget* parent, std::shared_ptr<NetworkImageCache> cache, const QString& url,
                   std::optional<QString> token, int number, int count)
        : ModalOverlay(parent) {
        setObjectName(u"essayPageDialog"_s);
        setScrimOpacity(0.92);
        setPanelShape(Qt::transparent, 0, 0);
        auto* layout = new QVBoxLayout(panel());
        layout->setContentsMargins(0, 0, 0, 0);
        // Made without a parent; adding it to the panel's layout makes the panel its owner.
        m_image = new RetryableNetworkImage(std::move(cache), url, std::move(token), true, {0.8, 6.0, 60});
        m_image->setWheelZooms(true);
        layout->addWidget(m_image);
        m_close = new IconButton(u"close"_s, u"Close"_s, panel());
        m_close->setObjectName(u"closeButton"_s);
        m_close->setIconColor(Qt::white);
        m_close->setStyleSheet(u"QToolButton { background: rgba(0, 0, 0, 140); border-radius: 20px; }"_s);
        connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
        m_label = new QLabel(pageText(number, count), panel());
        m_label->setObjectName(u"pageLabel"_s);
        m_label->setStyleSheet(
            u"QLabel { color: white; background: rgba(0, 0, 0, 140); border-radius: 8px; padding: 4px 10px; }"_s);
        // The label is in no layout, so it has to take its size here, after the style sheet has
        // added the padding.
        m_label->adjustSize();
        // Installed last because the filter uses m_close and m_label, which must both exist by the
        // first resize it sees.
        panel()->installEventFilter(this);
    }

protected:
    QRect panelGeometry(const QRect& area) const override { return area.adjusted(8, 8, -8, -8); }

    // The button and the label float over the image outside the layout, so a resize of the panel
    // has to place them again and raise them above it. With a panel 800 px wide and a button 40 px
    // wide, the button's left edge lands at 800 - 4 - 40 = 756. The event still goes on to the
    // base class afterwards.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == panel() && event->type() == QEvent::Resize) {
            m_close->move(panel()->width() - 4 - m_close->width(), 4);
            m_close->raise();
            m_label->move(12, 12);
            m_label->raise();
        }
        return ModalOverlay::eventFilter(watched, event);
    }

private:
    RetryableNetworkImage* m_image = nullptr;
    IconButton* m_close = nullptr;
    QLabel* m_label = nullptr;
};

}  // namespace

// Dropping the base's slash keeps the join to a single one: the base "a/" gives "a/p.png" for both
// "p.png" and "/p.png".
QString EssayPaperScreen::absoluteUrl(const QString& base, const QString& pageUrl) {
    const QString root = base.endsWith(u'/') ? base.chopped(1) : base;
    if (pageUrl.startsWith(u"http://"_s) || pageUrl.startsWith(u"https://"_s)) {
        return pageUrl;
    }
    if (pageUrl.startsWith(u'/')) {
        return root + pageUrl;
    }
    return root + u'/' + pageUrl;
}

EssayPaperScreen::EssayPaperScreen(ProviderContainer& container, qint64 examId, QWidget* parent)
    : QWidget(parent), m_container(container), m_examId(examId) {
    setObjectName(u"EssayPaperScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(u"Essay paper"_s);
    m_scaffold->setBackButtonVisible(true);
    connect(m_scaffold, &PageScaffold::backRequested, this, [this] { goBack(); });
    // The app bar's "Refresh" and F5 stand in for pulling the page down.
    m_scaffold->setRefreshAction([this] { return refreshPaper(&m_container, m_examId); });
    outer->addWidget(m_scaffold);
    m_slot = new LoaderSlot(*container.read(clockProvider),
                            {[this] { reload(); }, u"description"_s,
                             u"The essay paper for this exam has not been prepared yet. Please contact the exam "
                             u"supervisor."_s,
                             u"Go back"_s, [this] { goBack(); }});
    m_scaffold->setBody(m_slot);

    // The subscription covers later changes, and the read after it shows the state the provider
    // has now. Both need m_slot, which showPaper uses at once.
    m_paperSubscription =
        container.listen(essayPaperProvider(examId), [this](const AsyncValue<EssayPaper>& next) { showPaper(next); });
    showPaper(container.read(essayPaperProvider(examId)));
    readToken(QPointer(this), &m_container);
}

EssayPaperScreen::~EssayPaperScreen() = default;

// Static with a guarded pointer, because the screen can be closed while the store is being read:
// self is checked after the wait, before a member is touched. A failed read and a missing or empty
// token still set m_tokenRead but leave the pages as they are.
QCoro::Task<> EssayPaperScreen::readToken(QPointer<EssayPaperScreen> self, ProviderContainer* container) {
    std::optional<QString> token;
    try {
        std::shared_ptr<TokenStore> store = container->read(tokenStoreProvider);
        QCoro::Task<std::optional<QString>> reading = store->readToken();
        token = co_await reading;
    } catch (const std::exception&) {
        token.reset();  // the pages are still asked for, without the token
    }
    if (!self) {
        co_return;
    }
    self->m_tokenRead = true;
    if (token && !token->isEmpty()) {
        // Set before the rebuild, since buildPages passes m_token to the new images.
        self->m_token = token;
        self->rebuildPages();
    }
}

void EssayPaperScreen::reload() {
    m_container.invalidate(essayPaperProvider(m_examId));
}

// Works on the container and the id alone, so the refresh touches nothing of a screen closed in
// the meantime.
QCoro::Task<> EssayPaperScreen::refreshPaper(ProviderContainer* container, qint64 examId) {
    // The outcome shows in the pane; a failure stays there.
    QCoro::Task<AsyncValue<EssayPaper>> refreshing = container->refresh(essayPaperProvider(examId));
    co_await refreshing;
}

void EssayPaperScreen::goBack() {
    goBackOr(u"/student/exams"_s);
}

// Pages need a value without an error and with at least one address. An error that comes with an
// older value, or a paper without pages, goes to showWithoutContent.
void EssayPaperScreen::showPaper(const AsyncValue<EssayPaper>& value) {
    if (value.hasValue() && !value.hasError() && !value.value().pageUrls.isEmpty()) {
        // An equal paper leaves the widgets standing, so a refresh that brings nothing new does
        // not throw away the scroll position.
        if (m_slot->kind() != LoaderSlot::Kind::Content || m_shown != value.value()) {
            m_shown = value.value();
            m_slot->showContent(buildPages(value.value()));
        }
        return;
    }
    // With the paper and its addresses forgotten, rebuildPages does nothing and openFullScreen
    // returns null until pages are shown again.
    m_shown.reset();
    m_urls.clear();
    m_slot->showWithoutContent(value);
}

void EssayPaperScreen::rebuildPages() {
    if (m_shown && m_slot->kind() == LoaderSlot::Kind::Content) {
        m_slot->showContent(buildPages(*m_shown));
    }
}

QWidget* EssayPaperScreen::buildPages(const EssayPaper& paper) {
    const QString base = m_container.read(baseUrlProvider).toString();
    std::shared_ptr<NetworkImageCache> cache = m_container.read(networkImageCacheProvider);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(8);
    // Refilled in page order, so page n is at index n - 1.
    m_urls.clear();
    const int count = int(paper.pageUrls.size());
    for (int i = 0; i < count; ++i) {
        const int number = i + 1;
        const QString url = absoluteUrl(base, paper.pageUrls.at(i));
        m_urls.append(url);
        auto* row = new QHBoxLayout;
        QLabel* label = Theme::label(pageText(number, count), TextStyle::LabelLarge, PaletteColors::kInkPlaceholder);
        label->setObjectName(u"pageNumber"_s);
        QLabel* hint =
            Theme::label(u"Pinch to zoom · Tap to enlarge"_s, TextStyle::LabelSmall, PaletteColors::kInkDisabled);
        hint->setWordWrap(false);
        hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(label);
        row->addStretch(1);
        row->addWidget(hint);
        if (i > 0) {
            column->addSpacing(12);
        }
        column->addLayout(row);

        auto* card = new Card(Card::Style::Outlined);
        card->setObjectName(u"pageCard"_s);
        card->setPadding(0);
        card->setBackground(PaletteColors::kPaperBackdrop);  // a white page stands out from its card
        card->setFixedHeight(kPageHeight);
        auto* image = new RetryableNetworkImage(cache, url, m_token, false, {1.0, 4.0, 40});
        image->setCornerRadius(12);
        // The number is captured rather than the address; openFullScreen takes the address and the
        // token from the members at the time of the tap.
        connect(image, &RetryableNetworkImage::tapped, this, [this, number] { openFullScreen(number); });
        card->contentLayout()->addWidget(image);
        column->addWidget(card);
    }
    column->addStretch(1);
    QScrollArea* scroll = pageScrollArea(content);
    scroll->setObjectName(u"essayPages"_s);
    return scroll;
}

// Read back from the widgets, so the list is empty while the slot has no content.
QStringList EssayPaperScreen::pageLabels() const {
    QStringList labels;
    if (QWidget* content = m_slot->content()) {
        for (const QLabel* label : content->findChildren<QLabel*>(u"pageNumber"_s)) {
            labels.append(label->text());
        }
    }
    return labels;
}

QList<RetryableNetworkImage*> EssayPaperScreen::pageImages() const {
    QWidget* content = m_slot->content();
    return content ? content->findChildren<RetryableNetworkImage*>() : QList<RetryableNetworkImage*>();
}

// With three pages, 1 to 3 open and 0 or 4 give null.
ModalOverlay* EssayPaperScreen::openFullScreen(int pageNumber) {
    if (pageNumber < 1 || pageNumber > m_urls.size()) {
        return nullptr;
    }
    auto* dialog = new FullScreenPage(this, m_container.read(networkImageCacheProvider), m_urls.at(pageNumber - 1),
                                      m_token, pageNumber, int(m_urls.size()));
    showModal(dialog);  // nothing waits for it
    return dialog;
}

}  // namespace zorvi
