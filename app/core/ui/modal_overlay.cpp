#include "core/ui/modal_overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <algorithm>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

#include "core/ui/focus_order.h"
#include "core/ui/press_gate.h"
#include "core/ui/theme.h"

namespace zorvi {

namespace {

class Panel : public QWidget {
public:
    using QWidget::QWidget;
    QColor background;
    int topRadius = 28;
    int bottomRadius = 28;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath path;
        const qreal t = topRadius;
        const qreal b = bottomRadius;
        path.moveTo(r.left(), r.top() + t);
        path.arcTo(QRectF(r.left(), r.top(), 2 * t, 2 * t), 180, -90);
        path.lineTo(r.right() - t, r.top());
        path.arcTo(QRectF(r.right() - 2 * t, r.top(), 2 * t, 2 * t), 90, -90);
        path.lineTo(r.right(), r.bottom() - b);
        path.arcTo(QRectF(r.right() - 2 * b, r.bottom() - 2 * b, 2 * b, 2 * b), 0, -90);
        path.lineTo(r.left() + b, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * b, 2 * b, 2 * b), 270, -90);
        path.closeSubpath();
        p.fillPath(path, background);
    }
};

const char* const kSearchProperty = "zorviModalSearch";

// Whether the widget is, or sits in, a box marked as a search (up to the modal's panel).
bool isSearchBox(const QWidget* widget, const QWidget* panel) {
    for (const QWidget* w = widget; w && w != panel; w = w->parentWidget()) {
        if (w->property(kSearchProperty).toBool())
            return true;
    }
    return false;
}

const char* const kAboveModalsProperty = "zorviAboveModals";

// Whether the widget sits in a shown piece laid over every modal of its window (the inactivity warning).
bool isAboveModals(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kAboveModalsProperty).toBool())
            return w->isVisible();
    }
    return false;
}

bool canTakeFocus(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled();
}

// The text of a box the person types in; nothing for any other widget (a read-only box shows a value chosen
// some other way).
std::optional<QString> typedTextOf(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->isReadOnly() ? std::nullopt : std::optional<QString>(line->text());
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return plain->isReadOnly() ? std::nullopt : std::optional<QString>(plain->toPlainText());
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
        return rich->isReadOnly() ? std::nullopt : std::optional<QString>(rich->toPlainText());
    return std::nullopt;
}

// The dialog a widget is part of, if any: the widget itself or its closest dialog around it.
const QDialog* holdingDialog(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* dialog = qobject_cast<const QDialog*>(w))
            return dialog;
    }
    return nullptr;
}

// The dialogs shown in the application, in the order they were shown (the last one on top). Kept as they show and
// hide instead of searched for: focus changes are reported while a dialog is being destroyed (its parts go with the
// focus still in one of them), and a search through the window then would walk children half torn down.
//
// A dialog takes no key and no click within the double-click interval of its showing: nobody has seen it yet, so what
// comes then is the rest of what opened it (the second key of a double press on "Delete", the second click of a
// double-click, the Return that also accepted the file dialog before it) and would answer it unread.
class ShownDialogs : public QObject {
public:
    // Null without an application.
    static ShownDialogs* instance() {
        static QPointer<ShownDialogs> one;
        if (!one && qApp) {
            one = new ShownDialogs(qApp);
            qApp->installEventFilter(one);
        }
        return one;
    }

    // Those shown in the window or opened from it as windows of their own, top-most first.
    QList<QDialog*> of(const QWidget* window) const {
        QList<QDialog*> result;
        for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it) {
            QDialog* dialog = it->data();
            if (dialog && dialog->isVisible() && opensFrom(dialog, window))
                result.append(dialog);
        }
        return result;
    }

    // A dialog that is opened again comes on top.
    void putOnTop(QDialog* dialog) {
        m_shown.removeIf([dialog](const QPointer<QDialog>& shown) { return !shown || shown == dialog; });
        m_shown.append(dialog);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            return tooSoon(qobject_cast<const QWidget*>(watched), event);
        if (type != QEvent::Show && type != QEvent::Hide)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog)
            return false;
        // A window minimised and restored keeps its dialogs where they were.
        if (type == QEvent::Hide && !event->spontaneous()) {
            m_shown.removeAll(dialog);
            m_shownAt.remove(dialog);
        } else if (type == QEvent::Show && (!event->spontaneous() || !m_shown.contains(dialog))) {
            putOnTop(dialog);
            m_shownAt.insert(dialog, clock().elapsed());
        }
        return false;
    }

private:
    static const QElapsedTimer& clock() {
        static const QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return started;
    }

    // Input for a dialog shown so recently that it cannot have been meant for it: dropped.
    bool tooSoon(const QWidget* widget, QEvent* event) const {
        if (!widget || isAboveModals(widget))
            return false;
        const QDialog* dialog = holdingDialog(widget);
        const auto shown = dialog ? m_shownAt.constFind(dialog) : m_shownAt.cend();
        if (shown == m_shownAt.cend() || clock().elapsed() - *shown >= doubleClickInterval())
            return false;
        event->accept();
        return true;
    }

    explicit ShownDialogs(QObject* parent) : QObject(parent) {
        // Those already shown before the first modal was made (there is no telling which came first).
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                m_shown.append(dialog);
        }
    }

    static bool opensFrom(const QDialog* dialog, const QWidget* window) {
        for (const QWidget* w = dialog->parentWidget(); w; w = w->parentWidget()) {
            if (w == window)
                return true;
        }
        return false;
    }

    QList<QPointer<QDialog>> m_shown;
    // When each shown dialog was shown, on clock().
    QHash<const QDialog*, qint64> m_shownAt;
};

}  // namespace

// Tells its modal when the widget that lost the focus (disabled or hidden) can take it again.
class ModalReturnWatch : public QObject {
public:
    ModalReturnWatch(QObject* parent, std::function<void()> back) : QObject(parent), m_back(std::move(back)) {}

    void watch(QWidget* widget) {
        if (m_watched == widget)
            return;
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = widget;
        if (widget)
            widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_watched && (event->type() == QEvent::EnabledChange || event->type() == QEvent::Show))
            m_back();
        return false;
    }

private:
    std::function<void()> m_back;
    QPointer<QWidget> m_watched;
};

// While a modal is open in a window, what lies beneath it takes no key: the shortcuts of the page (Alt+Left, F5)
// do not fire, only those of widgets inside the top-most open modal do, and a key that reaches a widget outside it
// (the focus was just moved out) is dropped, Escape closing the modal. One gate serves the whole application.
class ModalKeyGate : public QObject {
public:
    using QObject::QObject;

    static void install() {
        const QString name = QStringLiteral("modalKeyGate");
        if (qApp && !qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
            auto* gate = new ModalKeyGate(qApp);
            gate->setObjectName(name);
            qApp->installEventFilter(gate);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Shortcut && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        // Keys pressed in the piece over every modal are its own, also as they go up to the window.
        if (const QWidget* focus = QApplication::focusWidget(); focus && isAboveModals(focus))
            return false;
        if (type == QEvent::Shortcut && qobject_cast<QShortcut*>(watched)) {
            const auto* owner = qobject_cast<const QWidget*>(watched->parent());
            return owner && outside(owner);
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        auto* top = widget ? qobject_cast<ModalOverlay*>(outside(widget)) : nullptr;
        if (!top)
            return false;
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
            top->reject();
        else
            top->queueFocusBack();
        return true;
    }

private:
    // The top-most open dialog of the widget's window when the widget lies outside it.
    static QDialog* outside(const QWidget* widget) {
        if (isAboveModals(widget))
            return nullptr;
        const QList<QDialog*> open = ModalOverlay::openDialogs(widget->window());
        if (open.isEmpty() || open.first() == widget || open.first()->isAncestorOf(widget))
            return nullptr;
        return open.first();
    }
};

ModalOverlay::ModalOverlay(QWidget* parent) : QDialog(parent ? parent->window() : nullptr, Qt::Widget) {
    // QDialog makes itself a window; the modal lives inside its window instead.
    setWindowFlags(Qt::Widget);
    m_window = parentWidget();
    // Built on a page that is not in its window yet (a shell's drawer): open() moves it to the real window, so the
    // page no longer owns it.
    m_ownedByOpener = parent && parent == m_window;
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    auto* panel = new Panel(this);
    panel->background = Theme::colors().surfaceContainerHigh;
    m_panel = panel;
    // Content that grows or shrinks while open (a list that loaded) resizes the panel.
    m_panel->installEventFilter(this);
    hide();
    if (m_window)
        m_window->installEventFilter(this);
    m_returnWatch = new ModalReturnWatch(this, [this] { queueFocusBack(); });
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_focusConnection = connect(app, &QApplication::focusChanged, this, &ModalOverlay::followFocus);
    // Opened from a page (or a part of one) that goes away: nothing is left to answer, so it closes too. Later,
    // once the page is wholly gone, so that the focus is not given back into it. (Still a child of it, the modal is
    // gone by then and the call with it.)
    if (parent) {
        connect(parent, &QObject::destroyed, this,
                [this] { QMetaObject::invokeMethod(this, &ModalOverlay::openerGone, Qt::QueuedConnection); });
    }
    ModalKeyGate::install();
    ShownDialogs::instance();
}

ModalOverlay::~ModalOverlay() {
    disconnect(m_focusConnection);
    m_returnWatch->watch(nullptr);
    if (m_window)
        m_window->removeEventFilter(this);
}

void ModalOverlay::setDismissible(bool dismissible) {
    m_dismissible = dismissible;
}

void ModalOverlay::setScrimOpacity(qreal opacity) {
    m_scrimOpacity = std::clamp<qreal>(opacity, 0, 1);
    update();
}

void ModalOverlay::setPanelShape(const QColor& background, int topRadius, int bottomRadius) {
    auto* panel = static_cast<Panel*>(m_panel);
    panel->background = background;
    panel->topRadius = topRadius;
    panel->bottomRadius = bottomRadius;
    panel->update();
}

void ModalOverlay::attachToWindow() {
    QWidget* parent = parentWidget();
    QWidget* window = parent ? parent->window() : nullptr;
    if (window == parent)
        return;
    // Its parent was a window of its own when the modal was built and has since been placed in another: the modal
    // must lie in the real window, or it would count itself the top-most of a window that holds none of the others.
    if (m_window)
        m_window->removeEventFilter(this);
    setParent(window, Qt::Widget);
    m_window = window;
    m_window->installEventFilter(this);
}

void ModalOverlay::open() {
    setResult(0);
    attachToWindow();
    if (m_window)
        setGeometry(m_window->rect());
    m_focusBefore = windowFocusWidget(this);
    m_lastFocus = nullptr;
    m_fallback = nullptr;
    m_returnWatch->watch(nullptr);
    // What its boxes hold as it opens (given by the caller) is no typing of the person's.
    m_textsAtOpen.clear();
    for (QWidget* child : m_panel->findChildren<QWidget*>()) {
        if (const std::optional<QString> text = typedTextOf(child))
            m_textsAtOpen.insert(child, *text);
    }
    show();
    raise();
    if (ShownDialogs* shown = ShownDialogs::instance())
        shown->putOnTop(this);
    relayout();
    // The focus goes to the first control that takes input (a text field, a list, a calendar), else to the
    // default button, else to the first button, unless a subclass already put it somewhere inside.
    QWidget* focus = windowFocusWidget(this);
    if (!focus || !isAncestorOf(focus)) {
        QWidget* firstInput = nullptr;
        QWidget* defaultButton = nullptr;
        QWidget* firstButton = nullptr;
        for (QWidget* w : visualFocusChain(this)) {
            if (auto* push = qobject_cast<QPushButton*>(w)) {
                if (push->isDefault() && !defaultButton)
                    defaultButton = w;
                if (!firstButton)
                    firstButton = w;
            } else if (qobject_cast<QAbstractButton*>(w)) {
                if (!firstButton)
                    firstButton = w;
            } else if (!firstInput) {
                firstInput = w;
            }
        }
        if (QWidget* target = firstInput ? firstInput : (defaultButton ? defaultButton : firstButton))
            target->setFocus(Qt::TabFocusReason);
    }
    if (!isAncestorOf(windowFocusWidget(this)))
        setFocus(Qt::OtherFocusReason);
    if (QWidget* focus = windowFocusWidget(this); focus == this || isAncestorOf(focus))
        m_lastFocus = focus;
}

void ModalOverlay::reject() {
    if (m_dismissible)
        QDialog::reject();
}

QList<QDialog*> ModalOverlay::openDialogs(const QWidget* window) {
    ShownDialogs* shown = ShownDialogs::instance();
    return window && shown ? shown->of(window) : QList<QDialog*>();
}

void ModalOverlay::watchDialogs() {
    ShownDialogs::instance();
}

bool ModalOverlay::hasOpen(const QWidget* window) {
    return !openDialogs(window).isEmpty();
}

int ModalOverlay::closeAll(const QWidget* window) {
    int closed = 0;
    QList<QPointer<QDialog>> dialogs;
    for (QDialog* dialog : openDialogs(window))
        dialogs.append(dialog);
    // Closing one may destroy others (a dialog opened from a sheet): guard each.
    for (const QPointer<QDialog>& dialog : dialogs) {
        if (dialog && dialog->isVisible()) {
            dialog->done(QDialog::Rejected);
            ++closed;
        }
    }
    return closed;
}

void ModalOverlay::relayout() {
    m_panel->setGeometry(panelGeometry(rect()));
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::withAlpha(Theme::colors().scrim, m_scrimOpacity));
}

void ModalOverlay::markAboveModals(QWidget* piece) {
    if (piece)
        piece->setProperty(kAboveModalsProperty, true);
}

void ModalOverlay::markAsSearch(QWidget* box) {
    if (box)
        box->setProperty(kSearchProperty, true);
}

bool ModalOverlay::holdsTypedText() const {
    for (const QWidget* child : m_panel->findChildren<QWidget*>()) {
        const std::optional<QString> text = typedTextOf(child);
        if (!text || text->trimmed().isEmpty() || isSearchBox(child, m_panel))
            continue;
        const auto atOpen = m_textsAtOpen.constFind(child);
        if (atOpen == m_textsAtOpen.cend() || *atOpen != *text)
            return true;
    }
    return false;
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    // Return presses the default button; held down, or again within a double press of its last press, it presses it
    // no more (the button's own keys are gated by the button).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        const QList<QPushButton*> buttons = findChildren<QPushButton*>();
        const bool pressedJustNow = std::any_of(buttons.cbegin(), buttons.cend(), [](const QPushButton* b) {
            return b->isDefault() && b->isVisible() && actedWithinDoubleClick(b);
        });
        if (event->isAutoRepeat() || pressedJustNow) {
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // A stray click beside the panel must not throw away what was typed in it: only Escape and the panel's own
    // buttons close it then.
    if (!m_panel->geometry().contains(event->position().toPoint()) && !holdsTypedText())
        reject();
}

void ModalOverlay::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    relayout();
}

void ModalOverlay::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    relayout();
}

void ModalOverlay::done(int result) {
    m_inDone = true;
    QDialog::done(result);
    m_inDone = false;
}

void ModalOverlay::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;  // the window was minimised: the modal stays open
    m_fallback = nullptr;
    m_returnWatch->watch(nullptr);
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    // Hidden without a result: report it as rejected so that nobody waits for it forever.
    if (!m_inDone && isHidden())
        done(QDialog::Rejected);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        setGeometry(m_window->rect());
    else if (watched == m_panel && event->type() == QEvent::LayoutRequest && isVisible())
        QMetaObject::invokeMethod(this, &ModalOverlay::relayout, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

bool ModalOverlay::focusNextPrevChild(bool next) {
    // Tab stays inside the dialog. Qt also asks here for a successor to a focused widget being disabled or hidden;
    // with none, the focus comes back by the rules of focusBack().
    QWidget* from = windowFocusWidget(this);
    if (QWidget* target = visualFocusTarget(this, from, next))
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    else if (from && !canTakeFocus(from))
        queueFocusBack();
    return true;
}

bool ModalOverlay::isTopMost() const {
    const QList<QDialog*> open = openDialogs(m_window);
    return !open.isEmpty() && open.first() == this;
}

void ModalOverlay::followFocus(QWidget* old, QWidget* now) {
    if (!isVisible() || !isTopMost())
        return;
    if (now && now->window() != window())
        return;  // a pop-up of its own (a drop-down's list) or another window
    if (now && isAboveModals(now))
        return;  // the piece over every modal holds it for now; it gives it back when it goes
    if (now && (now == this || isAncestorOf(now))) {
        // Moved on from a widget that could no longer hold it (disabled, hidden): a stand-in until that one can.
        const bool lost = old && old != this && isAncestorOf(old) && !canTakeFocus(old);
        if (lost)
            m_fallback = now;
        if (now != m_fallback) {
            m_lastFocus = now;
            m_fallback = nullptr;
        }
        m_returnWatch->watch(m_fallback ? m_lastFocus.data() : nullptr);
        return;
    }
    queueFocusBack();
}

void ModalOverlay::queueFocusBack() {
    if (m_focusBackQueued)
        return;
    m_focusBackQueued = true;
    QMetaObject::invokeMethod(this, &ModalOverlay::focusBack, Qt::QueuedConnection);
}

void ModalOverlay::focusBack() {
    m_focusBackQueued = false;
    if (!isVisible() || !isTopMost())
        return;
    QWidget* focus = windowFocusWidget(this);
    if (focus && isAboveModals(focus))
        return;
    const bool inside = focus && (focus == this || isAncestorOf(focus)) && canTakeFocus(focus);
    if (inside && focus != m_fallback)
        return;
    if (m_lastFocus && (m_lastFocus == this || isAncestorOf(m_lastFocus)) && canTakeFocus(m_lastFocus)) {
        m_fallback = nullptr;
        m_returnWatch->watch(nullptr);
        m_lastFocus->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (inside)
        return;  // keeps the stand-in until the widget that had the focus can take it again
    QWidget* target = fallbackFocus();
    // A stand-in for the widget that had the focus, given it back once it can take it; the focus's own place when
    // that widget is gone.
    m_fallback = m_lastFocus ? target : nullptr;
    if (!m_lastFocus)
        m_lastFocus = target;
    m_returnWatch->watch(m_fallback ? m_lastFocus.data() : nullptr);
    target->setFocus(Qt::OtherFocusReason);
}

QWidget* ModalOverlay::fallbackFocus() const {
    for (QWidget* w : visualFocusChain(m_panel)) {
        if (!qobject_cast<QAbstractButton*>(w))
            return w;
    }
    return m_panel;
}

void ModalOverlay::openerGone() {
    if (isVisible())
        done(QDialog::Rejected);
    // Moved out of the page that owned it: it goes as it would have gone with that page.
    if (m_ownedByOpener)
        deleteLater();
}

namespace {

struct ModalState {
    bool done = false;
    int result = QDialog::Rejected;
    std::coroutine_handle<> handle;
};

// Resumes the waiting coroutine on the next turn of the event loop, never inside the dialog's signal.
struct ModalAwaiter {
    QPointer<QDialog> dialog;
    std::shared_ptr<ModalState> state = std::make_shared<ModalState>();
    // Shared, so that a copy the compiler makes of the awaiter does not delete it twice.
    std::shared_ptr<QObject> context = std::make_shared<QObject>();

    bool await_ready() const noexcept { return !dialog; }
    void await_suspend(std::coroutine_handle<> handle) {
        state->handle = handle;
        auto finish = [state = state](int result) {
            if (state->done)
                return;
            state->done = true;
            state->result = result;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [state] { state->handle.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(dialog, &QDialog::finished, context.get(), finish);
        QObject::connect(dialog, &QObject::destroyed, context.get(), [finish] { finish(QDialog::Rejected); });
        if (auto* overlay = qobject_cast<ModalOverlay*>(dialog.data()))
            overlay->open();
        else
            dialog->open();
    }
    int await_resume() const noexcept { return state->done ? state->result : int(QDialog::Rejected); }
};

}  // namespace

QCoro::Task<int> showModal(QDialog* dialog) {
    QPointer<QDialog> guard(dialog);
    // A named awaiter: GCC 12 mishandles the lifetime of temporaries inside co_await expressions.
    ModalAwaiter awaiter{guard};
    const int result = co_await awaiter;
    if (guard)
        guard->deleteLater();
    co_return result;
}

}  // namespace zorvi
