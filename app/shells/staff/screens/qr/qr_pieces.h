#pragma once

// Small pieces the QR tabs share.

#include <QLayout>
#include <QList>
#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace zorvi {

// A grid of "label  value" lines; addDetailLine appends one and returns its value label.
QGridLayout* detailGrid();
QLabel* addDetailLine(QGridLayout* grid, const QString& label, const QString& value);

// A section heading inside a tab.
QLabel* qrHeading(const QString& text);

// Shows message in the window's snack bar once the current event has been handled (after the redraw that
// follows an action), and only if `from` is still there then.
void tellLater(QWidget* from, const QString& message, bool error = false);

// Lays its items out left to right at their own widths, wrapping onto further lines (chips).
class WrapLayout : public QLayout {
public:
    explicit WrapLayout(int spacing, QWidget* parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
};

}  // namespace zorvi
