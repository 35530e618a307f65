// Direct writes of every layer, over the fake backend through the real client: a write whose reply never came, or
// that the server or a gateway failed (500, 502, 504), tells the person the change may have been made and asks for
// a fresh read of what it changes; a refusal with a reply, a 503 (not served), a request that never left, a read
// and a sign-in stay as the client reported them.

#include <QCoroTask>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/api_client.h"
#include "core/api/api_error.h"
#include "core/api/api_result.h"
#include "core/auth/auth_repository.h"
#include "core/auth/auth_result.h"
#include "core/auth/token_store.h"
#include "shells/staff/data/academic/academic_api.h"
#include "shells/staff/data/admin/permission_repository.h"
#include "shells/staff/data/records/school_records_api.h"
#include "shells/staff/data/settings/school_settings_api.h"
#include "shells/staff/data/staff_repository.h"
#include "shells/staff/data/text_result.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// How the exchange of one request ends.
enum class WriteEnding {
    ReplyCut,        // the request went out, the connection closed before any reply
    Refused,         // a 400 with the server's reason
    NeverSent,       // nobody listens: the request never left
    ServerFailed,    // a 500 with the server's reason
    BadGateway,      // a gateway's 502 page
    GatewayTimeout,  // a gateway's 504 page
    NotServed,       // a 503 with the server's reason: nothing was done
};

// What a caller is given, whatever the layer's result type.
struct WriteOutcome {
    bool failed = false;
    QString text;
    bool mayHaveChanged = false;  // what the write changes must be read again (a password change does not say)
    std::optional<int> status;    // the rejection's status, where the layer gives the client's error
};

template <typename T>
WriteOutcome writeOutcomeOf(const ApiResult<T>& result) {
    const ApiError* error = result.errorIf();
    return {error != nullptr, error ? error->message() : QString(), mayHaveChanged(result),
            error ? error->statusCode() : std::nullopt};
}

template <typename T>
WriteOutcome writeOutcomeOf(const TextResult<T>& result) {
    return {!result.isOk(), result.isOk() ? QString() : result.errorText(), result.mayHaveChanged(), std::nullopt};
}

WriteOutcome writeOutcomeOf(const AuthResult& result) {
    return {!result.ok, result.message, false, std::nullopt};
}

// One operation: the request it sends and how it is run against a client.
struct WriteOperation {
    QByteArray method;
    QString path;
    std::function<WriteOutcome(std::shared_ptr<ApiClient>)> run;
};

QByteArray writeRefusal() {
    return R"({"success":false,"status":"error","message":"Not allowed here","error":"Not allowed here"})";
}

// The server's reply for an ending that has one.
FakeReply writeReply(WriteEnding ending) {
    switch (ending) {
        case WriteEnding::ReplyCut: {
            FakeReply cut = FakeReply::ok();
            cut.drop = FakeReply::Drop::BeforeReply;
            return cut;
        }
        case WriteEnding::ServerFailed:
            return FakeReply::json(500, R"({"success":false,"status":"error","message":"Database is busy"})");
        case WriteEnding::BadGateway:
            return FakeReply::bytes("<html>Bad Gateway</html>", "text/html", 502);
        case WriteEnding::GatewayTimeout:
            return FakeReply::bytes("<html>Gateway Timeout</html>", "text/html", 504);
        case WriteEnding::NotServed:
            return FakeReply::json(503, R"({"success":false,"status":"error","message":"Nothing was changed."})");
        case WriteEnding::Refused:
        case WriteEnding::NeverSent:
            break;
    }
    return FakeReply::json(400, writeRefusal());
}

std::optional<int> statusOf(WriteEnding ending) {
    switch (ending) {
        case WriteEnding::Refused:
            return 400;
        case WriteEnding::ServerFailed:
            return 500;
        case WriteEnding::BadGateway:
            return 502;
        case WriteEnding::GatewayTimeout:
            return 504;
        case WriteEnding::NotServed:
            return 503;
        case WriteEnding::ReplyCut:
        case WriteEnding::NeverSent:
            break;
    }
    return std::nullopt;
}

WriteOperation writeOperationNamed(const QString& name) {
    const auto clock = std::make_shared<TestClock>();
    const auto folders = std::make_shared<TestFolders>();
    if (name == u"grant") {
        return {"POST", u"/admin/permissions/grant"_s, [](std::shared_ptr<ApiClient> api) {
                    return writeOutcomeOf(QCoro::waitFor(PermissionRepository(api).grant(4, {u"fees.manage"_s})));
                }};
    }
    if (name == u"student create") {
        return {"POST", u"/admin/students/create"_s, [clock, folders](std::shared_ptr<ApiClient> api) {
                    const SchoolRecordsApi records(api, clock, folders);
                    return writeOutcomeOf(QCoro::waitFor(records.createStudent(Json{{"name", "Tomi"}})));
                }};
    }
    if (name == u"fee create") {
        return {"POST", u"/admin/fee/create"_s, [](std::shared_ptr<ApiClient> api) {
                    const StaffRepository fees(api);
                    return writeOutcomeOf(QCoro::waitFor(
                        fees.createFee({12, u"First Term"_s, u"2024/2025"_s, 50000, 20000, u"2024-10-03"_s,
                                        u"09:05:00"_s, u"Partially Paid"_s, u"Cash"_s, u"School fees"_s})));
                }};
    }
    if (name == u"fee list") {
        return {"GET", u"/admin/fee/"_s, [](std::shared_ptr<ApiClient> api) {
                    return writeOutcomeOf(QCoro::waitFor(StaffRepository(api).listFees({})));
                }};
    }
    if (name == u"student list") {
        return {"GET", u"/admin/students/"_s, [clock, folders](std::shared_ptr<ApiClient> api) {
                    const SchoolRecordsApi records(api, clock, folders);
                    return writeOutcomeOf(QCoro::waitFor(records.students()));
                }};
    }
    if (name == u"class teacher") {
        return {"POST", u"/admin/class-teachers/"_s, [](std::shared_ptr<ApiClient> api) {
                    return writeOutcomeOf(QCoro::waitFor(AcademicApi(api).assignClassTeacher(u"JS1"_s, 7)));
                }};
    }
    if (name == u"settings") {
        return {"POST", u"/admin/settings/update"_s, [clock](std::shared_ptr<ApiClient> api) {
                    const SchoolSettingsApi settings(api, clock);
                    return writeOutcomeOf(QCoro::waitFor(settings.updateSettings(Json{{"school_name", "Zorvi"}})));
                }};
    }
    if (name == u"password") {
        return {"POST", u"/app/change-password"_s, [](std::shared_ptr<ApiClient> api) {
                    MemorySecureStorage storage;
                    const auto repository =
                        std::make_shared<AuthRepository>(api, std::make_shared<TokenStore>(storage));
                    return writeOutcomeOf(QCoro::waitFor(repository->changePassword(u"old-one"_s, u"new-one1"_s)));
                }};
    }
    // Signing in changes nothing the person could make twice.
    return {"POST", u"/app-login"_s, [](std::shared_ptr<ApiClient> api) {
                MemorySecureStorage storage;
                const auto repository = std::make_shared<AuthRepository>(api, std::make_shared<TokenStore>(storage));
                return writeOutcomeOf(QCoro::waitFor(repository->login(u"0803"_s, u"secret"_s)));
            }};
}

}  // namespace

Q_DECLARE_METATYPE(WriteEnding)

class TstDirectWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void lostReplyOfAWriteSaysSo_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<WriteEnding>("ending");
        QTest::addColumn<bool>("warned");          // the failure ends with the warning
        QTest::addColumn<bool>("mayHaveChanged");  // what it changes is to be read again
        QTest::addColumn<QString>("words");        // the server's or client's own words the text holds
        const QString busy = u"Database is busy."_s;
        const QString unavailable = u"The server is temporarily unavailable."_s;
        for (const QString& write :
             {u"grant"_s, u"student create"_s, u"class teacher"_s, u"settings"_s, u"password"_s, u"fee create"_s}) {
            // A password change is told, but reads nothing again.
            const bool reads = write != u"password";
            QTest::addRow("%s, reply cut", qPrintable(write))
                << write << WriteEnding::ReplyCut << true << reads << QString();
            QTest::addRow("%s, refused", qPrintable(write))
                << write << WriteEnding::Refused << false << false << u"Not allowed here"_s;
            QTest::addRow("%s, never sent", qPrintable(write))
                << write << WriteEnding::NeverSent << false << false << QString();
            QTest::addRow("%s, 500", qPrintable(write)) << write << WriteEnding::ServerFailed << true << reads << busy;
            QTest::addRow("%s, 502", qPrintable(write))
                << write << WriteEnding::BadGateway << true << reads << unavailable;
            QTest::addRow("%s, 504", qPrintable(write))
                << write << WriteEnding::GatewayTimeout << true << reads << unavailable;
            QTest::addRow("%s, 503", qPrintable(write))
                << write << WriteEnding::NotServed << false << false << u"Nothing was changed."_s;
        }
        for (const QString& read : {u"student list"_s, u"fee list"_s}) {
            QTest::addRow("%s, reply cut", qPrintable(read))
                << read << WriteEnding::ReplyCut << false << false << QString();
            QTest::addRow("%s, 500", qPrintable(read))
                << read << WriteEnding::ServerFailed << false << false << u"Database is busy"_s;
            QTest::addRow("%s, 502", qPrintable(read))
                << read << WriteEnding::BadGateway << false << false << unavailable;
        }
        QTest::newRow("sign-in, reply cut") << u"sign-in"_s << WriteEnding::ReplyCut << false << false << QString();
        QTest::newRow("sign-in, 502") << u"sign-in"_s << WriteEnding::BadGateway << false << false << QString();
    }
    void lostReplyOfAWriteSaysSo() {
        QFETCH(QString, operation);
        QFETCH(WriteEnding, ending);
        QFETCH(bool, warned);
        QFETCH(bool, mayHaveChanged);
        QFETCH(QString, words);
        const WriteOperation op = writeOperationNamed(operation);
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.on(op.method, op.path, writeReply(ending));
        const QUrl address = backend.baseUrl();
        if (ending == WriteEnding::NeverSent) {
            backend.stop();
        }
        const auto api =
            std::make_shared<ApiClient>(address, ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{});

        const WriteOutcome outcome = op.run(api);

        QVERIFY(outcome.failed);
        const QString warning = kWriteMayHaveBeenMade.toString();
        QVERIFY2(outcome.text.endsWith(warning) == warned, qPrintable(outcome.text));
        if (warned) {
            // After the client's or the server's own words, once.
            QVERIFY2(outcome.text.size() > warning.size() + 1, qPrintable(outcome.text));
            QCOMPARE(outcome.text.count(warning), 1);
        } else {
            QVERIFY2(!outcome.text.contains(warning), qPrintable(outcome.text));
        }
        if (!words.isEmpty()) {
            QVERIFY2(outcome.text.startsWith(words), qPrintable(outcome.text));
        }
        // Only a write's failure is asked what it may have changed.
        if (op.method != "GET") {
            QCOMPARE(outcome.mayHaveChanged, mayHaveChanged);
        }
        // A rejection stays one, with its status, for a caller that looks at it (where the layer gives the error).
        if (operation == u"grant" || operation.startsWith(u"fee")) {
            QCOMPARE(outcome.status, statusOf(ending));
        }
        // A write goes out once (a read may be sent again by the client's network layer).
        if (ending != WriteEnding::NeverSent && op.method != "GET") {
            QCOMPARE(backend.requests(op.method, op.path).size(), 1);
        }
    }
};

QTEST_MAIN(TstDirectWrites)
#include "tst_direct_writes.moc"
