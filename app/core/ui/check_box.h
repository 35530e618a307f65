#pragma once

#include <QCheckBox>

namespace zorvi {

// A check box that marks the keyboard focus with the kit's ring around its box and label, where the style draws
// a thin pale line. It keeps the ring's room around what it shows, so the ring touches neither.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    // The room on every side between the widget's edge and the box and label.
    static constexpr int kRingRoom = 3;

    explicit CheckBox(const QString& text = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // Where the box and label are shown, and the ring around them: the widget's leading part as wide as they need.
    QRect ringRect() const;
};

}  // namespace zorvi
