#pragma once

#include "core/ui/progress_indicator.h"

namespace zorvi {

// A thin horizontal progress bar: a sliding segment while the amount is unknown, a filled share otherwise.
class LinearProgress : public ProgressIndicator {
    Q_OBJECT
public:
    explicit LinearProgress(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zorvi
