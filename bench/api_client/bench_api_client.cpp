// Requests per second and latency of ApiClient::get against the fake backend on loopback, next to the same
// number of plain QNetworkAccessManager GETs in the same run, so the client's own cost shows as a ratio.

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/api/api_client.h"
#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;

namespace {

QCoro::Task<std::optional<QString>> benchToken() {
    co_return std::optional<QString>(u"bench-token"_s);
}
QCoro::Task<bool> noSignOut() {
    co_return true;
}

struct Figures {
    std::vector<qint64> nanos;

    double percentileMs(double p) const {
        std::vector<qint64> sorted = nanos;
        std::sort(sorted.begin(), sorted.end());
        const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
        return static_cast<double>(sorted[index]) / 1e6;
    }
    double perSecond() const {
        qint64 total = 0;
        for (qint64 n : nanos) {
            total += n;
        }
        return total > 0 ? static_cast<double>(nanos.size()) * 1e9 / static_cast<double>(total) : 0.0;
    }
};

bool rawGet(QNetworkAccessManager& network, const QUrl& url) {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer bench-token");
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    const bool ok = reply->error() == QNetworkReply::NoError && !reply->readAll().isEmpty();
    reply->deleteLater();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 2000;

    FakeBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "Could not start the fake backend.\n");
        return 1;
    }
    backend.on("GET", u"/bench"_s, FakeReply::json(R"({"success":true,"data":{"id":1,"name":"Ada"}})"));

    ApiClient client(
        backend.baseUrl(), [] { return noSignOut(); }, [] { return benchToken(); });
    QNetworkAccessManager network;
    QUrl url = backend.baseUrl();
    url.setPath(u"/bench"_s);

    // Warm-up: connections opened, code paths paged in.
    for (int i = 0; i < 50; ++i) {
        QCoro::waitFor(client.get(u"/bench"_s));
        rawGet(network, url);
    }

    // Interleaved, so both see the same machine load.
    Figures api;
    Figures raw;
    int failures = 0;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        timer.start();
        failures += QCoro::waitFor(client.get(u"/bench"_s)).isSuccess() ? 0 : 1;
        api.nanos.push_back(timer.nsecsElapsed());
        timer.start();
        failures += rawGet(network, url) ? 0 : 1;
        raw.nanos.push_back(timer.nsecsElapsed());
    }
    backend.stop();

    std::printf("%d sequential GETs each on loopback (fake backend), %d failed\n", count, failures);
    std::printf("%-28s %12s %10s %10s\n", "", "requests/s", "p50 ms", "p99 ms");
    std::printf("%-28s %12.0f %10.3f %10.3f\n", "ApiClient::get", api.perSecond(), api.percentileMs(0.50),
                api.percentileMs(0.99));
    std::printf("%-28s %12.0f %10.3f %10.3f\n", "QNetworkAccessManager::get", raw.perSecond(), raw.percentileMs(0.50),
                raw.percentileMs(0.99));
    std::printf("%-28s %12.2f %10.2f %10.2f\n", "ratio (client / raw)", api.perSecond() / raw.perSecond(),
                api.percentileMs(0.50) / raw.percentileMs(0.50), api.percentileMs(0.99) / raw.percentileMs(0.99));
    return failures == 0 ? 0 : 1;
}
