#pragma once

#include "core/ui/progress_indicator.h"

namespace zorvi {

// A round progress indicator: a spinning arc while the amount is unknown, a filled share of the ring
// otherwise.
class CircularProgress : public ProgressIndicator {
    Q_OBJECT
public:
    explicit CircularProgress(QWidget* parent = nullptr);
    // Diameter 40 and stroke 4 by default; small in-button spinners use 18 and 2.
    CircularProgress(int diameter, qreal strokeWidth, QWidget* parent = nullptr);

    void setDiameter(int diameter);
    int diameter() const { return m_diameter; }
    void setStrokeWidth(qreal width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter = 40;
    qreal m_strokeWidth = 4;
};

}  // namespace zorvi
