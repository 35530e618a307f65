#include "core/branding/brand_logo.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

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

}  // namespace

QString BrandLogo::defaultImagePath() {
    return u":/assets/images/logo.png"_s;
}

BrandLogo::BrandLogo(int size, QWidget* parent) : BrandLogo(size, defaultImagePath(), parent) {}

BrandLogo::BrandLogo(int size, const QString& imagePath, QWidget* parent) : QWidget(parent), m_size(size) {
    initBrandingResources();
    m_image.load(imagePath);
    setFixedSize(size, size);
    setAccessibleName(BrandTexts::logoLabel());
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(size * 0.16);
    shadow->setOffset(0, size * 0.03);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
}

QSize BrandLogo::sizeHint() const {
    return QSize(m_size, m_size);
}

void BrandLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_size, m_size);
    const qreal radius = kCornerShare * m_size;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, radius, radius);

    const qreal inner = kImageShare * m_size;
    if (!m_image.isNull()) {
        const QSizeF fitted = QSizeF(m_image.size()).scaled(inner, inner, Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        p.drawPixmap(target, m_image, QRectF(m_image.rect()));
        return;
    }
    const int iconSize = qRound(kIconShare * inner);
    const qreal dpr = devicePixelRatioF();
    const QPixmap icon = Icons::pixmap(u"school"_s, kFallbackColor, iconSize, dpr);
    const QSizeF logical = QSizeF(icon.size()) / icon.devicePixelRatio();
    p.drawPixmap(QPointF(box.center().x() - logical.width() / 2, box.center().y() - logical.height() / 2), icon);
}

}  // namespace zorvi
