#pragma once

#include <QAbstractButton>
#include <QColor>

namespace zorvi {

// A compact rounded chip (32 px high).
// - Assist: a plain action.
// - Filter: checkable; shows a check mark while selected.
// - Choice: checkable, tinted while selected; put the chips of one choice in an exclusive QButtonGroup.
// Any kind can be deletable: a trailing close mark that, when clicked, or Delete/Backspace while the chip
// has the focus, emits deleteRequested(). Space and Enter toggle or press the chip.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Assist, Filter, Choice };

    explicit Chip(const QString& label, Kind kind = Kind::Filter, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    // A leading icon of the icon font (replaced by the check mark while a filter chip is selected).
    void setIconName(const QString& name);
    // A small dot of this colour before the label, in place of an icon (an invalid colour: none).
    void setDotColor(const QColor& color);
    void setDeletable(bool deletable);
    bool isDeletable() const { return m_deletable; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRect closeRect() const;
    bool showsLeading() const;
    bool showsDot() const;

    Kind m_kind;
    QString m_iconName;
    QColor m_dotColor;
    bool m_deletable = false;
};

}  // namespace zorvi
