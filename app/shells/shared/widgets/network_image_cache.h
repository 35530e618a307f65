#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

#include "core/auth/auth_providers.h"
#include "core/providers/provider_container.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace zorvi {

// Whether two addresses share scheme, host and port (a missing port counts as the scheme's default).
bool isSameOrigin(const QUrl& a, const QUrl& b);

// Images of questions and papers in memory, keyed by their URL text, so a prefetched image is drawn from
// here. A load with a token sends "Authorization: Bearer <token>" only to the API's own scheme, host and
// port, and then follows no redirect that leaves it; an image elsewhere is requested without it.
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    // Largest image reply accepted; a bigger one fails.
    static constexpr qint64 kMaxImageBytes = 25ll * 1024 * 1024;
    // Decoded images kept, in bytes; the least recently used go first.
    static constexpr qint64 kCacheBytes = 192ll * 1024 * 1024;
    static constexpr int kTransferTimeoutMs = 30'000;

    explicit NetworkImageCache(QUrl apiBase, QObject* parent = nullptr);
    ~NetworkImageCache() override;

    std::optional<QImage> cached(const QString& url) const;
    bool isLoading(const QString& url) const { return m_loading.contains(url); }
    // Whether a load of the URL may carry the token.
    bool mayCarryToken(const QUrl& url) const;

    // Starts loading unless the image is cached or already on its way; finished() tells the outcome (a null
    // image for a failure). A load with a token replaces one under way without it (the image may need it).
    void load(const QString& url, const QString& token = {});

Q_SIGNALS:
    void finished(const QString& url, const QImage& image);

private:
    struct Pending {
        QNetworkReply* reply = nullptr;
        bool withToken = false;
    };

    void done(QNetworkReply* reply, const QString& url);

    QUrl m_base;
    QNetworkAccessManager* m_network;
    mutable QCache<QString, QImage> m_images;
    QHash<QString, Pending> m_loading;
};

// The app's one image cache, on the API's address.
extern const Provider<std::shared_ptr<NetworkImageCache>> networkImageCacheProvider;

}  // namespace zorvi
