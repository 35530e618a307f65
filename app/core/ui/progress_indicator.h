#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace zorvi {

// What the circular and linear progress indicators share: a share from 0 to 1 or an unknown amount, a
// colour, and the looping phase that draws an unknown amount. The loop runs only while the indicator is
// shown and the amount is unknown, so a hidden spinner costs nothing.
class ProgressIndicator : public QWidget {
    Q_OBJECT
public:
    // A share from 0 to 1 (clamped), or nullopt (the default) for an unknown amount.
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }
    // The indicator's colour; the theme's primary when not set.
    void setColor(const QColor& color);

    bool isAnimating() const;

protected:
    // period: one loop of the unknown-amount drawing.
    ProgressIndicator(int periodMs, QWidget* parent);

    // The colour to draw with.
    QColor color() const;
    // Where the loop is, from 0 to 1.
    double phase() const;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateAnimation();

    std::optional<double> m_value;
    QColor m_color;
    QVariantAnimation* m_animation = nullptr;
};

}  // namespace zorvi
