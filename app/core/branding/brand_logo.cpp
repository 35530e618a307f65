#include "core/branding/brand_logo.h"

#include <QFileInfo>
#include <QGraphicsEffect>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <vector>

#include "core/branding/brand_texts.h"
#include "core/ui/icons.h"

using namespace Qt::StringLiterals;

// The resource lives in a static library: register it before the first use.
static void initBrandingResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(branding);
        return true;
    }();
    Q_UNUSED(done);
}

namespace zorvi {

namespace {

constexpr qreal kCornerShare = 0.24;
constexpr qreal kImageShare = 0.78;
constexpr qreal kIconShare = 0.8;
constexpr qreal kShadowBlurShare = 0.16;
constexpr qreal kShadowOffsetShare = 0.03;
constexpr int kShadowAlpha = 60;

// Three box blurs in a row come close to a gaussian blur; on an 8-bit alpha image.
void blurLine(uchar* data, qsizetype step, int n, int radius, std::vector<uchar>& line) {
    for (int i = 0; i < n; ++i)
        line[size_t(i)] = data[i * step];
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = 0; i < std::min(radius, n); ++i)
        sum += line[size_t(i)];
    for (int i = 0; i < n; ++i) {
        if (i + radius < n)
            sum += line[size_t(i + radius)];
        data[i * step] = uchar(sum / window);
        if (i - radius >= 0)
            sum -= line[size_t(i - radius)];
    }
}

void blur(QImage& alpha, int radius) {
    std::vector<uchar> line(size_t(std::max(alpha.width(), alpha.height())));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < alpha.height(); ++y)
            blurLine(alpha.scanLine(y), 1, alpha.width(), radius, line);
        for (int x = 0; x < alpha.width(); ++x)
            blurLine(alpha.bits() + x, alpha.bytesPerLine(), alpha.height(), radius, line);
    }
}

// The soft shadow under the logo's square, made once per pixel ratio and kept: a drop-shadow effect blurs the
// whole picture again on every repaint of the area around it. The logo is drawn from its kept picture too: asking
// the effect for the widget's picture would render the widget off screen on every repaint.
class LogoShadow final : public QGraphicsEffect {
public:
    explicit LogoShadow(BrandLogo* logo)
        : QGraphicsEffect(logo),
          m_logo(logo),
          m_blur(logo->logoSize() * kShadowBlurShare),
          m_offset(logo->logoSize() * kShadowOffsetShare) {}

    QRectF boundingRectFor(const QRectF& rect) const override {
        return rect.united(rect.translated(0, m_offset).adjusted(-m_blur, -m_blur, m_blur, m_blur));
    }

protected:
    void draw(QPainter* painter) override {
        // In device pixels, as the built-in drop shadow draws: the painter of a widget rendered into another
        // device (a grab, a picture of the page) is already moved to the widget's place.
        const QPoint at = sourceBoundingRect(Qt::DeviceCoordinates).toAlignedRect().topLeft();
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        if (m_shadow.isNull() || m_shadowRatio != dpr) {
            m_shadow = makeShadow(dpr);
            m_shadowRatio = dpr;
        }
        const QPixmap& logo = m_logo->picture(dpr);
        const QTransform transform = painter->worldTransform();
        painter->setWorldTransform(QTransform());
        const qreal pad = (m_shadow.width() - logo.width()) / 2.0;
        painter->drawPixmap(QPointF(at) + QPointF(-pad, m_offset * dpr - pad), m_shadow);
        painter->drawPixmap(at, logo);
        painter->setWorldTransform(transform);
    }

private:
    QPixmap makeShadow(qreal dpr) const {
        const int size = m_logo->logoSize();
        const int pad = qCeil(m_blur * dpr);
        const int side = qCeil(size * dpr) + 2 * pad;
        QImage alpha(side, side, QImage::Format_Alpha8);
        alpha.fill(0);
        {
            QPainter p(&alpha);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, kShadowAlpha));
            const qreal radius = kCornerShare * size * dpr;
            p.drawRoundedRect(QRectF(pad, pad, size * dpr, size * dpr), radius, radius);
        }
        blur(alpha, std::max(1, qRound(m_blur * dpr / 3)));
        return QPixmap::fromImage(alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    BrandLogo* m_logo;
    qreal m_blur;
    qreal m_offset;
    QPixmap m_shadow;  // in device pixels
    qreal m_shadowRatio = 0;
};

}  // namespace

QString BrandLogo::defaultImagePath() {
    return u":/assets/images/logo.png"_s;
}

BrandLogo::BrandLogo(int size, QWidget* parent) : BrandLogo(size, defaultImagePath(), parent) {}

BrandLogo::BrandLogo(int size, const QString& imagePath, QWidget* parent)
    : QWidget(parent), m_size(size), m_imagePath(imagePath) {
    initBrandingResources();
    // Only the header now; the image itself is read when the logo is first drawn, and not kept after.
    QImageReader reader;
    openImage(reader);
    m_showsImage = reader.canRead();
    setFixedSize(size, size);
    setAccessibleName(BrandTexts::logoLabel());
    setGraphicsEffect(new LogoShadow(this));
}

QSize BrandLogo::sizeHint() const {
    return QSize(m_size, m_size);
}

void BrandLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture(devicePixelRatioF()));
}

const QPixmap& BrandLogo::picture(qreal dpr) const {
    // Drawn once per pixel ratio and kept: the logo is drawn again on every repaint of the area around it (its
    // shadow reaches beyond it), and scaling the image down smoothly is the dear part of it.
    if (m_picture.isNull() || m_picture.devicePixelRatio() != dpr) {
        m_picture = QPixmap(QSize(m_size, m_size) * dpr);
        m_picture.setDevicePixelRatio(dpr);
        m_picture.fill(Qt::transparent);
        QPainter picture(&m_picture);
        drawLogo(picture);
    }
    return m_picture;
}

void BrandLogo::openImage(QImageReader& reader) const {
    // Read by the file's own format: left to detect it, the reader would load every image plug-in to ask it.
    reader.setFileName(m_imagePath);
    reader.setFormat(QFileInfo(m_imagePath).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
}

void BrandLogo::drawLogo(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_size, m_size);
    const qreal radius = kCornerShare * m_size;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, radius, radius);

    const qreal inner = kImageShare * m_size;
    QImageReader reader;
    openImage(reader);
    const QImage image = m_showsImage ? reader.read() : QImage();
    if (!image.isNull()) {
        const QSizeF fitted = QSizeF(image.size()).scaled(inner, inner, Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        p.drawImage(target, image, QRectF(image.rect()));
        return;
    }
    const int iconSize = qRound(kIconShare * inner);
    const QPixmap icon = Icons::pixmap(u"school"_s, kFallbackColor, iconSize, m_picture.devicePixelRatio());
    const QSizeF logical = QSizeF(icon.size()) / icon.devicePixelRatio();
    p.drawPixmap(QPointF(box.center().x() - logical.width() / 2, box.center().y() - logical.height() / 2), icon);
}

}  // namespace zorvi
