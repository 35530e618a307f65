#pragma once

#include <QColor>
#include <QWidget>

namespace zorvi {

// A small pill with a count in white bold digits (a drawer item's pending rows, unread notifications).
// Hidden while the count is 0; a count above 99 reads "99+".
class CountBadge : public QWidget {
    Q_OBJECT
public:
    explicit CountBadge(QWidget* parent = nullptr);
    // The pill's colour; the theme's error red when not set (amber for pending work: Theme warning).
    explicit CountBadge(const QColor& color, QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    QString text() const { return textFor(m_count); }
    void setColor(const QColor& color);

    // The text of a count: "" for 0 or less, the number up to 99, "99+" from 100.
    static QString textFor(int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
    QColor m_color;
};

}  // namespace zorvi
