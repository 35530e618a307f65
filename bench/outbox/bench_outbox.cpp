// Figures of the outbox:
//  - how long queueing one write takes (each one a durable commit);
//  - how fast the sync engine drains 1,000 rows to a local server, next to the same number of plain
//    sequential POSTs with the same headers through the same QNetworkAccessManager (the client's own),
//    sent right before and right after the drain.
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
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/api/api_client.h"
#include "core/db/app_database.h"
#include "core/db/database_error.h"
#include "core/platform/system_clock.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

namespace {

constexpr int kWrites = 1000;
constexpr int kRepeats = 5;
const QString kOwner = u"user:1"_s;
const QString kToken = u"bench-token"_s;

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
QCoro::Task<Run> enqueueLatencies(OutboxRepository* repo, int keys, int offset) {
    Run out;
    out.millis.reserve(kWrites);
    const Json payload = attendancePayload();
    QElapsedTimer timer;
    for (int i = 0; i < kWrites; ++i) {
        const QString key = u"attendance:"_s + QString::number(offset + i % keys) + u":2026-03-02"_s;
        timer.start();
        try {
            auto queued = repo->enqueue(key, u"/attendance/mark"_s, true, key, payload, u"staff"_s, kOwner);
            co_await queued;
        } catch (const DatabaseError& e) {
            out.error = e.message();
            co_return out;
        }
        out.millis.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    co_return out;
}

// One flush of the engine over the queued rows.
QCoro::Task<Run> drain(SyncEngine* engine, OutboxRepository* repo) {
    Run out;
    try {
        auto before = repo->pendingCount(u"staff"_s, kOwner);
        const int queued = co_await before;
        QElapsedTimer timer;
        timer.start();
        auto flushed = engine->flushCurrentShell();
        co_await flushed;
        out.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        auto after = repo->pendingCount(u"staff"_s, kOwner);
        out.count = queued - co_await after;
        if (out.count != queued) {
            auto next = repo->nextPending(u"staff"_s, kOwner);
            const std::optional<OutboxRow> left = co_await next;
            out.error = u"a row was not delivered: "_s + (left ? left->toString() : u"none"_s);
        }
    } catch (const DatabaseError& e) {
        out.error = e.message();
    }
    co_return out;
}

// What the engine sends for a row, as plain requests: the same body, the bearer token, a fresh
// idempotency key and the client's other headers.
QCoro::Task<Run> rawPosts(QNetworkAccessManager* manager, QUrl base) {
    Run out;
    Json body = attendancePayload();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kWrites; ++i) {
        const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        body["client_request_id"] = key.toStdString();
        QNetworkRequest request(base.resolved(QUrl(u"/attendance/mark"_s)));
        request.setRawHeader("Idempotency-Key", key.toUtf8());
        request.setRawHeader("Authorization", "Bearer " + kToken.toUtf8());
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Content-Type", "application/json");
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        QNetworkReply* reply = manager->post(request, QByteArray::fromStdString(body.dump()));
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
    co_return std::optional<QString>(kToken);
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
    auto* manager = api->findChild<QNetworkAccessManager*>();
    auto clock = std::make_shared<SystemClock>();
    auto repo = std::make_shared<OutboxRepository>(db, api, clock);
    SyncEngine engine(repo, std::make_shared<test::FakeReachability>(), clock);
    engine.setOwner(kOwner);
    engine.setShellScope(u"staff"_s);  // drains the empty outbox once; later flushes are the ones timed
    engine.pauseTimer();               // no flush of its own in the middle of a timed one
    std::printf("database in %s (synchronous=FULL)\n", qPrintable(dir.path()));

    const Run replacing = QCoro::waitFor(enqueueLatencies(repo.get(), 50, 0));
    if (!replacing.error.isEmpty()) {
        std::fprintf(stderr, "enqueue failed: %s\n", qPrintable(replacing.error));
        return 1;
    }
    std::printf("enqueue, %d writes of ~1 KB, 50 keys (most replace a waiting row)\n", kWrites);
    std::printf("  p50 %.3f ms   p99 %.3f ms   max %.3f ms\n", percentile(replacing.millis, 0.50),
                percentile(replacing.millis, 0.99),
                *std::max_element(replacing.millis.begin(), replacing.millis.end()));
    const Run warmUp = QCoro::waitFor(drain(&engine, repo.get()));
    if (!warmUp.error.isEmpty()) {
        std::fprintf(stderr, "drain failed: %s\n", qPrintable(warmUp.error));
        return 1;
    }

    std::vector<double> ratios;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        const Run distinct = QCoro::waitFor(enqueueLatencies(repo.get(), kWrites, kWrites * (repeat + 1)));
        if (!distinct.error.isEmpty()) {
            std::fprintf(stderr, "enqueue failed: %s\n", qPrintable(distinct.error));
            return 1;
        }
        if (repeat == 0) {
            std::printf("enqueue, %d writes of ~1 KB, all keys distinct\n", kWrites);
            std::printf("  p50 %.3f ms   p99 %.3f ms   max %.3f ms\n", percentile(distinct.millis, 0.50),
                        percentile(distinct.millis, 0.99),
                        *std::max_element(distinct.millis.begin(), distinct.millis.end()));
        }
        // Plain POSTs right before and right after the drain: on a shared machine the load drifts, and the
        // drain is compared with the mean of the two.
        const Run before = QCoro::waitFor(rawPosts(manager, backend.baseUrl()));
        const Run drained = QCoro::waitFor(drain(&engine, repo.get()));
        const Run after = QCoro::waitFor(rawPosts(manager, backend.baseUrl()));
        if (!before.error.isEmpty() || !after.error.isEmpty() || !drained.error.isEmpty() || drained.count != kWrites) {
            std::fprintf(stderr, "failed after %d rows: %s%s%s\n", drained.count, qPrintable(before.error),
                         qPrintable(drained.error), qPrintable(after.error));
            return 1;
        }
        const double drainRate = drained.count / drained.seconds;
        const double rawRate = (before.count / before.seconds + after.count / after.seconds) / 2;
        ratios.push_back(drainRate / rawRate);
        std::printf(
            "run %d: drain of %d rows through the sync engine %.0f rows/s (%.3f s); %d plain POSTs before and "
            "after %.0f requests/s (%.3f s, %.3f s); drain / plain %.2f\n",
            repeat + 1, drained.count, drainRate, drained.seconds, kWrites, rawRate, before.seconds, after.seconds,
            ratios.back());
    }
    std::printf("drain / plain (median of %d runs): %.2f\n", kRepeats, percentile(ratios, 0.5));
    return 0;
}
