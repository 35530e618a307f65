#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

namespace zorvi {

class CircularProgress;
class NetworkImageCache;

// One image of a question: from the cache or the network (requested without extra headers), or from inline
// "data:" Base64. Left-aligned, at most maxHeight tall and never wider than the room it gets. While it loads,
// an 80 px box with a small spinner; when it cannot be shown, an 80 px placeholder ("Image unavailable", with
// "· tap to retry" for a network image when retries are offered, which a click then loads again). Any other
// click, or Enter and Space, opens the image in a pan-and-zoom dialog.
class QuestionImage : public QWidget {
    Q_OBJECT
public:
    enum class Status { Loading, Shown, Failed };
    enum class Retry : bool { NotOffered, Offered };
    static constexpr int kBoxHeight = 80;

    QuestionImage(std::shared_ptr<NetworkImageCache> cache, QString source, std::optional<QString> url, int maxHeight,
                  QWidget* parent = nullptr, Retry retry = Retry::Offered);

    Status status() const { return m_status; }
    bool offersRetry() const { return m_retry == Retry::Offered && m_status == Status::Failed && m_url.has_value(); }
    // "Image unavailable · tap to retry" or "Image unavailable"; empty unless failed.
    QString placeholderText() const;
    const QImage& image() const { return m_image; }
    std::optional<QString> url() const { return m_url; }
    int retryCount() const { return m_retries; }

    // What a click does: retry a failed network image, otherwise open the zoom dialog.
    void activate();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void start();
    void setStatus(Status status);
    QSize shownSize(int width) const;

    std::shared_ptr<NetworkImageCache> m_cache;
    QString m_source;
    std::optional<QString> m_url;
    int m_maxHeight;
    Retry m_retry;
    int m_retries = 0;
    Status m_status = Status::Loading;
    QImage m_image;
    CircularProgress* m_spinner = nullptr;
};

}  // namespace zorvi
