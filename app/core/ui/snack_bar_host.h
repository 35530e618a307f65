#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>

#include "core/platform/app_messenger.h"

class QLabel;

namespace zorvi {

class Button;
class Clock;
class ClockTimer;
class IconButton;

// The one snack-bar host of a window: a message bar floating at the bottom centre of the window, above
// the page. One message at a time: a new one replaces the current one (and restarts the time). Time is
// measured with the injected Clock, so tests drive it.
//
// The root view installs it once: SnackBarHost::install(window, clock). Screens reach it through
// SnackBarHost::of(this) (nullptr only when none was installed for that window).
class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    // The host of window, created on the first call (later calls return it and ignore clock).
    static SnackBarHost* install(QWidget* window, Clock& clock);
    // The host of the window that widget belongs to, or nullptr.
    static SnackBarHost* of(const QWidget* widget);

    void showMessage(const SnackBarMessage& message);
    void showMessage(const QString& text, std::chrono::milliseconds duration = std::chrono::seconds(4));
    void showError(const QString& text, std::chrono::milliseconds duration = std::chrono::seconds(4));
    // Hides the message on screen, if any.
    void hideCurrent();

    bool isShowing() const;
    // The text on screen, or empty.
    QString currentText() const;
    bool isErrorShown() const { return isShowing() && m_error; }
    Button* actionButton() const { return m_action; }
    IconButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void messageShown(const QString& text);
    void messageHidden(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SnackBarHost(QWidget* window, Clock& clock);
    void place();

    QPointer<QWidget> m_window;
    ClockTimer* m_timer = nullptr;
    QLabel* m_text = nullptr;
    Button* m_action = nullptr;
    IconButton* m_close = nullptr;
    std::function<void()> m_onAction;
    bool m_error = false;
};

}  // namespace zorvi
