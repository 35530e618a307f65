#pragma once

#include <QColor>
#include <QFrame>

class QVBoxLayout;

namespace zorvi {

// A rounded card holding content in a vertical layout (padding 16, spacing 8 unless changed).
// Outlined: white with a thin light-grey border, no shadow. Filled: the highest surface container.
// A clickable card reacts to a click anywhere on it and, when focused, to Enter and Space.
class Card : public QFrame {
    Q_OBJECT
public:
    enum class Style { Outlined, Filled };

    explicit Card(Style style = Style::Outlined, QWidget* parent = nullptr);

    // The layout that holds the card's content.
    QVBoxLayout* contentLayout() const { return m_layout; }
    void setPadding(int padding);
    void setSpacing(int spacing);

    void setCardStyle(Style style);
    // Overrides the style's background (a green or red summary card); invalid to go back.
    void setBackground(const QColor& color);
    QColor background() const;
    // Overrides the border colour; transparent for none.
    void setBorderColor(const QColor& color);
    void setCornerRadius(int radius);

    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Style m_style = Style::Outlined;
    QVBoxLayout* m_layout = nullptr;
    QColor m_background;
    QColor m_border;
    int m_radius = 12;
    bool m_clickable = false;
    bool m_pressed = false;
    bool m_hovered = false;
};

}  // namespace zorvi
