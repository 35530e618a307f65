#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace zorvi {

// A round progress indicator: a spinning arc while the amount is unknown, a filled share of the ring
// otherwise. Animates only while visible.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgress(QWidget* parent = nullptr);
    // Diameter 40 and stroke 4 by default; small in-button spinners use 18 and 2.
    CircularProgress(int diameter, qreal strokeWidth, QWidget* parent = nullptr);

    void setDiameter(int diameter);
    int diameter() const { return m_diameter; }
    void setStrokeWidth(qreal width);
    // The arc's colour; the theme's primary when not set.
    void setColor(const QColor& color);

    // A share from 0 to 1, or nullopt (the default) for an unknown amount.
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateAnimation();

    int m_diameter = 40;
    qreal m_strokeWidth = 4;
    QColor m_color;
    std::optional<double> m_value;
    QVariantAnimation* m_animation = nullptr;
};

}  // namespace zorvi
