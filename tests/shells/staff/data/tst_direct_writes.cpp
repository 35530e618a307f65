// Direct writes outside the staff request frame, over the fake backend through the real client: a write whose
// reply never came tells the person the change may have been made and asks for a fresh read of what it changes;
// a refusal with a reply, a request that never left, a read and a sign-in stay as the client reported them.

#include <QCoroTask>
#include <QtTest>
#include <functional>
#include <memory>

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
    ReplyCut,   // the request went out, the connection closed before any reply
    Refused,    // a 400 with the server's reason
    NeverSent,  // nobody listens: the request never left
};

// What a caller is given, whatever the layer's result type.
struct WriteOutcome {
    bool failed = false;
    QString text;
    bool mayHaveChanged = false;  // what the write changes must be read again (a password change does not say)
};

template <typename T>
WriteOutcome writeOutcomeOf(const ApiResult<T>& result) {
    return {result.hasError(), result.hasError() ? result.error().message() : QString(), mayHaveChanged(result)};
}

template <typename T>
WriteOutcome writeOutcomeOf(const TextResult<T>& result) {
    return {!result.isOk(), result.isOk() ? QString() : result.errorText(), result.mayHaveChanged()};
}

WriteOutcome writeOutcomeOf(const AuthResult& result) {
    return {!result.ok, result.message, false};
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
        for (const QString& write :
             {u"grant"_s, u"student create"_s, u"class teacher"_s, u"settings"_s, u"password"_s}) {
            QTest::addRow("%s, reply cut", qPrintable(write))
                << write << WriteEnding::ReplyCut << true << (write != u"password");
            QTest::addRow("%s, refused", qPrintable(write)) << write << WriteEnding::Refused << false << false;
            QTest::addRow("%s, never sent", qPrintable(write)) << write << WriteEnding::NeverSent << false << false;
        }
        QTest::newRow("list, reply cut") << u"student list"_s << WriteEnding::ReplyCut << false << false;
        QTest::newRow("sign-in, reply cut") << u"sign-in"_s << WriteEnding::ReplyCut << false << false;
    }
    void lostReplyOfAWriteSaysSo() {
        QFETCH(QString, operation);
        QFETCH(WriteEnding, ending);
        QFETCH(bool, warned);
        QFETCH(bool, mayHaveChanged);
        const WriteOperation op = writeOperationNamed(operation);
        FakeBackend backend;
        QVERIFY(backend.start());
        FakeReply reply = FakeReply::json(400, writeRefusal());
        if (ending == WriteEnding::ReplyCut) {
            reply = FakeReply::ok();
            reply.drop = FakeReply::Drop::BeforeReply;
        }
        backend.on(op.method, op.path, reply);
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
            // After the client's own words, once.
            QVERIFY2(outcome.text.size() > warning.size() + 1, qPrintable(outcome.text));
            QCOMPARE(outcome.text.count(warning), 1);
        } else {
            QVERIFY2(!outcome.text.contains(warning), qPrintable(outcome.text));
        }
        if (ending == WriteEnding::Refused) {
            QVERIFY2(outcome.text.contains(u"Not allowed here"_s), qPrintable(outcome.text));
        }
        QCOMPARE(outcome.mayHaveChanged, mayHaveChanged);
        // A write goes out once (a read may be sent again by the client's network layer).
        if (ending != WriteEnding::NeverSent && op.method != "GET") {
            QCOMPARE(backend.requests(op.method, op.path).size(), 1);
        }
    }
};

QTEST_MAIN(TstDirectWrites)
#include "tst_direct_writes.moc"
