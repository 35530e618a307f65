#include "fake_backend.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QUrlQuery>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>

namespace zorvi::test {

using namespace Qt::StringLiterals;

FakeReply FakeReply::json(int status, QByteArray body) {
    FakeReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

FakeReply FakeReply::bytes(QByteArray body, QByteArray contentType, int status) {
    FakeReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

QByteArray RecordedRequest::header(const QByteArray& name) const {
    const QByteArray lower = name.toLower();
    for (const auto& [key, value] : headers) {
        if (key == lower) {
            return value;
        }
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    const QByteArray lower = name.toLower();
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first == lower; });
}

const RecordedPart* RecordedRequest::part(const QByteArray& name) const {
    for (const auto& p : parts) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

namespace {

struct Route {
    QByteArray method;
    QString path;
    FakeBackend::Handler handler;

    bool matches(const QByteArray& m, const QByteArray& rawPath) const {
        if (m != method) {
            return false;
        }
        const QString p = QString::fromUtf8(rawPath);
        return path.endsWith(u'*') ? p.startsWith(QStringView(path).chopped(1)) : p == path;
    }
};

struct Certificate {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    QByteArray pem;

    ~Certificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    // A self-signed certificate for 127.0.0.1, valid for a day.
    bool generate() {
        key = EVP_EC_gen("prime256v1");
        cert = X509_new();
        if (!key || !cert) {
            return false;
        }
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        const std::pair<int, const char*> extensions[] = {
            {NID_basic_constraints, "critical,CA:TRUE"},
            {NID_subject_alt_name, "IP:127.0.0.1"},
        };
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            if (!ext) {
                return false;
            }
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        if (X509_sign(cert, key, EVP_sha256()) <= 0) {
            return false;
        }
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        char* data = nullptr;
        const long len = BIO_get_mem_data(bio, &data);
        pem = QByteArray(data, static_cast<qsizetype>(len));
        BIO_free(bio);
        return true;
    }
};

// Shuts the server side of connections on the backend's port down, so that the client sees them go
// away: the one carrying the given client port, or every one when clientPort is 0.
void dropConnections(quint16 serverPort, int clientPort) {
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t len = sizeof(local);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 || local.sin_family != AF_INET) {
            continue;
        }
        len = sizeof(peer);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) {
            continue;
        }
        if (ntohs(local.sin_port) != serverPort || (clientPort != 0 && ntohs(peer.sin_port) != clientPort)) {
            continue;
        }
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
        shutdown(fd, SHUT_RDWR);
        if (clientPort != 0) {
            return;
        }
    }
}

}  // namespace

struct FakeBackend::State {
    Scheme scheme;
    Certificate certificate;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    quint16 port = 0;

    mutable std::mutex mutex;
    std::condition_variable released;
    bool stopping = false;
    quint64 releases = 0;  // calls of releaseHeld
    int holding = 0;
    QList<Route> routes;  // newest first, so a later script overrides an earlier one
    FakeReply fallback = FakeReply::json(404, R"({"success":false,"message":"Not found"})");
    QList<RecordedRequest> recorded;

    void handle(const httplib::Request& req, httplib::Response& res);
    RecordedRequest record(const httplib::Request& req) const;
};

RecordedRequest FakeBackend::State::record(const httplib::Request& req) const {
    RecordedRequest r;
    r.method = QByteArray::fromStdString(req.method);
    const QByteArray target = QByteArray::fromStdString(req.target);
    const qsizetype q = target.indexOf('?');
    r.rawPath = q < 0 ? target : target.left(q);
    r.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
    r.path = QString::fromStdString(req.path);
    for (const auto& [name, value] : req.headers) {
        // httplib adds the peer's address as pseudo headers; they were not sent.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
            continue;
        }
        r.headers.append({QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value)});
    }
    if (req.is_multipart_form_data()) {
        for (const auto& [name, file] : req.files) {
            r.parts.append({QByteArray::fromStdString(file.name), QByteArray::fromStdString(file.filename),
                            QByteArray::fromStdString(file.content_type), QByteArray::fromStdString(file.content)});
        }
    } else {
        r.body = QByteArray::fromStdString(req.body);
    }
    return r;
}

void FakeBackend::State::handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest request = record(req);
    Handler handler;
    FakeReply reply;
    // A release counts for every request recorded before it, also one whose handler has not reached the hold yet:
    // a test that saw the request arrive may release it at once.
    quint64 generation = 0;
    {
        std::lock_guard lock(mutex);
        recorded.append(request);
        generation = releases;
        for (const Route& route : std::as_const(routes)) {
            if (route.matches(request.method, request.rawPath)) {
                handler = route.handler;
                break;
            }
        }
        if (!handler) {
            reply = fallback;
        }
    }
    if (handler) {
        reply = handler(request);
    }
    if (reply.delayMs != 0) {
        std::unique_lock lock(mutex);
        if (reply.delayMs == FakeReply::kNever) {
            released.wait(lock, [this] { return stopping; });
        } else {
            released.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopping; });
        }
    }
    if (reply.held) {
        std::unique_lock lock(mutex);
        ++holding;
        released.wait(lock, [this, generation] { return stopping || releases != generation; });
        --holding;
    }
    switch (reply.drop) {
        case FakeReply::Drop::BeforeReply:
            dropConnections(port, req.remote_port);
            res.status = 500;
            return;
        case FakeReply::Drop::MidBody: {
            res.status = reply.status;
            const std::string body = reply.body.toStdString();
            res.set_content_provider(body.size(), reply.contentType.toStdString(),
                                     [body](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write(body.data(), body.size() / 2);
                                         return false;  // abandons the connection
                                     });
            return;
        }
        case FakeReply::Drop::None:
            break;
    }
    res.status = reply.status;
    for (const auto& [name, value] : std::as_const(reply.headers)) {
        res.set_header(name.toStdString(), value.toStdString());
    }
    if (reply.body.isEmpty()) {
        res.set_content(std::string(), reply.contentType.toStdString());
        return;
    }
    // A reply of known length goes out as it is: given whole, the library Brotli-compresses every JSON reply the
    // client accepts it for, at its slowest setting, which over loopback takes minutes for a reply of 20 MB.
    auto body = std::make_shared<const std::string>(reply.body.toStdString());
    res.set_content_provider(body->size(), reply.contentType.toStdString(),
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body->data() + offset, length);
                             });
}

FakeBackend::FakeBackend(Scheme scheme) : m_state(std::make_unique<State>()) {
    m_state->scheme = scheme;
}

FakeBackend::~FakeBackend() {
    stop();
}

bool FakeBackend::start() {
    if (m_state->server) {
        return true;
    }
    // A client that goes away mid-reply must not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);
    if (m_state->scheme == Scheme::Https) {
        if (!m_state->certificate.generate()) {
            return false;
        }
        m_state->server = std::make_unique<httplib::SSLServer>(m_state->certificate.cert, m_state->certificate.key);
    } else {
        m_state->server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *m_state->server;
    if (!server.is_valid()) {
        m_state->server.reset();
        return false;
    }
    // Without these, every request on loopback waits for delayed ACKs and connections are recycled.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(30);
    server.set_payload_max_length(512ull * 1024 * 1024);
    // Each open connection keeps a worker for as long as it is kept alive, idle or not. The library's own pool
    // (8 here) is less than what one test may open: three network managers (the client, the images, the
    // documents) of up to six connections each. A connection beyond the pool would wait unread, unrecorded,
    // until an idle one timed out; on a loaded machine replies are slower, so more connections are open at once.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    const auto dispatch = [state = m_state.get()](const httplib::Request& req, httplib::Response& res) {
        state->handle(req, res);
    };
    server.Get(".*", dispatch);
    server.Post(".*", dispatch);
    server.Put(".*", dispatch);
    server.Patch(".*", dispatch);
    server.Delete(".*", dispatch);
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        m_state->server.reset();
        return false;
    }
    m_state->port = static_cast<quint16>(port);
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = false;
    }
    m_state->thread = std::thread([&server] { server.listen_after_bind(); });
    // A loaded machine may take a while to schedule the new thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return server.is_running();
}

void FakeBackend::stop() {
    if (!m_state->server) {
        return;
    }
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->released.notify_all();
    m_state->server->stop();
    // Idle keep-alive connections would hold the server's workers until their time-out.
    dropConnections(m_state->port, 0);
    if (m_state->thread.joinable()) {
        m_state->thread.join();
    }
    m_state->server.reset();
}

quint16 FakeBackend::port() const {
    return m_state->port;
}

QUrl FakeBackend::baseUrl() const {
    QUrl url;
    url.setScheme(m_state->scheme == Scheme::Https ? u"https"_s : u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(m_state->port);
    return url;
}

QByteArray FakeBackend::certificatePem() const {
    return m_state->certificate.pem;
}

void FakeBackend::on(const QByteArray& method, const QString& path, FakeReply reply) {
    on(method, path, [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void FakeBackend::on(const QByteArray& method, const QString& path, Handler handler) {
    std::lock_guard lock(m_state->mutex);
    m_state->routes.prepend({method, path, std::move(handler)});
}

void FakeBackend::onSequence(const QByteArray& method, const QString& path, QList<FakeReply> replies) {
    Q_ASSERT(!replies.isEmpty());
    auto queue = std::make_shared<QList<FakeReply>>(std::move(replies));
    // Called with the backend's lock released, possibly from several server threads at once.
    auto guard = std::make_shared<std::mutex>();
    on(method, path, [queue, guard](const RecordedRequest&) {
        std::lock_guard lock(*guard);
        return queue->size() > 1 ? queue->takeFirst() : queue->first();
    });
}

void FakeBackend::setFallback(FakeReply reply) {
    std::lock_guard lock(m_state->mutex);
    m_state->fallback = std::move(reply);
}

QList<RecordedRequest> FakeBackend::requests() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->recorded;
}

QList<RecordedRequest> FakeBackend::requests(const QByteArray& method, const QString& path) const {
    std::lock_guard lock(m_state->mutex);
    QList<RecordedRequest> out;
    const Route route{method, path, {}};
    for (const auto& r : std::as_const(m_state->recorded)) {
        if (route.matches(r.method, r.rawPath)) {
            out.append(r);
        }
    }
    return out;
}

void FakeBackend::releaseHeld() {
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->releases;
    }
    m_state->released.notify_all();
}

int FakeBackend::heldCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->holding;
}

int FakeBackend::requestCount() const {
    std::lock_guard lock(m_state->mutex);
    return static_cast<int>(m_state->recorded.size());
}

void FakeBackend::clearRequests() {
    std::lock_guard lock(m_state->mutex);
    m_state->recorded.clear();
}

}  // namespace zorvi::test
