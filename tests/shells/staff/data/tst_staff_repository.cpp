// The staff repository against the fake backend through the real client: the reply rules of every envelope,
// the request each operation sends, its result, its time-outs, multipart uploads and byte replies.

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>
#include <any>
#include <functional>
#include <map>

#include "core/api/api_client.h"
#include "shells/staff/data/staff_json.h"
#include "shells/staff/data/staff_repository.h"
#include "shells/staff/data/subject_repository.h"
#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;
using zorvi::test::RecordedRequest;

Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// What a test checks of any operation's result.
struct Outcome {
    QString kind;  // "ok", "rejection", "transport", "client" or "thrown" (a parse failure raised)
    QString message;
    std::optional<int> status;
    std::optional<Json> rejectedBody;
    std::any data;

    template <typename T>
    const T& as() const {
        return std::any_cast<const T&>(data);
    }
};

template <typename T>
QCoro::Task<Outcome> settle(QCoro::Task<ApiResult<T>> task) {
    Outcome out;
    try {
        const ApiResult<T> result = co_await task;
        if (const ApiError* error = result.errorIf()) {
            out.kind = error->isServerRejection()  ? u"rejection"_s
                       : error->isTransportError() ? u"transport"_s
                                                   : u"client"_s;
            out.message = error->message();
            out.status = error->statusCode();
            if (const ServerRejection* rejection = error->asServerRejection()) {
                out.rejectedBody = rejection->body;
            }
        } else {
            out.kind = u"ok"_s;
            out.data = result.data();
        }
    } catch (const StaffParseError& e) {
        out.kind = u"thrown"_s;
        out.message = QString::fromUtf8(e.what());
    }
    co_return out;
}

struct Rig {
    FakeBackend backend;
    std::shared_ptr<ApiClient> api;
    StaffRepository repo{nullptr};

    explicit Rig(std::chrono::milliseconds timeouts = 20s) {
        backend.start();
        ApiClient::Options options;
        options.connectTimeout = timeouts;
        options.sendTimeout = timeouts;
        options.receiveTimeout = timeouts;
        api = std::make_shared<ApiClient>(backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{},
                                          options);
        repo = StaffRepository(api);
    }

    template <typename T>
    Outcome await(QCoro::Task<ApiResult<T>> task) {
        return QCoro::waitFor(settle(std::move(task)));
    }

    RecordedRequest onlyRequest() const {
        const QList<RecordedRequest> all = backend.requests();
        return all.size() == 1 ? all.first() : RecordedRequest{};
    }
};

// Every operation by name, so tables can name the one a row runs.
using Operation = std::function<QCoro::Task<Outcome>(const StaffRepository&, const std::shared_ptr<ApiClient>&)>;

const std::map<QString, Operation>& operations() {
    static const std::map<QString, Operation> all = {
        {u"fetchSettings"_s, [](const StaffRepository& r, auto&) { return settle(r.fetchSettings()); }},
        {u"listClasses"_s, [](const StaffRepository& r, auto&) { return settle(r.listClasses()); }},
        {u"listSubjects"_s, [](const StaffRepository& r, auto&) { return settle(r.listSubjects()); }},
        {u"listClassStudents"_s,
         [](const StaffRepository& r, auto&) { return settle(r.listClassStudents(u"JS 1"_s)); }},
        {u"listMyClassTeachers"_s, [](const StaffRepository& r, auto&) { return settle(r.listMyClassTeachers()); }},
        {u"listAttendance"_s,
         [](const StaffRepository& r, auto&) {
             return settle(r.listAttendance(
                 u"JS1"_s, {.term = u"First Term"_s, .session = u"2025/2026"_s, .date = u"2026-03-02"_s}));
         }},
        {u"updateAttendance"_s,
         [](const StaffRepository& r, auto&) {
             return settle(r.updateAttendance(7, u"Late"_s, std::nullopt, u"14:00:00"_s));
         }},
        {u"manualCheckout"_s,
         [](const StaffRepository& r, auto&) { return settle(r.manualCheckout(3, 2, u"13:05:00"_s, true)); }},
        {u"listStudentCommunications"_s,
         [](const StaffRepository& r, auto&) { return settle(r.listStudentCommunications(12)); }},
        {u"sendBroadcast"_s,
         [](const StaffRepository& r, auto&) {
             return settle(
                 r.sendBroadcast(u"Closing"_s, u"School closes early"_s, u"all"_s, std::nullopt, std::nullopt, {}));
         }},
        {u"qrStatus"_s, [](const StaffRepository& r, auto&) { return settle(r.qrStatus()); }},
        {u"qrFailedDeliveries"_s, [](const StaffRepository& r, auto&) { return settle(r.qrFailedDeliveries()); }},
        {u"qrGenerate"_s,
         [](const StaffRepository& r, auto&) {
             return settle(r.qrGenerate({.studentIds = QList<qint64>{3, 4}, .resendFailed = true}));
         }},
        {u"qrGenerate()"_s, [](const StaffRepository& r, auto&) { return settle(r.qrGenerate()); }},
        {u"qrGenerate([])"_s,
         [](const StaffRepository& r, auto&) { return settle(r.qrGenerate({.studentIds = QList<qint64>{}})); }},
        {u"qrResend"_s, [](const StaffRepository& r, auto&) { return settle(r.qrResend({42})); }},
        {u"qrRetryFailed"_s, [](const StaffRepository& r, auto&) { return settle(r.qrRetryFailed()); }},
        {u"qrClearFailed"_s, [](const StaffRepository& r, auto&) { return settle(r.qrClearFailed()); }},
        {u"qrDelete"_s, [](const StaffRepository& r, auto&) { return settle(r.qrDelete(42)); }},
        {u"qrStatusForStudent"_s, [](const StaffRepository& r, auto&) { return settle(r.qrStatusForStudent(42)); }},
        {u"qrDownloadBytes"_s, [](const StaffRepository& r, auto&) { return settle(r.qrDownloadBytes(42)); }},
        {u"createSubject"_s,
         [](const StaffRepository&, const std::shared_ptr<ApiClient>& api) {
             return settle(SubjectRepository(api).create(u" Music "_s));
         }},
    };
    return all;
}

}  // namespace

class TstStaffRepository : public QObject {
    Q_OBJECT
private:
    Outcome run(Rig& rig, const QString& operation) {
        const auto it = operations().find(operation);
        if (it == operations().end()) {
            return Outcome{u"unknown operation"_s, operation, {}, {}, {}};
        }
        return QCoro::waitFor(it->second(rig.repo, rig.api));
    }

private Q_SLOTS:
    // Every envelope rule and reply shape once: the client's success envelope first, then the operation's.
    void replyRules_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");  // -1: no status code

        const auto row = [](const char* name, const char* operation, const char* method, const char* path,
                            FakeReply reply, const char* kind, const QString& message, int status = -1) {
            QTest::newRow(name) << QString::fromUtf8(operation) << QString::fromUtf8(method) << QString::fromUtf8(path)
                                << reply << QString::fromUtf8(kind) << message << status;
        };
        const char* classes = "/attendance/classes";
        const char* teachers = "/attendance/my-classes";

        // S: "success" must be true.
        row("S passes", "listClasses", "GET", classes, FakeReply::json(R"({"success": true, "classes": ["JS1"]})"),
            "ok", {});
        row("S refuses status alone", "listClasses", "GET", classes,
            FakeReply::json(R"({"status": "success", "classes": ["JS1"]})"), "rejection", u"Could not load classes."_s);
        row("S takes a number message as text", "listClasses", "GET", classes,
            FakeReply::json(R"({"status": "success", "message": 42})"), "rejection", u"42"_s);
        row("S skips a null message", "listClasses", "GET", classes,
            FakeReply::json(R"({"status": "success", "message": null, "error": "x"})"), "rejection", u"x"_s);
        row("S takes the detail last", "listClasses", "GET", classes,
            FakeReply::json(R"({"success": false, "status": "success", "detail": {"field": "term"}})"), "rejection",
            uR"({"field":"term"})"_s);
        row("S keeps an empty message", "listClasses", "GET", classes,
            FakeReply::json(R"({"status": "success", "message": ""})"), "rejection", QString());
        row("success false is the client's refusal", "listClasses", "GET", classes,
            FakeReply::json(R"({"success": false})"), "rejection", u"Request rejected (status 200)."_s);
        // T: "status" must be "success".
        row("T passes", "listMyClassTeachers", "GET", teachers,
            FakeReply::json(R"({"status": "success", "class_teachers": []})"), "ok", {});
        row("T refuses success alone", "listMyClassTeachers", "GET", teachers,
            FakeReply::json(R"({"success": true, "class_teachers": []})"), "rejection",
            u"Could not load class teachers."_s);
        // S|T: either.
        row("S|T passes on status", "updateAttendance", "PUT", "/attendance/update/7",
            FakeReply::json(R"({"status": "success"})"), "ok", {});
        row("S|T passes on success", "updateAttendance", "PUT", "/attendance/update/7", FakeReply::ok(), "ok", {});
        // none: the client's rule only.
        row("none passes on status", "listSubjects", "GET", "/results/admin/subjects",
            FakeReply::json(R"({"status": "success"})"), "ok", {});
        // own: the parsed result's flag.
        row("own passes on status", "sendBroadcast", "POST", "/admin/broadcast",
            FakeReply::json(R"({"status": "success", "broadcast_id": 3})"), "ok", {});
        // Rules of single operations.
        row("student status without a code", "qrStatusForStudent", "GET", "/admin/qr/status",
            FakeReply::json(R"({"status": "success"})"), "rejection", u"No QR code found for student 42."_s);
        row("student status without data", "qrStatusForStudent", "GET", "/admin/qr/status",
            FakeReply::json(R"({"success": true, "data": null})"), "rejection",
            u"Server returned an empty QR status."_s);
        row("subject without a subject object", "createSubject", "POST", "/results/admin/subjects", FakeReply::ok(),
            "rejection", u"Could not add the subject."_s);
        row("subject refusal with a detail", "createSubject", "POST", "/results/admin/subjects",
            FakeReply::json(R"({"status": "success", "detail": "x"})"), "rejection", u"x"_s);
        // What the client decides reaches the caller unchanged.
        row("HTTP refusal", "qrClearFailed", "POST", "/admin/qr/clear-failed",
            FakeReply::json(403, R"({"success": false, "message": "Access denied"})"), "rejection", u"Access denied"_s,
            403);
        row("not an object", "qrStatus", "GET", "/admin/qr/status", FakeReply::json("[1, 2]"), "rejection",
            u"Unexpected response from the server (200)."_s, 200);
        row("server down", "listAttendance", "GET", "/attendance/all",
            FakeReply::bytes("Bad gateway", "text/plain", 502), "rejection",
            u"The server is temporarily unavailable."_s, 502);
        FakeReply dropped = FakeReply::ok();
        dropped.drop = FakeReply::Drop::BeforeReply;
        row("transport failure", "manualCheckout", "POST", "/attendance/manual-checkout", dropped, "transport", {});
    }
    void replyRules() {
        QFETCH(QString, operation);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(int, status);
        Rig rig;
        rig.backend.on(method.toUtf8(), path, reply);
        const Outcome out = run(rig, operation);
        QCOMPARE(out.kind, kind);
        if (kind == u"rejection"_s) {
            QCOMPARE(out.message, message);
            QCOMPARE(out.status, status < 0 ? std::nullopt : std::optional<int>(status));
        }
        QVERIFY(rig.backend.requestCount() >= 1);
    }

    // A refusal by the operation's own rule carries the whole reply and no status code.
    void refusalCarriesTheBody() {
        Rig rig;
        rig.backend.on("POST", u"/attendance/manual-checkout"_s,
                       FakeReply::json(R"({"status": "success", "notification_note": "n"})"));
        const Outcome out = run(rig, u"manualCheckout"_s);
        QCOMPARE(out.message, u"Check-out failed."_s);
        QCOMPARE(out.rejectedBody, Json::parse(R"({"status": "success", "notification_note": "n"})"));
    }

    // What each operation puts on the wire.
    void requestShape_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");  // compact JSON, or empty for none

        const auto row = [](const char* operation, const char* method, const char* path, const char* query = "",
                            const char* body = "") {
            QTest::newRow(operation) << QString::fromUtf8(operation) << QByteArray(method) << QByteArray(path)
                                     << QByteArray(query) << QByteArray(body);
        };
        row("fetchSettings", "GET", "/results/admin/settings/all");
        row("listClasses", "GET", "/attendance/classes");
        row("listSubjects", "GET", "/results/admin/subjects");
        row("listClassStudents", "GET", "/attendance/students", "class_name=JS+1");
        row("listMyClassTeachers", "GET", "/attendance/my-classes");
        row("listAttendance", "GET", "/attendance/all",
            "term=First+Term&session=2025%2F2026&class_name=JS1&date=2026-03-02");
        row("updateAttendance", "PUT", "/attendance/update/7", "", R"({"status":"Late","check_out_time":"14:00:00"})");
        row("manualCheckout", "POST", "/attendance/manual-checkout", "",
            R"({"student_id":3,"user_id":2,"check_out_time":"13:05:00","send_notification":true})");
        row("listStudentCommunications", "GET", "/admin/communication/12");
        row("qrStatus", "GET", "/admin/qr/status");
        row("qrFailedDeliveries", "GET", "/admin/qr/failed");
        row("qrGenerate", "POST", "/admin/qr/generate", "", R"({"student_ids":[3,4],"resend_failed":true})");
        row("qrGenerate()", "POST", "/admin/qr/generate", "", R"({"resend_failed":false})");
        row("qrGenerate([])", "POST", "/admin/qr/generate", "", R"({"resend_failed":false})");
        row("qrResend", "POST", "/admin/qr/resend", "", R"({"student_ids":[42]})");
        row("qrRetryFailed", "POST", "/admin/qr/retry-failed", "", "{}");
        row("qrClearFailed", "POST", "/admin/qr/clear-failed", "", "{}");
        row("qrDelete", "DELETE", "/admin/qr/delete/42");
        row("qrStatusForStudent", "GET", "/admin/qr/status", "student_id=42");
        row("qrDownloadBytes", "GET", "/admin/qr/download/42");
        row("createSubject", "POST", "/results/admin/subjects", "", R"({"subject_name":" Music "})");
    }
    void requestShape() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        Rig rig;
        rig.backend.setFallback(FakeReply::ok());
        run(rig, operation);
        const RecordedRequest request = rig.onlyRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.rawPath, path);
        QCOMPARE(request.rawQuery, query);
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("content-type"), body.isEmpty() ? QByteArray() : QByteArray("application/json"));
    }

    void attendanceQueryKeepsOnlyGivenFilters_data() {
        QTest::addColumn<std::optional<QString>>("className");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("session only") << std::optional<QString>() << QString() << u"2025/2026"_s
                                      << QByteArray("session=2025%2F2026");
        QTest::newRow("empty class is sent")
            << std::optional<QString>(QString()) << QString() << QString() << QByteArray("class_name=");
        QTest::newRow("nothing") << std::optional<QString>() << QString() << QString() << QByteArray();
    }
    void attendanceQueryKeepsOnlyGivenFilters() {
        QFETCH(std::optional<QString>, className);
        QFETCH(QString, term);
        QFETCH(QString, session);
        Rig rig;
        rig.backend.setFallback(FakeReply::ok());
        rig.await(rig.repo.listAttendance(className, {.term = term, .session = session}));
        QTEST(rig.onlyRequest().rawQuery, "query");
    }

    // Results taken from accepted replies, including the list rules shared by every list operation.
    void results() {
        Rig rig;
        rig.backend.on("GET", u"/results/admin/settings/all"_s,
                       FakeReply::json(R"({"success": true, "settings": []})"));
        QCOMPARE(rig.await(rig.repo.fetchSettings()).as<Json>(), Json::object());
        rig.backend.on("GET", u"/results/admin/settings/all"_s,
                       FakeReply::json(R"({"success": true, "settings": {"current_term": "Second Term"}})"));
        QCOMPARE(rig.await(rig.repo.fetchSettings()).as<Json>(), Json::parse(R"({"current_term": "Second Term"})"));

        rig.backend.on("GET", u"/attendance/classes"_s,
                       FakeReply::json(R"({"success": true, "classes": ["JS1", null, 3, 2.0]})"));
        QCOMPARE(rig.await(rig.repo.listClasses()).as<QStringList>(),
                 (QStringList{u"JS1"_s, u"null"_s, u"3"_s, u"2.0"_s}));
        rig.backend.on("GET", u"/attendance/classes"_s, FakeReply::ok());
        QCOMPARE(rig.await(rig.repo.listClasses()).as<QStringList>(), QStringList());

        // The class asked for replaces whatever each item says; non-objects are skipped.
        rig.backend.on("GET", u"/attendance/students"_s,
                       FakeReply::json(R"({"success": true, "students": [5, {"id": 1, "class_name": "SS3"}]})"));
        QCOMPARE(rig.await(rig.repo.listClassStudents(u"JS 1"_s)).as<QList<ClassStudent>>(),
                 (QList<ClassStudent>{{1, QString(), std::nullopt, u"JS 1"_s}}));

        rig.backend.on("GET", u"/admin/communication/12"_s,
                       FakeReply::json(R"({"success": true, "communications": {"id": 1}})"));
        QCOMPARE(rig.await(rig.repo.listStudentCommunications(12)).as<QList<CommunicationEntry>>(),
                 QList<CommunicationEntry>());

        rig.backend.on("POST", u"/admin/qr/generate"_s,
                       FakeReply::json(R"({"success": true, "generated": 2, "sent": 1, "failed": 1})"));
        QCOMPARE(rig.await(rig.repo.qrGenerate()).as<QrGenerateResult>().generated, 2);

        rig.backend.on("GET", u"/admin/qr/failed"_s,
                       FakeReply::json(R"({"success": true, "data": [{"id": 4, "student_id": 42}, "x"]})"));
        QCOMPARE(rig.await(rig.repo.qrFailedDeliveries()).as<QList<QrFailedDelivery>>().size(), 1);

        rig.backend.on("GET", u"/admin/qr/status"_s,
                       FakeReply::json(R"({"success": true, "data": {"id": 5, "student_id": 42}})"));
        QCOMPARE(rig.await(rig.repo.qrStatusForStudent(42)).as<QrStudentStatus>().id, 5);

        rig.backend.on("POST", u"/attendance/manual-checkout"_s,
                       FakeReply::json(R"({"success": true, "notification_note": "Parent notified."})"));
        QCOMPARE(rig.await(rig.repo.manualCheckout(3, 2, u"13:05:00"_s, false)).as<Json>()["notification_note"],
                 "Parent notified.");
    }

    // One record that cannot be read fails the whole list, raised rather than returned.
    void unreadableRecordIsRaised_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("student without id") << u"listClassStudents"_s << u"/attendance/students"_s
                                            << QByteArray(R"({"success": true, "students": [{"name": "A"}]})");
        QTest::newRow("subject id as text") << u"listSubjects"_s << u"/results/admin/subjects"_s
                                            << QByteArray(R"({"success": true, "subjects": [{"id": "4"}]})");
        QTest::newRow("class teacher as text")
            << u"listMyClassTeachers"_s << u"/attendance/my-classes"_s
            << QByteArray(R"({"status": "success", "class_teachers": [{"staff_id": "2"}]})");
        QTest::newRow("attendance record") << u"listAttendance"_s << u"/attendance/all"_s
                                           << QByteArray(R"({"success": true, "records": [{"id": 1}]})");
        QTest::newRow("new subject") << u"createSubject"_s << u"/results/admin/subjects"_s
                                     << QByteArray(R"({"success": true, "subject": {"subject_name": "Music"}})");
    }
    void unreadableRecordIsRaised() {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        Rig rig;
        rig.backend.on(operation == u"createSubject"_s ? "POST" : "GET", path, FakeReply::json(reply));
        const Outcome out = run(rig, operation);
        QCOMPARE(out.kind, u"thrown"_s);
        QVERIFY2(out.message.startsWith(u"The server sent "_s), qPrintable(out.message));
    }

    void subjectCreation_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("created");
        QTest::newRow("new") << QByteArray(R"({"success": true, "subject": {"id": 4, "subject_name": "Music"}})")
                             << true;
        QTest::newRow("already there") << QByteArray(R"({"success": true, "created": false, "subject": {"id": 4}})")
                                       << false;
        QTest::newRow("created not a flag")
            << QByteArray(R"({"success": true, "created": "false", "subject": {"id": 4}})") << true;
    }
    void subjectCreation() {
        QFETCH(QByteArray, reply);
        Rig rig;
        rig.backend.on("POST", u"/results/admin/subjects"_s, FakeReply::json(reply));
        const Outcome out = run(rig, u"createSubject"_s);
        QCOMPARE(out.kind, u"ok"_s);
        QTEST(out.as<SubjectCreation>().created, "created");
        QCOMPARE(out.as<SubjectCreation>().subject.id, 4);
        QVERIFY(out.as<SubjectCreation>().subject.teacherIds.isEmpty());
    }

    // The long operations wait past the client's default receive time-out; the others give up at it.
    void receiveTimeouts_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("waits");
        QTest::newRow("qrGenerate") << u"qrGenerate"_s << QByteArray("POST") << u"/admin/qr/generate"_s << true;
        QTest::newRow("qrResend") << u"qrResend"_s << QByteArray("POST") << u"/admin/qr/resend"_s << true;
        QTest::newRow("qrRetryFailed") << u"qrRetryFailed"_s << QByteArray("POST") << u"/admin/qr/retry-failed"_s
                                       << true;
        QTest::newRow("sendBroadcast") << u"sendBroadcast"_s << QByteArray("POST") << u"/admin/broadcast"_s << true;
        QTest::newRow("qrClearFailed") << u"qrClearFailed"_s << QByteArray("POST") << u"/admin/qr/clear-failed"_s
                                       << false;
        QTest::newRow("qrStatus") << u"qrStatus"_s << QByteArray("GET") << u"/admin/qr/status"_s << false;
    }
    void receiveTimeouts() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, waits);
        Rig rig(250ms);
        FakeReply slow = FakeReply::ok();
        slow.delayMs = 900;
        rig.backend.on(method, path, slow);
        const Outcome out = run(rig, operation);
        if (waits) {
            QCOMPARE(out.kind, u"ok"_s);
        } else {
            QCOMPARE(out.kind, u"transport"_s);
            QCOMPARE(out.message, u"The server took too long to respond."_s);
        }
    }

    void broadcastUpload() {
        QTemporaryDir dir;
        QList<PickedBroadcastFile> files;
        for (int i = 1; i <= 12; ++i) {
            const QString name = i == 1 ? u"notice.pdf"_s : i == 2 ? u"photo.png"_s : u"file%1.xyz"_s.arg(i);
            QFile out(dir.filePath(u"local%1"_s.arg(i)));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("content " + QByteArray::number(i));
            files.append({out.fileName(), name, out.size()});
        }
        Rig rig;
        rig.backend.on("POST", u"/admin/broadcast"_s,
                       FakeReply::json(R"({"success": true, "broadcast_id": 31, "recipients": 120, "sent": 118})"));
        const Outcome out = rig.await(rig.repo.sendBroadcast(u"Mid-term"_s, u"Closes Thursday"_s, u"department_staff"_s,
                                                             u"Sciences"_s, std::nullopt, files));
        QCOMPARE(out.kind, u"ok"_s);
        QCOMPARE(out.as<BroadcastResult>(), (BroadcastResult{true, 31, 120, 118, std::nullopt}));

        const RecordedRequest request = rig.onlyRequest();
        QVERIFY(request.header("content-type").startsWith("multipart/form-data"));
        QList<QByteArray> names;
        for (const auto& part : request.parts) {
            names.append(part.name);
        }
        // cpp-httplib hands the parts over by name, so their order is not checked here.
        QCOMPARE(names.size(), 16);
        const QList<std::pair<QByteArray, QByteArray>> fields = {
            {"title", "Mid-term"}, {"message", "Closes Thursday"}, {"target_type", "department_staff"},
            {"class_name", ""},    {"department", "Sciences"},     {"leadership_cadre", ""}};
        for (const auto& [name, value] : fields) {
            QVERIFY2(request.part(name), name.constData());
            QCOMPARE(request.part(name)->content, value);
            QVERIFY(request.part(name)->filename.isEmpty());
        }
        for (int i = 1; i <= 10; ++i) {
            const auto* part = request.part("media" + QByteArray::number(i));
            QVERIFY2(part, qPrintable(u"media%1"_s.arg(i)));
            QCOMPARE(part->content, "content " + QByteArray::number(i));
            QCOMPARE(part->filename, files[i - 1].name.toUtf8());
        }
        QVERIFY(!request.part("media11"));
        QCOMPARE(request.part("media1")->contentType, QByteArray("application/pdf"));
        QCOMPARE(request.part("media2")->contentType, QByteArray("image/png"));
        QCOMPARE(request.part("media3")->contentType, QByteArray("application/octet-stream"));
    }

    void unreadableAttachmentSendsNothing() {
        QTemporaryDir dir;
        QFile readable(dir.filePath(u"a.txt"_s));
        QVERIFY(readable.open(QIODevice::WriteOnly));
        readable.write("a");
        readable.close();
        Rig rig;
        const Outcome out = rig.await(rig.repo.sendBroadcast(
            u"T"_s, u"M"_s, u"all"_s, std::nullopt, std::nullopt,
            {{readable.fileName(), u"a.txt"_s, 1}, {dir.filePath(u"gone.pdf"_s), u"Report \"final\".pdf"_s, 10}}));
        QCOMPARE(out.kind, u"client"_s);
        QCOMPARE(out.message, u"Could not read \"Report \"final\".pdf\" from the device."_s);
        QCOMPARE(rig.backend.requestCount(), 0);
    }

    void documentsFromBothShelves() {
        Rig rig;
        rig.backend.on("GET", u"/admin/settings/documents/parent-students"_s,
                       FakeReply::json(R"({"success": true, "data": [{"name": "Calendar.pdf", "folder": "p"},
                                                                    "x", {"name": null}]})"));
        rig.backend.on("GET", u"/admin/settings/documents/staff"_s,
                       FakeReply::json(R"({"success": true, "data": [{"name": "Handbook.pdf"}]})"));
        const Outcome both = rig.await(rig.repo.listDocuments());
        QCOMPARE(both.as<QList<LibraryDocument>>(),
                 (QList<LibraryDocument>{
                     {u"Calendar.pdf"_s, u"public"_s}, {QString(), u"public"_s}, {u"Handbook.pdf"_s, u"staff"_s}}));
        const QList<RecordedRequest> requests = rig.backend.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].rawPath, QByteArray("/admin/settings/documents/parent-students"));
        QCOMPARE(requests[1].rawPath, QByteArray("/admin/settings/documents/staff"));

        rig.backend.on("GET", u"/admin/settings/documents/staff"_s, FakeReply::json(500, R"({"message": "down"})"));
        QCOMPARE(rig.await(rig.repo.listDocuments()).as<QList<LibraryDocument>>(),
                 (QList<LibraryDocument>{{u"Calendar.pdf"_s, u"public"_s}, {QString(), u"public"_s}}));
        rig.backend.on("GET", u"/admin/settings/documents/parent-students"_s, FakeReply::json("[]"));
        const Outcome none = rig.await(rig.repo.listDocuments());
        QCOMPARE(none.kind, u"ok"_s);
        QVERIFY(none.as<QList<LibraryDocument>>().isEmpty());
    }

    void qrImageBytes_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("image") << FakeReply::bytes("\x89PNG\r\n", "image/png") << u"ok"_s << QString();
        QTest::newRow("refused with a detail") << FakeReply::json(403, R"({"detail": "Not allowed", "message": "m"})")
                                               << u"rejection"_s << u"Not allowed"_s;
        QTest::newRow("missing, as a page")
            << FakeReply::bytes("<html>", "text/html", 404) << u"rejection"_s << u"Request rejected (status 404)."_s;
    }
    void qrImageBytes() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, kind);
        Rig rig;
        rig.backend.on("GET", u"/admin/qr/download/42"_s, reply);
        const Outcome out = rig.await(rig.repo.qrDownloadBytes(42));
        QCOMPARE(out.kind, kind);
        if (kind == u"ok"_s) {
            QCOMPARE(out.as<QByteArray>(), QByteArray("\x89PNG\r\n"));
        } else {
            QTEST(out.message, "message");
        }
    }
};

QTEST_GUILESS_MAIN(TstStaffRepository)
#include "tst_staff_repository.moc"
