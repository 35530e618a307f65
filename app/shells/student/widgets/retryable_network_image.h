#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

#include "shells/shared/widgets/zoom_pan_image.h"

class QLabel;
class QStackedLayout;

namespace zorvi {

class NetworkImageCache;

// A page image from the network, shown in a zoom-and-pan view once it arrives. The request carries the token
// only where the cache allows it (the API's own origin). While it loads, a small spinner in a 60 px box;
// when it fails, a placeholder ("This page could not be loaded. Check your connection." and "Tap to retry")
// that a click, Enter or Space loads again. Light on a dark background, grey otherwise.
class RetryableNetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class Status { Loading, Shown, Failed };

    RetryableNetworkImage(std::shared_ptr<NetworkImageCache> cache, QString url, std::optional<QString> token,
                          bool onDark, ZoomPanImage::Limits limits, QWidget* parent = nullptr);

    Status status() const { return m_status; }
    QString url() const { return m_url; }
    int retryCount() const { return m_retries; }
    // "<url>#<retry count>": a retry is a new image.
    QString identity() const { return m_url + u'#' + QString::number(m_retries); }
    // The zoom view while the image is shown, else nullptr.
    ZoomPanImage* view() const { return m_view; }
    void setCornerRadius(int radius) { m_radius = radius; }
    void setWheelZooms(bool zooms) { m_wheelZooms = zooms; }

    // Loads the image again (what a click on the placeholder does).
    void retry();

Q_SIGNALS:
    // The shown image was clicked without dragging.
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void start();
    void showImage(const QImage& image);
    void setFailed();

    std::shared_ptr<NetworkImageCache> m_cache;
    QString m_url;
    std::optional<QString> m_token;
    bool m_onDark;
    ZoomPanImage::Limits m_limits;
    int m_radius = 0;
    bool m_wheelZooms = false;
    int m_retries = 0;
    Status m_status = Status::Loading;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_failed = nullptr;
    ZoomPanImage* m_view = nullptr;
};

}  // namespace zorvi
