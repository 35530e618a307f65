// Figures of the outbox:
//  - how long queueing one write takes (each one a durable commit);
//  - how fast a full drain sends rows to a local server, next to the same number of plain POSTs.
//   bench_outbox [folder]   the database goes to a fresh folder inside `folder` (default: the current one)

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/api/api_client.h"
#include "core/db/app_database.h"
#include "core/db/database_error.h"
#include "core/sync/outbox_repository.h"
#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

namespace {

constexpr int kWrites = 1000;

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values.at(index);
}

Json attendancePayload() {
    Json payload = {{"class_id", 12}, {"date", "2026-03-02"}, {"records", Json::array()}};
    for (int s = 0; s < 30; ++s) {
        payload["records"].push_back({{"student_id", s}, {"status", "Present"}});
    }
    return payload;
}

struct Run {
    std::vector<double> millis;  // per operation, when measured one by one
    double seconds = 0;
    int count = 0;
    QString error;
};

// Each one awaited before the next. The coroutines catch: QCoro::waitFor never returns when the awaited
// task throws.
QCoro::Task<Run> enqueueLatencies(OutboxRepository* repo, int keys) {
    Run out;
    out.millis.reserve(kWrites);
    const Json payload = attendancePayload();
    QElapsedTimer timer;
    for (int i = 0; i < kWrites; ++i) {
        const QString key = u"attendance:"_s + QString::number(i % keys) + u":2026-03-02"_s;
        timer.start();
        try {
            auto queued = repo->enqueue(key, u"/attendance/mark"_s, true, key, payload, u"staff"_s);
            co_await queued;
        } catch (const DatabaseError& e) {
            out.error = e.message();
            co_return out;
        }
        out.millis.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    co_return out;
}

// What the sync engine does per row: pick, mark in flight, send, delete.
QCoro::Task<Run> drain(OutboxRepository* repo) {
    Run out;
    QElapsedTimer timer;
    timer.start();
    try {
        for (;;) {
            auto next = repo->nextPending(u"staff"_s);
            const std::optional<OutboxRow> row = co_await next;
            if (!row) {
                break;
            }
            auto inflight = repo->markInflight(row->id);
            co_await inflight;
            auto sent = repo->sendOne(*row);
            const SendOutcome outcome = co_await sent;
            if (outcome.verdict != SendVerdict::accepted) {
                out.error = u"not accepted: "_s + outcome.message.value_or(QString());
                co_return out;
            }
            auto synced = repo->markSynced(row->id);
            co_await synced;
            ++out.count;
        }
    } catch (const DatabaseError& e) {
        out.error = e.message();
    }
    out.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    co_return out;
}

QCoro::Task<Run> rawPosts(QUrl base) {
    Run out;
    QNetworkAccessManager manager;
    const QByteArray body = QByteArray::fromStdString(attendancePayload().dump());
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kWrites; ++i) {
        QNetworkRequest request(base.resolved(QUrl(u"/attendance/mark"_s)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply = manager.post(request, body);
        co_await reply;
        const bool ok = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        if (!ok) {
            out.error = reply->errorString();
            co_return out;
        }
        ++out.count;
    }
    out.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    co_return out;
}

QCoro::Task<bool> noSignOut() {
    co_return true;
}
QCoro::Task<std::optional<QString>> benchToken() {
    co_return std::optional<QString>(u"bench-token"_s);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString parent = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir(parent + u"/bench_outbox-XXXXXX"_s);
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a folder in %s\n", qPrintable(parent));
        return 1;
    }
    test::FakeBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "cannot start the local server\n");
        return 1;
    }
    backend.setFallback(test::FakeReply::ok());

    auto db = std::make_shared<AppDatabase>([path = dir.path()] { return path; });
    auto api = std::make_shared<ApiClient>(backend.baseUrl(), &noSignOut, &benchToken);
    OutboxRepository repo(db, api);
    std::printf("database in %s (synchronous=FULL)\n", qPrintable(dir.path()));

    const Run replacing = QCoro::waitFor(enqueueLatencies(&repo, 50));
    if (!replacing.error.isEmpty()) {
        std::fprintf(stderr, "enqueue failed: %s\n", qPrintable(replacing.error));
        return 1;
    }
    std::printf("enqueue, %d writes of ~1 KB, 50 keys (most replace a waiting row)\n", kWrites);
    std::printf("  p50 %.3f ms   p99 %.3f ms   max %.3f ms\n", percentile(replacing.millis, 0.50),
                percentile(replacing.millis, 0.99),
                *std::max_element(replacing.millis.begin(), replacing.millis.end()));

    const Run drained50 = QCoro::waitFor(drain(&repo));
    const Run distinct = QCoro::waitFor(enqueueLatencies(&repo, kWrites));
    if (!drained50.error.isEmpty() || !distinct.error.isEmpty()) {
        std::fprintf(stderr, "failed: %s%s\n", qPrintable(drained50.error), qPrintable(distinct.error));
        return 1;
    }
    std::printf("enqueue, %d writes of ~1 KB, all keys distinct\n", kWrites);
    std::printf("  p50 %.3f ms   p99 %.3f ms   max %.3f ms\n", percentile(distinct.millis, 0.50),
                percentile(distinct.millis, 0.99), *std::max_element(distinct.millis.begin(), distinct.millis.end()));

    const Run drained = QCoro::waitFor(drain(&repo));
    if (!drained.error.isEmpty() || drained.count != kWrites) {
        std::fprintf(stderr, "drain failed after %d rows: %s\n", drained.count, qPrintable(drained.error));
        return 1;
    }
    const Run raw = QCoro::waitFor(rawPosts(backend.baseUrl()));
    if (!raw.error.isEmpty()) {
        std::fprintf(stderr, "plain POSTs failed: %s\n", qPrintable(raw.error));
        return 1;
    }
    const double drainRate = drained.count / drained.seconds;
    const double rawRate = raw.count / raw.seconds;
    std::printf("drain of %d rows to a local server: %.0f rows/s (%.3f s)\n", drained.count, drainRate,
                drained.seconds);
    std::printf("%d plain sequential POSTs, one QNetworkAccessManager: %.0f requests/s (%.3f s)\n", raw.count, rawRate,
                raw.seconds);
    std::printf("drain / plain: %.2f\n", drainRate / rawRate);
    return 0;
}
