// Figures of the outbox: how long queueing one write takes (each one a durable commit).
//   bench_outbox [folder]   the database goes to a fresh folder inside `folder` (default: the current one)

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/db/app_database.h"
#include "core/db/database_error.h"
#include "core/sync/outbox_repository.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

namespace {

constexpr int kWrites = 1000;

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values.at(index);
}

struct Latencies {
    std::vector<double> millis;
    QString error;
};

// Catches here: QCoro::waitFor never returns when the awaited task throws.
QCoro::Task<Latencies> enqueueLatencies(OutboxRepository* repo) {
    Latencies out;
    std::vector<double>& millis = out.millis;
    millis.reserve(kWrites);
    QElapsedTimer timer;
    for (int i = 0; i < kWrites; ++i) {
        Json payload = {{"class_id", 12}, {"date", "2026-03-02"}, {"records", Json::array()}};
        for (int s = 0; s < 30; ++s) {
            payload["records"].push_back({{"student_id", s}, {"status", "Present"}});
        }
        const QString key = u"attendance:"_s + QString::number(i % 50) + u":2026-03-02"_s;
        timer.start();
        try {
            auto queued = repo->enqueue(key, u"/attendance/mark"_s, true, key, payload, u"staff"_s);
            co_await queued;
        } catch (const DatabaseError& e) {
            out.error = e.message();
            co_return out;
        }
        millis.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    co_return out;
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
    AppDatabase db([path = dir.path()] { return path; });
    OutboxRepository repo(db);

    const Latencies enqueued = QCoro::waitFor(enqueueLatencies(&repo));
    if (!enqueued.error.isEmpty()) {
        std::fprintf(stderr, "enqueue failed: %s\n", qPrintable(enqueued.error));
        return 1;
    }
    {
        const std::vector<double>& millis = enqueued.millis;
        std::printf("enqueue, %d writes of ~1 KB (50 keys, so most replace a waiting row), folder %s\n", kWrites,
                    qPrintable(dir.path()));
        std::printf("  p50 %.3f ms   p99 %.3f ms   max %.3f ms\n", percentile(millis, 0.50), percentile(millis, 0.99),
                    *std::max_element(millis.begin(), millis.end()));
    }
    return 0;
}
