#pragma once

#include <QColor>
#include <QWidget>

namespace zorvi {

// One icon of the icon font as a widget, optionally on a tinted round or rounded-square background
// (a category icon in a 40 × 40 tinted square, a section card's icon in a circle).
class IconLabel : public QWidget {
    Q_OBJECT
public:
    // color defaults to the theme's on-surface-variant.
    explicit IconLabel(const QString& iconName, const QColor& color = {}, int iconSize = 24, QWidget* parent = nullptr);

    void setIconName(const QString& name);
    QString iconName() const { return m_iconName; }
    void setColor(const QColor& color);
    QColor color() const;
    void setIconSize(int size);

    // Draws the icon centred on a box of boxSize with the given corner radius (boxSize / 2 = circle).
    void setBackground(const QColor& background, int boxSize, int radius);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    QColor m_color;
    int m_iconSize = 24;
    QColor m_background;
    int m_boxSize = 0;
    int m_radius = 0;
};

}  // namespace zorvi
