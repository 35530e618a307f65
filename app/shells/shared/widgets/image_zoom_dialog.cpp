/*
 * Shows one image in a graphics view inside a modal panel and scales it by a zoom factor. Wheel
 * and keys both go through setZoom, which clamps the factor; applyZoom then turns it into a view
 * transform. A resize keeps the factor and computes the scale anew for the new room.
 */
#include "shells/shared/widgets/image_zoom_dialog.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "core/ui/icon_button.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ImageZoomDialog::ImageZoomDialog(QWidget* parent, const QImage& image) : ModalOverlay(parent) {
    setObjectName(u"imageZoomDialog"_s);
    auto* layout = new QVBoxLayout(panel());
    layout->setContentsMargins(0, 0, 0, 0);
    // Without an image m_view stays null and m_imageSize empty, which the other methods check for.
    // The close button is made in both cases.
    if (image.isNull()) {
        auto* text = Theme::label(u"Image unavailable"_s, TextStyle::BodyMedium, PaletteColors::kInkPlaceholder);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
    } else {
        m_imageSize = image.size();
        auto* scene = new QGraphicsScene(this);
        scene->addPixmap(QPixmap::fromImage(image))->setTransformationMode(Qt::SmoothTransformation);
        m_view = new QGraphicsView(scene);
        m_view->setObjectName(u"zoomView"_s);
        m_view->setFrameShape(QFrame::NoFrame);
        m_view->setDragMode(QGraphicsView::ScrollHandDrag);
        m_view->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        m_view->setAlignment(Qt::AlignCenter);
        // Wheel events reach the viewport first, so the filter must sit there to zoom before the
        // view scrolls.
        m_view->viewport()->installEventFilter(this);
        layout->addWidget(m_view);
    }
    m_close = new IconButton(u"close"_s, u"Close"_s, panel());
    m_close->setObjectName(u"zoomCloseButton"_s);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    setPanelShape(Theme::colors().surface, Theme::kCornerMedium, Theme::kCornerMedium);
    panel()->installEventFilter(this);
}

// Keeps the button 4 px from the panel's top right corner: a panel of 776 and a button of 40 give
// x = 732. The raise keeps it above the view.
void ImageZoomDialog::placeClose() {
    m_close->move(panel()->width() - 4 - m_close->width(), 4);
    m_close->raise();
}

QRect ImageZoomDialog::panelGeometry(const QRect& area) const {
    return area.adjusted(12, 12, -12, -12);
}

// Nine steps up from 1.0 would give about 5.16 and stop at 5.0; two steps down would give 0.69 and
// stop at 0.8.
void ImageZoomDialog::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    applyZoom();
}

void ImageZoomDialog::applyZoom() {
    if (!m_view || m_imageSize.isEmpty()) {
        return;
    }
    const QSize room = m_view->viewport()->size();
    // The 1.0 keeps a small image from being enlarged at zoom 1. An image of 2000 x 1000 in a room
    // of 1000 x 800 fits at 0.5, so zoom 2 shows it at full size.
    const double fit =
        std::min({1.0, double(room.width()) / m_imageSize.width(), double(room.height()) / m_imageSize.height()});
    // The lower bound keeps the transform invertible while the viewport has no size yet.
    // setTransform replaces the old scale, so zooms do not pile up.
    const double scale = std::max(0.01, fit * m_zoom);
    m_view->setTransform(QTransform::fromScale(scale, scale));
}

bool ImageZoomDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel() && event->type() == QEvent::Resize) {
        placeClose();
        applyZoom();
    }
    if (m_view && watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // One wheel notch is 120 units: 240 gives two steps and a factor of 1.44.
        const int steps = wheel->angleDelta().y() / 120;
        if (steps != 0) {
            setZoom(m_zoom * std::pow(1.2, steps));
        }
        // Consumed, so that the view does not scroll as well.
        return true;
    }
    return ModalOverlay::eventFilter(watched, event);
}

void ImageZoomDialog::resizeEvent(QResizeEvent* event) {
    ModalOverlay::resizeEvent(event);
    placeClose();
    applyZoom();
}

void ImageZoomDialog::keyPressEvent(QKeyEvent* event) {
    // "+" shares its key with "=" on many keyboards, so it also works without Shift.
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
        setZoom(m_zoom * 1.2);
    } else if (event->key() == Qt::Key_Minus) {
        setZoom(m_zoom / 1.2);
    } else {
        ModalOverlay::keyPressEvent(event);
    }
}

}  // namespace zorvi
