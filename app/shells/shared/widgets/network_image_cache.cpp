/*
 * Downloads images over HTTP, decodes them and keeps them in memory up to a total size. load
 * starts a request and returns at once; done takes the reply, stores a decoded image and emits
 * finished, with a null image on failure. m_loading holds the running request of each URL, so
 * repeated calls share one download. The token is attached only for URLs of the API's own origin.
 */
#include "shells/shared/widgets/network_image_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/api/reply_watch.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Fills in the default port, so an https URL without a port equals one with port 443. Other
// schemes without a port give -1.
int portOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == u"https"_s ? 443 : (scheme == u"http"_s ? 80 : -1));
}

qint64 costOf(const QImage& image) {
    // A 32-bit image of 1000 x 1000 costs 3906. The minimum of 1 makes tiny images count too.
    return std::max<qint64>(1, image.sizeInBytes() / 1024);  // in KiB: QCache counts in int
}

}  // namespace

bool isSameOrigin(const QUrl& a, const QUrl& b) {
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) {
        return false;
    }
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

NetworkImageCache::NetworkImageCache(QUrl apiBase, QObject* parent)
    : QObject(parent), m_base(std::move(apiBase)), m_network(new QNetworkAccessManager(this)) {
    m_images.setMaxCost(int(kCacheBytes / 1024));
}

NetworkImageCache::~NetworkImageCache() {
    for (const Pending& pending : std::as_const(m_loading)) {
        // abort emits finished at once. Without the disconnect, done would run and change
        // m_loading during this loop.
        pending.reply->disconnect(this);
        pending.reply->abort();
    }
}

// Returns a copy, which stays valid when the cache later drops its own.
std::optional<QImage> NetworkImageCache::cached(const QString& url) const {
    if (const QImage* image = m_images.object(url)) {
        return *image;
    }
    return std::nullopt;
}

bool NetworkImageCache::mayCarryToken(const QUrl& url) const {
    return isSameOrigin(url, m_base);
}

void NetworkImageCache::load(const QString& url, const QString& token) {
    const QUrl address(url);
    const bool withToken = !token.isEmpty() && mayCarryToken(address);
    // No signal follows for an image already held, so callers read it through cached.
    if (m_images.contains(url)) {
        return;
    }
    if (const auto pending = m_loading.constFind(url); pending != m_loading.cend()) {
        // The running request will do for this caller too, unless it lacks a token that can now be
        // sent; then it is replaced.
        if (pending->withToken || !withToken) {
            return;
        }
        // Taken before the erase, which invalidates the iterator. The disconnect keeps the old
        // reply's end from removing the new entry or reporting a failure.
        QNetworkReply* tokenless = pending->reply;
        m_loading.erase(pending);
        tokenless->disconnect(this);
        tokenless->abort();
        tokenless->deleteLater();
    }
    if (!address.isValid() || (address.scheme() != u"http"_s && address.scheme() != u"https"_s)) {
        // Told on the next turn, like a network failure, so callers connect first.
        QMetaObject::invokeMethod(
            this, [this, url] { Q_EMIT finished(url, QImage()); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (withToken) {
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        // Stops a redirect from carrying the token to another origin.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    }
    QNetworkReply* reply = m_network->get(request);
    m_loading.insert(url, {reply, withToken});
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        // total is -1 while the length is unknown, so the received bytes are checked as well. The
        // abort ends in done, which reports a null image.
        if (received > kMaxImageBytes || total > kMaxImageBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { done(reply, url); });
}

void NetworkImageCache::done(QNetworkReply* reply, const QString& url) {
    // Removed before the signal, so that a slot may call load for the same URL again.
    m_loading.remove(url);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        const QByteArray bytes = reply->readAll();
        if (!endedShortOfItsLength(*reply, bytes.size())) {
            image.loadFromData(bytes);
        }
    }
    // Covers a failed request as well as bytes that do not decode. Failures are not stored, so a
    // later load tries again.
    if (image.isNull()) {
        Q_EMIT finished(url, QImage());
        return;
    }
    const int cost = int(costOf(image));
    // The cache owns the new image and may delete it at once if it costs more than the maximum;
    // the signal therefore sends the local copy.
    m_images.insert(url, new QImage(image), cost);
    Q_EMIT finished(url, image);
}

const Provider<std::shared_ptr<NetworkImageCache>> networkImageCacheProvider([](Ref& ref) {
    // The shared pointer owns the cache, so it gets no QObject parent, which would delete it a
    // second time.
    return std::make_shared<NetworkImageCache>(ref.watch(baseUrlProvider));
});

}  // namespace zorvi
