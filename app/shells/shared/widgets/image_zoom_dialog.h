#pragma once

#include <QImage>

#include "core/ui/modal_overlay.h"

class QGraphicsView;

namespace zorvi {

class IconButton;

// An image over the whole window (12 px from its edges), centred in a pan-and-zoom area: the wheel or
// "+" and "-" zoom from 0.8 to 5 times the fitted size, dragging pans. A close button sits at the top
// right. A null image shows "Image unavailable" instead.
class ImageZoomDialog : public ModalOverlay {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.8;
    static constexpr double kMaxZoom = 5.0;

    ImageZoomDialog(QWidget* parent, const QImage& image);

    // The zoom relative to the fitted size.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    IconButton* closeButton() const { return m_close; }

protected:
    QRect panelGeometry(const QRect& area) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyZoom();
    void placeClose();

    QGraphicsView* m_view = nullptr;
    IconButton* m_close = nullptr;
    QSize m_imageSize;
    double m_zoom = 1.0;
};

}  // namespace zorvi
