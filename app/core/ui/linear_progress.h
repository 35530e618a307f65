#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace zorvi {

// A thin horizontal progress bar: a sliding segment while the amount is unknown, a filled share otherwise.
class LinearProgress : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgress(QWidget* parent = nullptr);

    // A share from 0 to 1, or nullopt (the default) for an unknown amount.
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }
    // The bar's colour; the theme's primary when not set.
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateAnimation();

    std::optional<double> m_value;
    QColor m_color;
    QVariantAnimation* m_animation = nullptr;
};

}  // namespace zorvi
