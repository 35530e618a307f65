/*
 * Shows one picture through the states loading, shown and failed, and turns clicks and keys into a
 * retry or a zoom dialog. start() picks the way in: inline Base64 is decoded on the spot, while a
 * URL is looked up in the shared cache and, when missing there, loaded by it, the outcome coming
 * back through its finished signal. Both ways end in setStatus(), which keeps spinner, tooltip,
 * geometry and painting in step. The size methods and paintEvent() share shownSize(), so the room
 * asked for fits the picture drawn.
 */
#include "shells/shared/widgets/question_image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/ui/circular_progress.h"
#include "core/ui/icons.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/shared/widgets/image_zoom_dialog.h"
#include "shells/shared/widgets/network_image_cache.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// maxHeight is raised to at least 1, so scaling never aims at a zero or negative height. The
// spinner and the signal connection must exist before start() runs, since it uses the one and may
// depend on the other.
QuestionImage::QuestionImage(std::shared_ptr<NetworkImageCache> cache, QString source, std::optional<QString> url,
                             int maxHeight, QWidget* parent, Retry retry)
    : QWidget(parent),
      m_cache(std::move(cache)),
      m_source(std::move(source)),
      m_url(std::move(url)),
      m_maxHeight(std::max(1, maxHeight)),
      m_retry(retry) {
    setObjectName(u"questionImage"_s);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_spinner = new CircularProgress(22, 2, this);
    m_spinner->hide();
    if (m_cache) {
        connect(m_cache.get(), &NetworkImageCache::finished, this, [this](const QString& url, const QImage& image) {
            // A failed one still takes the image when a later load (the page's prefetch) brings it.
            const bool waiting = m_status == Status::Loading || (m_status == Status::Failed && !image.isNull());
            // The signal reports on whichever URL the shared cache has loaded, so results for
            // other images are dropped here, as are later ones for an image already shown.
            if (!waiting || !m_url || url != *m_url) {
                return;
            }
            m_image = image;
            setStatus(image.isNull() ? Status::Failed : Status::Shown);
        });
    }
    start();
}

void QuestionImage::start() {
    if (!m_url) {
        if (m_source.startsWith(u"data:"_s)) {
            // The payload is what follows the first comma; the header before it is not examined.
            // Without a comma the bytes are empty, no image comes of them and the state becomes
            // Failed. A single invalid character also fails the decoding instead of being skipped.
            const qsizetype comma = m_source.indexOf(u',');
            const QByteArray data = comma < 0 ? QByteArray() : m_source.mid(comma + 1).toLatin1();
            const auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
            if (decoded) {
                m_image.loadFromData(*decoded);
            }
        }
        setStatus(m_image.isNull() ? Status::Failed : Status::Shown);
        return;
    }
    if (m_cache) {
        if (const std::optional<QImage> cached = m_cache->cached(*m_url)) {
            m_image = *cached;
            setStatus(Status::Shown);
            return;
        }
    }
    // Set before load(): set after it, an outcome reported during the call would be overwritten
    // with Loading.
    setStatus(Status::Loading);
    if (m_cache) {
        m_cache->load(*m_url);
    } else {
        setStatus(Status::Failed);
    }
}

void QuestionImage::setStatus(Status status) {
    m_status = status;
    m_spinner->setVisible(status == Status::Loading);
    setToolTip(status == Status::Shown ? u"Open the image"_s : QString());
    updateGeometry();
    update();
    // A new state need not change the widget's size, so the spinner is centred by hand; the
    // handler ignores its event, which makes null acceptable here.
    resizeEvent(nullptr);
}

QString QuestionImage::placeholderText() const {
    if (m_status != Status::Failed) {
        return {};
    }
    return offersRetry() ? u"Image unavailable · tap to retry"_s : u"Image unavailable"_s;
}

void QuestionImage::activate() {
    if (offersRetry()) {
        // The old image is dropped and start() runs from the top, so a picture that has reached
        // the cache meanwhile is shown without a new load.
        ++m_retries;
        m_image = QImage();
        start();
        return;
    }
    auto* dialog = new ImageZoomDialog(this, m_status == Status::Shown ? m_image : QImage());
    showModal(dialog);  // nothing waits for it
}

// Fits the picture first to the maximum height, then to the width, and never enlarges it; a width
// of zero or less sets no limit. With a maximum height of 300 and a width of 320, a 1600x1200
// image becomes 400x300, then 320x240.
QSize QuestionImage::shownSize(int width) const {
    if (m_image.isNull()) {
        return {0, 0};
    }
    QSize size = m_image.size();
    if (size.height() > m_maxHeight) {
        size = size.scaled(QSize(size.width(), m_maxHeight), Qt::KeepAspectRatio);
    }
    if (width > 0 && size.width() > width) {
        size = size.scaled(QSize(width, size.height()), Qt::KeepAspectRatio);
    }
    // Scaling a very flat image can round its height to 0: 5000x2 at width 320 would vanish
    // without this.
    return size.expandedTo(QSize(1, 1));
}

QSize QuestionImage::sizeHint() const {
    if (m_status == Status::Shown) {
        return shownSize(-1);
    }
    return {240, kBoxHeight};
}

// A minimum width of 1 lets a layout squeeze the picture, and heightForWidth() then shrinks its
// height along with it.
QSize QuestionImage::minimumSizeHint() const {
    return {1, m_status == Status::Shown ? 1 : kBoxHeight};
}

int QuestionImage::heightForWidth(int width) const {
    return m_status == Status::Shown ? shownSize(width).height() : kBoxHeight;
}

void QuestionImage::resizeEvent(QResizeEvent*) {
    // Centred within the placeholder box at the top, even when the widget is given more height.
    m_spinner->move((width() - m_spinner->width()) / 2, (std::min(height(), kBoxHeight) - m_spinner->height()) / 2);
}

void QuestionImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_status == Status::Shown) {
        const QSize size = shownSize(width());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), m_image);
    } else if (m_status == Status::Failed) {
        const QRect box(0, 0, width(), kBoxHeight);
        painter.fillRect(box, PaletteColors::kShade);
        painter.setPen(PaletteColors::kInkPlaceholder);
        QFont font = Theme::body();
        font.setPixelSize(12);
        painter.setFont(font);
        const QString text = placeholderText();
        const int textWidth = painter.fontMetrics().horizontalAdvance(text);
        // Icon and text are centred as one group: 20 px of icon plus a 6 px gap make the 26. At
        // width 240 with text 114 px wide, the icon starts at 50 and the text at 76. When the room
        // is too narrow, the group starts at 0 so that its beginning stays visible.
        const int left = std::max(0, (width() - textWidth - 26) / 2);
        Icons::draw(painter, QRectF(left, (kBoxHeight - 20) / 2.0, 20, 20), u"broken_image"_s, 20);
        painter.drawText(QRect(left + 26, 0, width() - left - 26, kBoxHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    if (hasFocus()) {
        // The 2 px pen straddles its path, so the rectangle is inset by 1 to keep the whole focus
        // frame inside the widget.
        painter.setPen(QPen(Theme::colors().primary, 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void QuestionImage::mousePressEvent(QMouseEvent* event) {
    // Accepting the left press makes this widget receive the matching release; other buttons are
    // left to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void QuestionImage::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the widget cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        activate();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void QuestionImage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace zorvi
