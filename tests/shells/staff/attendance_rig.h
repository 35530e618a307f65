#pragma once

// The attendance tests' world: a staff session, the fake backend behind the real client, the real outbox in a
// temporary database with its sync engine, a test clock and test folders; helpers for the roster, the day's
// records and a mark endpoint that can be taken down and applies each idempotency key once.

#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <mutex>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/db/app_database.h"
#include "core/db/db_providers.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"

namespace zorvi::test {

inline Json rosterStudent(qint64 id, const std::string& name, const std::string& admission = "") {
    Json s{{"id", id}, {"name", name}, {"class_name", "JSS 1A"}};
    if (!admission.empty()) {
        s["admission_number"] = admission;
    }
    return s;
}

inline Json storedRecord(qint64 id, qint64 studentId, const std::string& name, const std::string& date,
                         const std::string& status, Json checkIn = nullptr, Json checkOut = nullptr,
                         const std::string& className = "JSS 1A") {
    return Json{{"id", id},
                {"student_id", studentId},
                {"student_name", name},
                {"class_name", className},
                {"attendance_date", date},
                {"status", status},
                {"check_in_time", std::move(checkIn)},
                {"check_out_time", std::move(checkOut)}};
}

// The mark endpoint: while down, every request is cut off before a reply (the client sees a transport
// failure); otherwise each idempotency key is applied once and every request answered as a success.
struct MarkServer {
    std::mutex mutex;
    bool down = false;
    int attempts = 0;
    QList<QByteArray> keys;
    QList<Json> applied;  // bodies, without "client_request_id"

    FakeBackend::Handler handler() {
        return [this](const RecordedRequest& request) {
            std::lock_guard lock(mutex);
            ++attempts;
            if (down) {
                FakeReply cut;
                cut.drop = FakeReply::Drop::BeforeReply;
                return cut;
            }
            const QByteArray key = request.header("idempotency-key");
            if (!keys.contains(key)) {
                keys.append(key);
                Json body = Json::parse(request.body.toStdString());
                body.erase("client_request_id");
                applied.append(std::move(body));
            }
            return FakeReply::ok();
        };
    }
    void setDown(bool value) {
        std::lock_guard lock(mutex);
        down = value;
    }
    int appliedCount() {
        std::lock_guard lock(mutex);
        return int(applied.size());
    }
    int attemptCount() {
        std::lock_guard lock(mutex);
        return attempts;
    }
    Json lastApplied() {
        std::lock_guard lock(mutex);
        return applied.isEmpty() ? Json() : applied.last();
    }
};

struct AttendanceRig {
    SessionHold hold;
    FakeBackend backend;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>([folder = dir.path()] { return folder; });
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(QDateTime(QDate(2025, 3, 4), QTime(8, 10, 30)));
    std::shared_ptr<FakeReachability> reachability = std::make_shared<FakeReachability>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::unique_ptr<ProviderContainer> container;
    MarkServer marks;
    std::weak_ptr<ApiClient> client;

    // A staffId of none is a session without a staff record.
    explicit AttendanceRig(std::optional<qint64> staffId = 12, QStringList permissions = {}, bool fullAccess = false,
                           std::vector<Override> extra = {}) {
        if (!backend.start()) {
            qFatal("the fake backend did not start");
        }
        api =
            std::make_shared<ApiClient>(backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{});
        client = api;
        std::vector<Override> overrides{
            sessionFromTest(&hold),
            appDatabaseProvider.overrideWithValue(db),
            apiClientProvider.overrideWithValue(api),
            reachabilityProvider.overrideWithValue(std::shared_ptr<Reachability>(reachability)),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
            foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders)),
            fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
        };
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        setTestSession(*container, makeSession(u"staff"_qs, std::move(permissions), fullAccess, staffId));
        QCoro::waitFor(container->readFuture(authSessionProvider));
        container->read(outboxOwnerProvider.controller())->set(u"user:"_qs + QString::number(staffId.value_or(0)));
        container->read(currentShellScopeProvider.controller())->set(u"staff"_qs);
        backend.on("POST", u"/attendance/mark"_qs, marks.handler());
    }

    // A flush still running keeps the client; it must close its connections before the server stops. The
    // server stops before `marks`, which serves it, is gone.
    ~AttendanceRig() {
        hold.open();
        container.reset();
        api.reset();
        static_cast<void>(QTest::qWaitFor([this] { return client.expired(); }, 10000));
        backend.stop();
    }

    void serveRoster(const Json& students, const QString& className = u"JSS 1A"_qs) {
        Q_UNUSED(className);
        backend.on("GET", u"/attendance/students"_qs,
                   FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"students", students}}.dump())));
    }
    void serveRecords(const Json& records) {
        backend.on("GET", u"/attendance/all"_qs,
                   FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"records", records}}.dump())));
    }
    void serveClasses(const Json& classes) {
        backend.on("GET", u"/attendance/classes"_qs,
                   FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"classes", classes}}.dump())));
    }

    std::shared_ptr<OutboxRepository> outbox() { return container->read(outboxRepositoryProvider); }
    int pendingRows() { return QCoro::waitFor(outbox()->pendingCount(u"staff"_qs, owner())); }
    QString owner() { return container->read(outboxOwnerProvider); }
    void flush() { QCoro::waitFor(container->read(syncEngineProvider)->flushCurrentShell()); }
};

}  // namespace zorvi::test
