#pragma once

#include <QColor>
#include <QToolButton>

namespace zorvi {

// A round 40 × 40 button showing one icon of the icon font, with its tooltip as accessible name. It can
// carry a count badge at its top right (a notification bell): hidden at 0, "99+" above 99; the badge
// takes no clicks.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    IconButton(const QString& iconName, const QString& toolTip, QWidget* parent = nullptr);

    void setIconName(const QString& name);
    QString iconName() const { return m_iconName; }
    // The icon's colour; the theme's on-surface-variant when not set.
    void setIconColor(const QColor& color);

    void setBadgeCount(int count);
    int badgeCount() const { return m_badgeCount; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_iconName;
    QColor m_iconColor;
    int m_badgeCount = 0;
};

}  // namespace zorvi
