/*
 * Covers its parent with a dark barrier and centres a card on it holding a countdown text and two
 * buttons. The owner is expected to drive it from outside: setSecondsLeft rewrites the text,
 * focusStaySignedIn moves the keyboard in, and the two clicked signals report the choice. It runs
 * no timer and does not hide itself. Pointer, wheel, touch and gesture events end here, and Tab
 * circles between the two buttons, so neither input path leads to the page below.
 */
#include "inactivity_guard_overlay.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

InactivityGuardOverlay::InactivityGuardOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(u"inactivityOverlay"_s);
    setAttribute(Qt::WA_NoMousePropagation);
    // Without tracking, Qt sends move events only while a button is held, and plain hovering would
    // not reach mouseMoveEvent.
    setMouseTracking(true);
    // Over an open sheet or dialog too: the modal beneath must not take the keyboard back from it.
    ModalOverlay::markAboveModals(this);

    auto* card = new QFrame(this);
    card->setObjectName(u"inactivityCard"_s);
    card->setMaximumWidth(kCardMaxWidth);
    card->setStyleSheet(u"QFrame#inactivityCard { background: %1; border-radius: %2px; }"_s.arg(
        Theme::colors().surfaceContainerHigh.name(), QString::number(Theme::kCornerExtraLarge)));

    auto* title = Theme::label(u"Still there?"_s, TextStyle::TitleLarge, {}, card);
    title->setObjectName(u"inactivityTitle"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    // The zero only fills the label until the first setSecondsLeft call replaces it.
    m_message = Theme::label(message(0), TextStyle::BodyMedium, Theme::colors().onSurfaceVariant, card);
    m_message->setObjectName(u"inactivityMessage"_s);

    m_signOut = new Button(u"Sign out now"_s, Button::Variant::Text, card);
    m_signOut->setObjectName(u"signOutNowButton"_s);
    m_stay = new Button(u"Stay signed in"_s, Button::Variant::Filled, card);
    m_stay->setObjectName(u"staySignedInButton"_s);
    for (Button* action : {m_signOut, m_stay}) {
        // Enter presses the focused action, as in a dialog.
        action->setAutoDefault(true);
    }
    connect(m_signOut, &QPushButton::clicked, this, &InactivityGuardOverlay::signOutNowClicked);
    connect(m_stay, &QPushButton::clicked, this, &InactivityGuardOverlay::staySignedInClicked);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_signOut);
    actions->addWidget(m_stay);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 24, 24, 20);
    cardLayout->setSpacing(16);
    cardLayout->addWidget(title);
    cardLayout->addWidget(m_message);
    cardLayout->addLayout(actions);

    // Centred by stretches rather than by alignment: an aligned card would be given the height its text needs at
    // the whole width, one line short of what it needs at its own, and the last line would lose its descenders.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The card's stretch of 100 gives it nearly the whole row until its maximum width stops it,
    // and the side stretches share the rest. In a row 1000 wide the card takes 360 and about 320
    // stays free on either side.
    row->addWidget(card, 100);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    card->setMinimumWidth(qMin(kCardMaxWidth, 280));
}

// Only exactly 1 takes the singular, so 0 reads "0 seconds".
QString InactivityGuardOverlay::message(int seconds) {
    return u"For your security you will be signed out in %1 %2 because the app has been inactive."_s.arg(
        QString::number(seconds), seconds == 1 ? u"second"_s : u"seconds"_s);
}

void InactivityGuardOverlay::setSecondsLeft(int seconds) {
    m_message->setText(message(seconds));
}

void InactivityGuardOverlay::focusStaySignedIn() {
    m_stay->setFocus(Qt::OtherFocusReason);
}

// With two buttons, forward and backward lead to the same one. If neither has the focus, "Stay
// signed in" gets it. Returning true tells Qt that the focus has moved, so it does not look for a
// candidate outside.
bool InactivityGuardOverlay::focusNextPrevChild(bool next) {
    Button* other = m_stay->hasFocus() ? m_signOut : m_stay;
    other->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void InactivityGuardOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, kBarrierAlpha));
}

void InactivityGuardOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void InactivityGuardOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void InactivityGuardOverlay::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void InactivityGuardOverlay::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void InactivityGuardOverlay::wheelEvent(QWheelEvent* event) {
    event->accept();
}

// Everything not caught here must still go to QWidget::event, which is what calls the paint, mouse
// and wheel handlers above.
bool InactivityGuardOverlay::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
            event->accept();
            return true;
        default:
            return QWidget::event(event);
    }
}

}  // namespace zorvi
