#pragma once

#include <QWidget>

class QLabel;

namespace zorvi {

class Button;

// The inactivity warning: a barrier over the whole guard (black at 54 %) that takes all pointer
// input, and a centred card with the countdown, "Stay signed in" and "Sign out now".
class InactivityGuardOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardMaxWidth = 360;
    static constexpr int kBarrierAlpha = 138;  // 54 % of 255

    explicit InactivityGuardOverlay(QWidget* parent = nullptr);

    void setSecondsLeft(int seconds);
    // Puts the keyboard focus on "Stay signed in".
    void focusStaySignedIn();
    Button* staySignedInButton() const { return m_stay; }
    Button* signOutNowButton() const { return m_signOut; }
    // "For your security you will be signed out in <n> second(s) because the app has been inactive."
    static QString message(int seconds);

Q_SIGNALS:
    void staySignedInClicked();
    void signOutNowClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The barrier cannot be dismissed and lets nothing through to the page.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    // Tab moves between the two actions only: the page underneath is out of reach.
    bool focusNextPrevChild(bool next) override;

private:
    QLabel* m_message;
    Button* m_stay;
    Button* m_signOut;
};

}  // namespace zorvi
