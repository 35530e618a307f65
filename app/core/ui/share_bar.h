#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

namespace zorvi {

// A horizontal bar chart of one row: coloured shares side by side over a light rounded track. One share
// filled to a fraction shows a figure against its maximum (an average out of 100); several shares, each as
// wide as its part of their sum, show a distribution (grades of a class).
class ShareBar : public QWidget {
    Q_OBJECT
public:
    struct Share {
        double value = 0;
        QColor color;
        bool operator==(const Share&) const = default;
    };

    explicit ShareBar(int barHeight = 8, QWidget* parent = nullptr);

    // One share filled to fraction of the track, held between 0 and 1.
    void setFraction(double fraction, const QColor& color);
    double fraction() const;
    // Shares of their sum, in order, filling the track; none (or a sum of 0) leaves the track empty.
    void setShares(QList<Share> shares);
    QList<Share> shares() const { return m_shares; }
    void setTrackColor(const QColor& color);

    // The pixel widths of shares of `whole` across width: rounded so that the widths add up to the share of
    // the whole they stand for (a full bar spans the width exactly).
    static QList<int> shareWidths(const QList<double>& values, double whole, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Share> m_shares;
    double m_whole = 1;  // what the track stands for: 1 for a fraction, the sum for shares
    QColor m_track;
    int m_height;
};

}  // namespace zorvi
