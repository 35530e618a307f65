#pragma once

#include <QColor>
#include <QFrame>

class QHBoxLayout;
class QLabel;

namespace zorvi {

class CircularProgress;
class IconLabel;

// One entry that a student can start (an exam, a practice set): a round badge with a white icon (a small
// white spinner instead while this entry is being started), the title and subtitle, optional extra widgets
// (an essay button), and one or two trailing lines on the right. A click, or Enter and Space, asks to start
// it while it is startable; the extra widgets stay usable either way.
class StartTile : public QFrame {
    Q_OBJECT
public:
    StartTile(const QString& iconName, const QColor& badgeColor, const QString& title, const QString& subtitle,
              QWidget* parent = nullptr);

    // The trailing lines: top in topColor (size 12 unless emphasised), bottom small and grey; an empty
    // bottom line is hidden.
    void setTrailing(const QString& top, const QColor& topColor, const QString& bottom = {}, bool emphasised = false);
    // A widget between the texts and the trailing lines (the tile takes ownership).
    void addExtra(QWidget* widget);
    // A flat card with a thin light-grey outline and rounded corners instead of a plain row.
    void setOutlinedCard(bool outlined);

    void setStarting(bool starting);
    bool isStarting() const { return m_starting; }
    void setStartable(bool startable);
    bool isStartable() const { return m_startable; }

    QString title() const;
    QString subtitle() const;
    QString trailingTop() const;
    QString trailingBottom() const;
    QColor badgeColor() const { return m_badgeColor; }
    CircularProgress* spinner() const { return m_spinner; }

Q_SIGNALS:
    void startRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateLook();

    QString m_iconName;
    QColor m_badgeColor;
    IconLabel* m_badge = nullptr;
    CircularProgress* m_spinner = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QHBoxLayout* m_row = nullptr;
    QLabel* m_top = nullptr;
    QLabel* m_bottom = nullptr;
    QColor m_topColor;
    bool m_outlined = false;
    bool m_starting = false;
    bool m_startable = true;
    bool m_pressed = false;
    bool m_hovered = false;
};

}  // namespace zorvi
