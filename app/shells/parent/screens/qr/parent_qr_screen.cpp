/*
 * Shows the selected child's QR code and keeps it current through two subscriptions. The first
 * follows the selected child and, when the child changes, replaces the second, which follows that
 * child's code. Each code value goes through showValue(), which picks the code, failure or loading
 * page of one stack. m_settled records whether the present child's code has had an outcome, and so
 * whether the page stays up during a refresh. retry() only invalidates the code and leaves the
 * rest to the subscription, while refresh() returns a task that can be awaited.
 */
#include "shells/parent/screens/qr/parent_qr_screen.h"

#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/format/text_format.h"
#include "core/ui/card.h"
#include "core/ui/circular_progress.h"
#include "core/ui/empty_state.h"
#include "core/ui/error_pane.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/parent/data/parent_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QLabel* centredQrText(const QString& text, TextStyle style, const QColor& color, const QString& name) {
    QLabel* label = Theme::label(text, style, color);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

// Fetches the child's code again and completes when the new outcome has settled; a failure stays in the loader
// for the failure view.
QCoro::Task<> reloadQrCode(ProviderContainer* container, qint64 childId) {
    // The pointer and the id are copied into the coroutine's frame, so they stay valid across the
    // wait, but the container itself must outlive it. The awaited value is dropped here, since the
    // screen's listener is what shows it.
    QCoro::Task<AsyncValue<ChildQrCode>> arriving = container->refresh(childQrProvider(childId));
    co_await arriving;
}

// Before the first outcome: a spinner some way down the page.
QWidget* qrLoadingPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 160, 0, 0);
    column->addWidget(new CircularProgress, 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addStretch(1);
    return page;
}

}  // namespace

std::optional<QImage> qrImageOf(const QString& imageBase64) {
    // Two checks are needed because text can be valid Base64 and still hold no picture. Empty text
    // ends as none too, for no bytes make no image.
    const std::optional<QByteArray> bytes = decodeBase64Strict(imageBase64);
    if (!bytes) {
        return std::nullopt;
    }
    QImage image = QImage::fromData(*bytes);
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

QrCodeImage::QrCodeImage(QWidget* parent) : QWidget(parent) {
    setObjectName(u"qrCodeImage"_s);
    // Each side is 280 + 2 × 8 = 296, fixed so that a layout can neither shrink the code nor eat
    // into its margin.
    setFixedSize(kSide + 2 * kMargin, kSide + 2 * kMargin);
}

void QrCodeImage::setImage(const QImage& image) {
    m_image = image;
    update();
}

void QrCodeImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // White goes over the whole widget first, so the margin is light whatever colour lies behind
    // it.
    painter.fillRect(rect(), Qt::white);
    // Nearest-pixel scaling: smoothing would blur the module edges that scanners look for.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!m_image.isNull()) {
        // A picture of any size is fitted to the inner square, which runs from 8 to 288 on both
        // axes; one 140 pixels wide is drawn at twice its size.
        painter.drawImage(QRect(kMargin, kMargin, kSide, kSide), m_image);
    }
}

ParentQrScreen::ParentQrScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ParentQrScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    layout->addWidget(m_pages);

    m_noChild = new EmptyState(u"child_care"_s, u"No child is linked to this account yet."_s);
    m_pages->addWidget(m_noChild);
    m_loading = qrLoadingPage();
    m_pages->addWidget(m_loading);
    m_failure = new ErrorPane(QString());
    m_failure->setIconName(u"qr_code"_s);
    connect(m_failure, &ErrorPane::retryRequested, this, &ParentQrScreen::retry);
    m_pages->addWidget(m_failure);

    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(u"qrCard"_s);
    card->setPadding(20);
    card->setSpacing(10);
    m_name = centredQrText(QString(), TextStyle::HeadlineSmall, PaletteColors::kInk, u"qrStudentName"_s);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    card->contentLayout()->addWidget(m_name);
    m_className = centredQrText(QString(), TextStyle::BodyLarge, PaletteColors::kInkMuted, u"qrClassName"_s);
    card->contentLayout()->addWidget(m_className);
    m_image = new QrCodeImage;
    card->contentLayout()->addWidget(m_image, 0, Qt::AlignHCenter);
    // In place of the picture, with room above and below.
    m_undisplayableBox = new QWidget;
    auto* box = new QVBoxLayout(m_undisplayableBox);
    box->setContentsMargins(0, 40, 0, 40);
    m_undisplayable = centredQrText(u"The QR code could not be displayed."_s, TextStyle::BodyMedium,
                                    PaletteColors::kDanger, u"qrUndisplayable"_s);
    box->addWidget(m_undisplayable);
    card->contentLayout()->addWidget(m_undisplayableBox);
    card->contentLayout()->addWidget(
        centredQrText(u"Show this code at the school gate for check-in in the morning and check-out at dismissal."_s,
                      TextStyle::BodySmall, PaletteColors::kInkMuted, u"qrNote"_s));
    m_card = card;

    auto* codeContent = new QWidget;
    auto* column = new QVBoxLayout(codeContent);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(card, 0, Qt::AlignHCenter);
    column->addWidget(
        centredQrText(u"Pull down to refresh."_s, TextStyle::LabelSmall, PaletteColors::kInkMuted, u"qrPullHint"_s));
    column->addStretch(1);
    m_codePage = pageScrollArea(codeContent);
    m_pages->addWidget(m_codePage);

    // Comes last because the callback reaches the pages and labels made above, which must exist by
    // its first call.
    m_childSubscription = m_container.listen(
        selectedChildProvider, [this](const std::optional<Child>& child) { showChild(child); }, true);
}

ParentQrScreen::~ParentQrScreen() = default;

ParentQrScreen::View ParentQrScreen::view() const {
    // The view is read from the stack instead of being stored, so it cannot disagree with the page
    // on screen. A page that matches none of the three tests counts as Loading.
    QWidget* current = m_pages->currentWidget();
    if (current == m_noChild) {
        return View::NoChild;
    }
    if (current == m_failure) {
        return View::Failure;
    }
    return current == m_codePage ? View::Code : View::Loading;
}

void ParentQrScreen::showChild(const std::optional<Child>& child) {
    // Worked out before m_child is overwritten. Only the ids are compared, so a changed name or
    // class is stored without starting the code over.
    const bool sameChild = child && m_child && child->id == m_child->id;
    m_child = child;
    if (!child) {
        // The former child's code is no longer followed, so a late value for it does not replace
        // the page for no child.
        m_codeSubscription = {};
        m_settled = false;
        m_pages->setCurrentWidget(m_noChild);
        return;
    }
    if (sameChild) {
        return;
    }
    // Another child's code: what the last one showed is never kept for it.
    m_settled = false;
    // m_settled is cleared before this call because the callback may run during it and must see
    // the new child as unsettled. The assignment also replaces the subscription to the last
    // child's code.
    m_codeSubscription = m_container.listen(
        childQrProvider(child->id), [this](const AsyncValue<ChildQrCode>& value) { showValue(value); }, true);
}

void ParentQrScreen::showValue(const AsyncValue<ChildQrCode>& value) {
    // A refresh goes one of three ways: once settled, the page stays; unsettled and reloading, the
    // spinner shows; unsettled but not reloading, the value falls through and is shown like a
    // first outcome.
    if (value.isRefreshing()) {
        if (m_settled) {
            // The last view stays until the new outcome; a failure shows that it is being asked again.
            if (value.hasError()) {
                showFailure(value.error(), true);
            }
            return;
        }
        // Carried over from other inputs (another account's code): never what this view starts with.
        if (value.isReloading()) {
            m_pages->setCurrentWidget(m_loading);
            return;
        }
    }
    // The value is tested before the error, so a state that carries both shows the code.
    if (value.hasValue()) {
        showCode(value.value());
    } else if (value.hasError()) {
        showFailure(value.error(), value.isLoading());
    } else {
        // With neither a value nor an error there is no outcome yet, so a later refresh must not
        // treat the page as one worth keeping.
        m_settled = false;
        m_pages->setCurrentWidget(m_loading);
    }
}

void ParentQrScreen::showCode(const ChildQrCode& code) {
    m_settled = true;
    // An empty student name falls back to the selected child's name. The class has no such
    // fallback, and its label is hidden when empty.
    m_name->setText(code.studentName.isEmpty() && m_child ? m_child->name : code.studentName);
    m_className->setText(code.className);
    m_className->setVisible(!code.className.isEmpty());
    const std::optional<QImage> image = qrImageOf(code.imageBase64);
    // A picture that cannot be read still replaces the stored one with a null image, so the
    // previous code is not held behind the message. Of the picture and the message box, exactly
    // one is made visible.
    m_image->setImage(image.value_or(QImage()));
    m_image->setVisible(image.has_value());
    m_undisplayableBox->setVisible(!image);
    m_pages->setCurrentWidget(m_codePage);
}

void ParentQrScreen::showFailure(const QString& error, bool retrying) {
    // A failure counts as an outcome too, so asking again keeps this page in its retrying state
    // instead of going back to the spinner.
    m_settled = true;
    m_failure->setTitle(parentErrorText(error));
    m_failure->setRetrying(retrying);
    m_pages->setCurrentWidget(m_failure);
}

void ParentQrScreen::retry() {
    if (m_child) {
        // Nothing is shown from here: the subscription brings the next state to showValue().
        m_container.invalidate(childQrProvider(m_child->id));
    }
}

QCoro::Task<> ParentQrScreen::refresh() {
    if (!m_child) {
        // A coroutine that ends at once, so the caller gets a task it can await just as when there
        // is a child.
        return []() -> QCoro::Task<> { co_return; }();
    }
    // The id is taken now, so a change of child during the wait does not alter which code is being
    // fetched.
    return reloadQrCode(&m_container, m_child->id);
}

}  // namespace zorvi
