/*
 * Shows a spinner and, once a single-shot timer fires, reveals a hidden part with a message and
 * buttons. The constructor builds both parts and arms the timer at once, so the wait counts from
 * construction. Pressing the retry button returns the pane to its first state, restarts the wait
 * and then runs the caller's action.
 */
#include "shells/student/widgets/refreshable_loading.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/platform/clock.h"
#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/student/widgets/refreshable_message.h"

namespace zorvi {

using namespace Qt::StringLiterals;

RefreshableLoading::RefreshableLoading(Clock& clock, std::function<void()> retry, std::chrono::milliseconds delay,
                                       QString secondaryLabel, std::function<void()> secondaryAction, QWidget* parent)
    : QScrollArea(parent), m_onRetry(std::move(retry)), m_delay(delay), m_timer(clock.createTimer(nullptr)) {
    setObjectName(u"refreshableLoading"_s);
    auto* content = refreshablePaneContent(this);
    // The cast relies on refreshablePaneContent() installing a QVBoxLayout on the content widget.
    auto* column = qobject_cast<QVBoxLayout*>(content->layout());
    column->addWidget(new CircularProgress(36, 3), 0, Qt::AlignHCenter);

    m_slowPart = new QWidget;
    auto* slow = new QVBoxLayout(m_slowPart);
    slow->setContentsMargins(0, 16, 0, 0);
    slow->setSpacing(12);
    auto* message = Theme::label(u"This is taking longer than usual. Your connection may be weak."_s,
                                 TextStyle::BodyMedium, PaletteColors::kInk);
    message->setObjectName(u"slowMessage"_s);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    slow->addWidget(message);
    m_retry = new Button(u"refresh"_s, u"Try again"_s, Button::Variant::Filled);
    m_retry->setObjectName(u"tryAgainButton"_s);
    connect(m_retry, &QPushButton::clicked, this, [this] { this->retry(); });
    slow->addWidget(m_retry, 0, Qt::AlignHCenter);
    slow->addWidget(refreshHint(), 0, Qt::AlignHCenter);
    if (!secondaryLabel.isEmpty() && secondaryAction) {
        m_secondary = new Button(secondaryLabel, Button::Variant::Outlined);
        m_secondary->setObjectName(u"secondaryButton"_s);
        connect(m_secondary, &QPushButton::clicked, this, [action = std::move(secondaryAction)] { action(); });
        slow->addWidget(m_secondary, 0, Qt::AlignHCenter);
    }
    column->addWidget(m_slowPart);
    column->addStretch(1);
    // A hidden widget takes no room in the layout, so the spinner sits centred alone until the
    // slow part appears below it.
    m_slowPart->hide();

    m_timer->setSingleShot(true);
    connect(m_timer.get(), &ClockTimer::timeout, this, [this] { setSlow(true); });
    // Armed last, when the widgets that setSlow() touches exist and the timeout is connected.
    arm();
}

RefreshableLoading::~RefreshableLoading() {
    m_timer->stop();
}

// Stopping first makes each call begin a full delay: with a 10 s delay, a retry at 14 s brings the
// message back at 24 s.
void RefreshableLoading::arm() {
    m_timer->stop();
    m_timer->start(m_delay);
}

void RefreshableLoading::setSlow(bool slow) {
    m_slow = slow;
    m_slowPart->setVisible(slow);
}

// The pane resets itself before running the action, since the action may replace the pane and no
// member may be touched after that. For the same reason it runs a local copy of the function,
// which outlives m_onRetry if the pane is deleted during the call.
void RefreshableLoading::retry() {
    setSlow(false);
    arm();
    if (m_onRetry) {
        const std::function<void()> action = m_onRetry;  // the call may end this pane
        action();
    }
}

}  // namespace zorvi
