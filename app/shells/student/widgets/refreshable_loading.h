#pragma once

#include <QScrollArea>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class QLabel;

namespace zorvi {

class Button;
class Clock;
class ClockTimer;

// The student screens' loading pane: a spinner that, after `delay` on screen, admits the connection may be
// weak and offers "Try again" (and an optional outlined secondary button). "Try again" hides the message,
// starts the wait again and calls retry. Fills the space it gets and scrolls.
class RefreshableLoading : public QScrollArea {
    Q_OBJECT
public:
    RefreshableLoading(Clock& clock, std::function<void()> retry, std::chrono::milliseconds delay,
                       QString secondaryLabel = {}, std::function<void()> secondaryAction = {},
                       QWidget* parent = nullptr);
    ~RefreshableLoading() override;

    bool isSlow() const { return m_slow; }
    Button* retryButton() const { return m_retry; }
    // Null without both a label and an action.
    Button* secondaryButton() const { return m_secondary; }

private:
    void arm();
    void setSlow(bool slow);
    void retry();

    std::function<void()> m_onRetry;
    std::chrono::milliseconds m_delay;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_slow = false;
    QWidget* m_slowPart = nullptr;
    Button* m_retry = nullptr;
    Button* m_secondary = nullptr;
};

}  // namespace zorvi
