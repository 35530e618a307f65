/*
 * Shows one message at a time in a bar laid over the bottom of a window. The host is a direct
 * child of the top-level window, which is how install and of find it again. showMessage fills the
 * labels and buttons, places the bar and starts a single-shot timer; the timer, the close button
 * and the action button all end in hideCurrent. An event filter on the window puts the bar back in
 * place when the window is resized.
 */
#include "core/ui/snack_bar_host.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/platform/clock.h"
#include "core/ui/button.h"
#include "core/ui/icon_button.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;
constexpr int kMinWidth = 344;

}  // namespace

SnackBarHost* SnackBarHost::install(QWidget* window, Clock& clock) {
    if (!window)
        return nullptr;
    // Any widget of the window will do. When a host is already there it is returned as it is, and
    // the clock passed is not used.
    window = window->window();
    if (auto* existing = window->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new SnackBarHost(window, clock);
}

SnackBarHost* SnackBarHost::of(const QWidget* widget) {
    if (!widget)
        return nullptr;
    return widget->window()->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly);
}

SnackBarHost::SnackBarHost(QWidget* window, Clock& clock) : QWidget(window), m_window(window) {
    m_timer = clock.createTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &SnackBarHost::hideCurrent);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    row->setSpacing(8);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    // Markup in a message is shown as typed, not interpreted.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Theme::body());
    // With the row's margins of 6 above and below, the bar is at least 48 high.
    m_text->setMinimumHeight(36);
    row->addWidget(m_text, 1);
    m_action = new Button(QString(), Button::Variant::Text, this);
    m_action->hide();
    row->addWidget(m_action);
    m_close = new IconButton(u"close"_s, tr("Dismiss"), this);
    m_close->hide();
    row->addWidget(m_close);
    connect(m_action, &QPushButton::clicked, this, [this] {
        // Copied first because hideCurrent clears m_onAction, and run last so that a message shown
        // by the action is not hidden straight away.
        auto action = m_onAction;
        hideCurrent();
        if (action)
            action();
    });
    connect(m_close, &QToolButton::clicked, this, &SnackBarHost::hideCurrent);
    window->installEventFilter(this);
    hide();
}

// A message that arrives while another shows replaces it in place; messageHidden is not emitted
// for the one replaced.
void SnackBarHost::showMessage(const SnackBarMessage& message) {
    const ColorScheme& c = Theme::colors();
    m_error = message.error;
    const QColor foreground = message.error ? c.onError : c.onInverseSurface;
    m_text->setText(message.text);
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, foreground);
    m_text->setPalette(p);
    m_onAction = message.action;
    m_action->setText(message.actionLabel);
    m_action->setVisible(!message.actionLabel.isEmpty());
    m_action->setStyleSheet(
        u"QPushButton { color: %1; }"_s.arg(message.error ? c.onError.name() : c.inversePrimary.name()));
    m_close->setIconColor(foreground);
    m_close->setVisible(message.showCloseIcon);
    setAccessibleName(message.text);
    show();
    raise();
    // Comes after the text and the buttons' visibility are set, since the size hint depends on
    // them.
    place();
    update();
    // Starting a running timer restarts it, so the new message gets its full duration.
    m_timer->start(message.duration);
    Q_EMIT messageShown(message.text);
}

void SnackBarHost::showMessage(const QString& text, std::chrono::milliseconds duration) {
    SnackBarMessage message;
    message.text = text;
    message.duration = duration;
    showMessage(message);
}

void SnackBarHost::showError(const QString& text, std::chrono::milliseconds duration) {
    SnackBarMessage message;
    message.text = text;
    message.duration = duration;
    message.error = true;
    showMessage(message);
}

// Does nothing more when the bar is already hidden, so messageHidden is not repeated. The bar is
// hidden before the signal, and a slot may show the next message.
void SnackBarHost::hideCurrent() {
    m_timer->stop();
    if (!isVisible())
        return;
    const QString text = m_text->text();
    hide();
    m_onAction = nullptr;
    Q_EMIT messageHidden(text);
}

bool SnackBarHost::isShowing() const {
    return isVisible();
}

QString SnackBarHost::currentText() const {
    return isVisible() ? m_text->text() : QString();
}

void SnackBarHost::place() {
    if (!m_window)
        return;
    const QRect area = m_window->rect();
    const int available = std::max(0, area.width() - 2 * kMargin);
    const int wanted = std::max(kMinWidth, sizeHint().width());
    // The room in the window wins over the minimum: a window 300 wide gives 268, although
    // kMinWidth is 344. One 1000 wide with a hint of 400 gives 400, starting at 300.
    const int w = std::min({available, kMaxWidth, wanted});
    // The text wraps, so the height must be asked for the width just chosen.
    const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : sizeHint().height();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to reach the true edge.
    setGeometry(area.left() + (area.width() - w) / 2, area.bottom() + 1 - kMargin - h, w, h);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_error ? c.error : c.inverseSurface);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

}  // namespace zorvi
