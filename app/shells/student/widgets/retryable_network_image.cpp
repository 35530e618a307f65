/*
 * Loads one image through a shared cache and switches a stacked layout between a spinner, a
 * failure placeholder and a zoom view. start() begins each attempt: it shows a cached image at
 * once, or asks the cache to load and waits for its finished signal. The result leads to
 * showImage() or setFailed(), and retry() counts up and starts over. m_status decides whether a
 * result is still wanted and whether clicks and keys mean a retry, so it changes along with the
 * visible page.
 */
#include "shells/student/widgets/retryable_network_image.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/ui/circular_progress.h"
#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/shared/widgets/network_image_cache.h"

namespace zorvi {

using namespace Qt::StringLiterals;

RetryableNetworkImage::RetryableNetworkImage(std::shared_ptr<NetworkImageCache> cache, QString url,
                                             std::optional<QString> token, bool onDark, ZoomPanImage::Limits limits,
                                             QWidget* parent)
    : QWidget(parent),
      m_cache(std::move(cache)),
      m_url(std::move(url)),
      m_token(std::move(token)),
      m_onDark(onDark),
      m_limits(limits) {
    setObjectName(u"retryableNetworkImage"_s);
    m_stack = new QStackedLayout(this);

    m_loading = new QWidget;
    auto* loading = new QVBoxLayout(m_loading);
    auto* box = new QWidget;
    box->setFixedSize(60, 60);
    auto* spinner = new CircularProgress(22, 2, box);
    spinner->setObjectName(u"pageSpinner"_s);
    // Centres the 22 px spinner in the 60 px box by hand, as the box has no layout: (60 - 22) / 2
    // = 19.
    spinner->move(19, 19);
    if (onDark) {
        spinner->setColor(Qt::white);
    }
    loading->addWidget(box, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    // The icons and both texts of the placeholder share this one colour, chosen for the background
    // when the widget is built.
    const QColor ink = onDark ? PaletteColors::kOnDarkSoft : PaletteColors::kInkMuted;
    m_failed = new QWidget;
    m_failed->setObjectName(u"pageFailed"_s);
    m_failed->setCursor(Qt::PointingHandCursor);
    auto* failed = new QVBoxLayout(m_failed);
    failed->setContentsMargins(24, 24, 24, 24);
    failed->setSpacing(8);
    failed->addStretch(1);
    failed->addWidget(new IconLabel(u"broken_image"_s, ink, 36), 0, Qt::AlignHCenter);
    QLabel* text = Theme::label(u"This page could not be loaded. Check your connection."_s, TextStyle::BodySmall, ink);
    text->setObjectName(u"pageFailedText"_s);
    text->setAlignment(Qt::AlignCenter);
    failed->addWidget(text);
    auto* again = new QHBoxLayout;
    again->setSpacing(4);
    again->addStretch(1);
    again->addWidget(new IconLabel(u"refresh"_s, ink, 16));
    QLabel* tap = Theme::label(u"Tap to retry"_s, TextStyle::LabelMedium, ink);
    tap->setObjectName(u"tapToRetry"_s);
    QFont font = tap->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    tap->setFont(font);
    again->addWidget(tap);
    again->addStretch(1);
    failed->addLayout(again);
    failed->addStretch(1);
    m_stack->addWidget(m_failed);

    if (m_cache) {
        // Connected before start(), so that a result announced during the first load call is not
        // missed. Using this widget as the context ends the connection when it is destroyed,
        // although the shared cache may live on.
        connect(m_cache.get(), &NetworkImageCache::finished, this, [this](const QString& url, const QImage& image) {
            // The cache serves other images too, so results for other addresses are skipped. A
            // result that arrives when this widget is no longer loading is skipped as well, which
            // keeps a repeated signal from building a second view.
            if (m_status != Status::Loading || url != m_url) {
                return;
            }
            // A null image is how the cache's signal reports a failed load.
            image.isNull() ? setFailed() : showImage(image);
        });
    }
    start();
}

void RetryableNetworkImage::start() {
    // Set before the cache is asked, because the finished handler drops results in any other
    // state.
    m_status = Status::Loading;
    setFocusPolicy(Qt::NoFocus);
    m_stack->setCurrentWidget(m_loading);
    // Without a cache there is nothing to load from, so each attempt, retries included, ends at
    // the placeholder.
    if (!m_cache) {
        setFailed();
        return;
    }
    // A cache hit skips the request, and the finished signal is not needed for it.
    if (const std::optional<QImage> cached = m_cache->cached(m_url)) {
        showImage(*cached);
        return;
    }
    // A missing token is passed on as an empty string.
    m_cache->load(m_url, m_token.value_or(QString()));
}

void RetryableNetworkImage::showImage(const QImage& image) {
    m_status = Status::Shown;
    setFocusPolicy(Qt::NoFocus);
    if (m_view) {
        // Loading again after an image was shown leaves the earlier view behind. It is deleted
        // from the event loop rather than at once, so an event it is still handling can finish.
        m_view->deleteLater();
    }
    m_view = new ZoomPanImage(image, m_limits);
    // The radius and wheel setting are kept in members because a view exists only once an image
    // has arrived; each new view gets them here.
    m_view->setCornerRadius(m_radius);
    m_view->setWheelZooms(m_wheelZooms);
    connect(m_view, &ZoomPanImage::tapped, this, &RetryableNetworkImage::tapped);
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_view);
}

void RetryableNetworkImage::setFailed() {
    m_status = Status::Failed;
    // Only the placeholder reacts to keys, so the widget takes keyboard focus just in this state;
    // start() and showImage() remove it again.
    setFocusPolicy(Qt::StrongFocus);
    m_stack->setCurrentWidget(m_failed);
}

void RetryableNetworkImage::retry() {
    // Raised before loading, so identity() already differs while the new attempt runs: a first
    // retry turns "<url>#0" into "<url>#1".
    ++m_retries;
    start();
}

void RetryableNetworkImage::mousePressEvent(QMouseEvent* event) {
    // Accepting the press brings the matching release here. In the other states it is ignored and
    // passes to the parent.
    event->setAccepted(m_status == Status::Failed && event->button() == Qt::LeftButton);
}

void RetryableNetworkImage::mouseReleaseEvent(QMouseEvent* event) {
    // The retry waits for a release inside the widget, so dragging off the placeholder cancels it.
    if (m_status == Status::Failed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        retry();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void RetryableNetworkImage::keyPressEvent(QKeyEvent* event) {
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (m_status == Status::Failed && press) {
        retry();
        return;
    }
    // Keys that do not start a retry go to the base class, so they can still reach the parent's
    // own key handling.
    QWidget::keyPressEvent(event);
}

}  // namespace zorvi
