// The parent workspace's records, its repository against the fake backend (request shapes and how replies are
// read), and the online payment flow driven by scripted replies and the test clock.

#include <QtTest>

#include "core/api/api_client.h"
#include "core/api/api_error.h"
#include "shells/parent/data/fee_controller.h"
#include "shells/parent/data/parent_models.h"
#include "shells/parent/data/parent_repository.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;
using zorvi::test::RecordedRequest;
using zorvi::test::TestClock;

namespace {

// The argument must be complete JSON text, so a string value keeps its own quotes. Parsing throws
// on malformed text, so a mistyped table row fails its test instead of being read as an empty
// object.
Json parsed(const QByteArray& text) {
    return Json::parse(text.toStdString());
}

// An object with one key holding the value (written as JSON); an empty value leaves the key out.
Json withKey(const char* key, const QByteArray& value) {
    // The value goes into the object text unchanged: 42 gives {"id": 42} while "42" with its
    // quotes gives {"id": "42"}, which is how a row picks the JSON type under test. JSON's empty
    // string is two quote characters, so it is not an empty value here and the key stays in.
    return value.isEmpty() ? Json::object() : parsed("{\"" + QByteArray(key) + "\": " + value + "}");
}

// Keeps a missing text apart from an empty one in a comparison. A plain value_or(QString()) would
// make the two look the same.
QString text(const std::optional<QString>& value) {
    return value.value_or(u"(none)"_s);
}

// Twelve significant digits without trailing zeros: 5100.0 becomes 5100 and 83.3 stays 83.3. Qt's
// default of six digits would turn 1234567 into 1.23457e+06 and hide differences in larger
// amounts.
QString number(double value) {
    return QString::number(value, 'g', 12);
}

// ---- One line of text per result, so that tables can state what an operation gave ----

QString describe(const parent::FeeBalance& b) {
    // The order is term, session, expected, paid, balance, record. An empty term and session still
    // take their places, so a reply with neither begins with two bars, as in
    // "||25000|10000|15000|record".
    return QStringList{b.term,         b.session,         number(b.expected),
                       number(b.paid), number(b.balance), b.hasRecord ? u"record"_s : u"no record"_s}
        .join(u'|');
}
// The order is reference, address, amount. A reply with none of them reads "||0", which the
// paystack rows use wherever an object holds no start data.
QString describe(const PaystackInitResult& r) {
    return r.reference + u'|' + r.checkoutUrl + u'|' + number(r.amount);
}
QString describe(const PaystackStatus& s) {
    // The enum's numeric value is the index, so this list has to follow the order of the status
    // enum. A status added in the middle of the enum would shift the names, and one added at the
    // end would run past the list.
    static const QStringList kNames{u"pending"_s, u"completed"_s, u"failed"_s};
    return kNames[int(s.status)] + u'|' + number(s.amount) + u'|' +
           (s.feeId ? QString::number(*s.feeId) : u"(none)"_s) + u'|' + text(s.failedReason);
}
QString describe(const ChildAttendanceAnalytics& a) {
    return QStringList{QString::number(a.totalDays), QString::number(a.presentCount), QString::number(a.lateCount),
                       QString::number(a.absentCount), number(a.attendancePercentage)}
        .join(u'|');
}
QString describe(const ChildQrCode& q) {
    return q.studentName + u'|' + q.className + u'|' + q.imageBase64;
}
QString describe(const Json& settings) {
    // dump() without an indent writes one line with no spaces, so expected settings are written
    // the same way, such as {"x":1}.
    return QString::fromStdString(settings.dump());
}
// From here on most records show a single identifying field. That is enough for the list tests,
// which ask which elements were kept and in what order; the fields themselves are checked in the
// record tests.
QString describe(const FeePayment& p) {
    return QString::number(p.id);
}
QString describe(const ChildSubjectResult& r) {
    return r.subject;
}
QString describe(const ResultPdf& p) {
    return p.name;
}
QString describe(const ChildAttendanceRecord& r) {
    return r.attendanceDate;
}
QString describe(const Announcement& a) {
    return a.title;
}
QString describe(const ClassTeacher& t) {
    // The id is optional, and showing "(none)" keeps a teacher without an id apart from one whose
    // id is 0.
    return (t.id ? QString::number(*t.id) : u"(none)"_s) + u':' + t.teacherName;
}
QString describe(const ChildCommunicationEntry& c) {
    return QString::number(c.id);
}
QString describe(const ParentDocument& d) {
    // An element with an empty name would otherwise vanish between two commas in a printed list,
    // so it gets a visible word.
    return d.name.isEmpty() ? u"(empty)"_s : d.name;
}
// Prints a list as [a,b], with [] for an empty one. The overloads for the element types must stand
// above this template: they are in the unnamed namespace, where argument-dependent lookup at
// instantiation does not search, so one added below would not be found.
template <typename T>
QString describe(const QList<T>& list) {
    QStringList items;
    for (const T& item : list) {
        items << describe(item);
    }
    return u'[' + items.join(u',') + u']';
}

// Awaits a repository call and flattens both outcomes into one string, so operations with
// different result types fit the same table. The task is taken by value, which moves it into this
// coroutine's frame and keeps it alive across the co_await. A failure becomes "error: " and the
// message, a success goes to the describe overload for its type.
template <typename T>
QCoro::Task<QString> described(QCoro::Task<ApiResult<T>> call) {
    const ApiResult<T> result = co_await call;
    if (const ApiError* error = result.errorIf()) {
        co_return u"error: "_s + error->message();
    }
    co_return describe(result.data());
}

// Every operation with fixed arguments, by name, so that a row can say which one it runs.
using Call = std::function<QCoro::Task<QString>(const ParentRepository&)>;

// The fixed arguments are part of the expected values elsewhere: student 12 and reference ZA-1
// appear in the paths of requestShapes_data and replies_data, so changing one here means changing
// the rows too. The keys must match the "call" column letter for letter. As a function-local
// static, the table is built at the first call.
const std::map<QString, Call>& calls() {
    using R = const ParentRepository&;
    static const std::map<QString, Call> table{
        {u"childFeeBalance"_s, [](R r) { return described(r.childFeeBalance(12)); }},
        {u"childFeeHistory"_s, [](R r) { return described(r.childFeeHistory(12)); }},
        {u"initiatePayment"_s,
         [](R r) { return described(r.initiatePayment(12, 5000, u"School Fees"_s, u"First Term"_s, u"2025/2026"_s)); }},
        {u"initiatePayment, empty term and session"_s,
         [](R r) { return described(r.initiatePayment(15, 150.5, u"PTA Levy"_s, u""_s, u""_s)); }},
        {u"paymentStatus"_s, [](R r) { return described(r.paymentStatus(u"ZA-1"_s)); }},
        {u"paymentStatus, odd reference"_s, [](R r) { return described(r.paymentStatus(u"ZA/1 2?x"_s)); }},
        {u"schoolSettings"_s, [](R r) { return described(r.schoolSettings()); }},
        {u"childResults"_s, [](R r) { return described(r.childResults(12, u"First Term"_s, u"2025/2026"_s)); }},
        {u"childResults, no term or session"_s, [](R r) { return described(r.childResults(12, QString())); }},
        {u"childResults, empty session"_s, [](R r) { return described(r.childResults(12, QString(), u""_s)); }},
        {u"childResultPdfs"_s, [](R r) { return described(r.childResultPdfs(12)); }},
        {u"childAttendance"_s, [](R r) { return described(r.childAttendance(12, QString(), QString())); }},
        {u"childAttendanceAnalytics"_s, [](R r) { return described(r.childAttendanceAnalytics(12)); }},
        {u"allAnnouncements"_s, [](R r) { return described(r.allAnnouncements()); }},
        {u"latestAnnouncements"_s, [](R r) { return described(r.latestAnnouncements()); }},
        {u"allClassTeachers"_s, [](R r) { return described(r.allClassTeachers()); }},
        {u"childCommunications"_s, [](R r) { return described(r.childCommunications(12)); }},
        {u"publicDocuments"_s, [](R r) { return described(r.publicDocuments()); }},
        {u"childQrCode"_s, [](R r) { return described(r.childQrCode(12)); }},
    };
    return table;
}

// A backend, a client pointed at it and the repository on top. Members are destroyed in reverse
// order, so the rig lets go of the repository and the client before the backend they talk to goes
// away; keep the backend first.
struct RepoRig {
    FakeBackend backend;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<ParentRepository> repo;

    RepoRig() {
        // The backend is started before its base address is read for the client below. The client
        // gets a default-constructed unauthorized handler and token reader, so the tests supply no
        // sign-in of their own.
        backend.start();
        api =
            std::make_shared<ApiClient>(backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{});
        repo = std::make_shared<ParentRepository>(api);
    }

    // Spins an event loop until the call has finished, so a row must not script a held reply here:
    // nothing would release it while this waits. A name that is not in the table makes at() throw
    // std::out_of_range.
    QString run(const QString& call) { return QCoro::waitFor(calls().at(call)(*repo)); }
};

// ---- The payment flow ----

const QString kStatusPath = u"/admin/fee/paystack/status/ZA-1"_s;
// Shared by the scripted replies and the request counts, so both speak of the same route. The
// status path above ends in ZA-1, which must stay equal to the default reference of initReply, or
// the controller would poll a path with no script.
const QString kInitPath = u"/admin/fee/paystack/init"_s;

// "held " before a reply holds it until released; "NNN " gives its status (200 otherwise).
FakeReply scripted(QByteArray spec) {
    bool held = false;
    // This prefix is taken off first, so a reply that is both held and given a status is written
    // "held 500 {...}", in that order.
    if (spec.startsWith("held ")) {
        held = true;
        spec = spec.mid(5);
    }
    int status = 200;
    // Tells a status prefix from a bare body. In "422 {...}" the fourth character is a space and
    // the first three read as 422. A body such as {"success": true} has no space there, and
    // toInt() gives 0 for its opening characters, so it keeps 200. The size test comes first so
    // that index 3 exists.
    if (spec.size() > 4 && spec[3] == ' ' && spec.left(3).toInt() > 0) {
        status = spec.left(3).toInt();
        spec = spec.mid(4);
    }
    FakeReply reply = FakeReply::json(status, spec);
    reply.held = held;
    return reply;
}

QString phaseName(PayFlowPhase phase) {
    // Indexed by the enum's value, so the names must stay in the order of PayFlowPhase. Both the
    // expected phases and the "=Phase" steps are compared through this list.
    static const QStringList kNames{u"Idle"_s,      u"Initiating"_s, u"CheckoutOpened"_s, u"AwaitingConfirmation"_s,
                                    u"Completed"_s, u"Failed"_s,     u"TimedOut"_s};
    return kNames[int(phase)];
}

// With the default amount of 0 the flow keeps the amount the parent entered, so rows using it
// expect 5000; a row that passes 5100 expects 5100. The JSON is built rather than pasted, so an
// address is escaped as needed.
QByteArray initReply(const QByteArray& url, double amount = 0, const char* reference = "ZA-1") {
    return QByteArray::fromStdString(Json{
        {"success", true},
        {"reference", reference},
        {"checkout_url", url.toStdString()},
        {"amount_naira", amount}}.dump());
}

// Status replies carry their fields inside "data", since the repository refuses a status reply
// without that object.
const QByteArray kPending = R"({"success": true, "data": {"status": "pending"}})";
// The gateway's word is "success", which the status reader takes as completed. The fee id 77 is
// looked for again in payFlowState.
const QByteArray kCompleted = R"({"success": true, "data": {"status": "success", "fee_id": 77}})";

// The controller with its collaborators replaced by fakes: scripted backend, hand-driven clock and
// recording launcher. The controller is declared after the objects it is given and after the
// counter its callback writes, so it is destroyed before them.
struct FlowRig {
    RepoRig repo;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<test::FakeUrlLauncher> launcher = std::make_shared<test::FakeUrlLauncher>();
    int completions = 0;
    std::unique_ptr<FeeController> controller;
    int startsRunning = 0;

    FlowRig() {
        // The callback captures the rig's address, so a rig has to stay where it was built; the
        // tests pass it by pointer.
        controller = std::make_unique<FeeController>(repo.repo, launcher, clock, [this] { ++completions; });
    }

    int held() const { return repo.backend.heldCount(); }
    int statusRequests() const { return int(repo.backend.requests("GET", kStatusPath).size()); }

    // Waits until every request the controller sent has been answered, or is held by the backend.
    bool settle() {
        // qWaitFor runs the event loop until the condition holds and gives false when its time
        // limit passes, hence the QVERIFY around the calls. A held request cannot finish by
        // itself, so one held reply ends the wait at once. While something is held, a true result
        // therefore does not mean that other requests are done.
        return QTest::qWaitFor(
            [this] { return (startsRunning == 0 && !controller->isStatusInFlight()) || held() > 0; });
    }
};

// Called without awaiting the returned task: a QCoro coroutine starts running at once and carries
// on after its task object is dropped. The step can then return with the start request still out.
// The rig must outlive the coroutine, which writes to it after the await.
QCoro::Task<> runStart(FlowRig* rig, double amount) {
    // Counted before the first suspension, so a settle() directly after the call already sees a
    // start in progress. Counting after the await would let settle() return before any reply came.
    ++rig->startsRunning;
    co_await rig->controller->startPayment(15, amount, u"School Fees"_s, u"First Term"_s, u"2025/2026"_s);
    --rig->startsRunning;
}

}  // namespace

// Qt Test runs the private slots as tests and takes the rows of one from the slot of the same name
// ending in _data. The test body runs anew for each row, so the repository and flow tests build a
// fresh rig per row and no recorded request or clock time leaks into the next.
class TstParentData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- Records ----

    // The integer reader, through every record field that uses it.
    void integers_data() {
        QTest::addColumn<QByteArray>("value");  // empty: the key is missing
        QTest::addColumn<qint64>("expected");
        QTest::newRow("missing") << QByteArray() << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("number") << QByteArray("42") << qint64(42);
        // The fraction is cut, not rounded: 12.5 gives 12, and -3.7 in the next row gives -3
        // rather than -4.
        QTest::newRow("real cut toward zero") << QByteArray("12.5") << qint64(12);
        QTest::newRow("negative real") << QByteArray("-3.7") << qint64(-3);
        QTest::newRow("text") << QByteArray(R"("42")") << qint64(42);
        // Text has to be a whole number to count. "12.5" as text gives 0, although the number 12.5
        // gives 12.
        QTest::newRow("text of a real") << QByteArray(R"("12.5")") << qint64(0);
        QTest::newRow("text not a number") << QByteArray(R"("abc")") << qint64(0);
        // A boolean is not treated as a number, so true gives 0 and not 1.
        QTest::newRow("boolean") << QByteArray("true") << qint64(0);
        // Converting a real beyond the range of qint64 is undefined in C++, so the reader has to
        // limit it first; 1e300 comes out as the largest qint64.
        QTest::newRow("huge real clamped") << QByteArray("1e300") << std::numeric_limits<qint64>::max();
    }
    void integers() {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        // One object serves the five records that read "id", while the analytics record needs the
        // same value under "total_days". For the "text" row the objects are {"id": "42"} and
        // {"total_days": "42"}, and all six fields must give 42.
        const Json json = withKey("id", value);
        QCOMPARE(Child::fromJson(json).id, expected);
        QCOMPARE(FeePayment::fromJson(json).id, expected);
        QCOMPARE(ChildAttendanceRecord::fromJson(json).id, expected);
        QCOMPARE(Announcement::fromJson(json).id, expected);
        QCOMPARE(ChildCommunicationEntry::fromJson(json).id, expected);
        QCOMPARE(ChildAttendanceAnalytics::fromJson(withKey("total_days", value)).totalDays, expected);
    }

    void reals_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("missing") << QByteArray() << 0.0;
        QTest::newRow("number") << QByteArray("10000") << 10000.0;
        QTest::newRow("real") << QByteArray("99.99") << 99.99;
        // Thousands commas are dropped before the text is read: "1,250.50" gives 1250.5. Without
        // that the text would fail to parse and count as 0, like "abc" below.
        QTest::newRow("text with thousands commas") << QByteArray(R"("1,250.50")") << 1250.5;
        QTest::newRow("empty text") << QByteArray(R"("")") << 0.0;
        QTest::newRow("text not a number") << QByteArray(R"("abc")") << 0.0;
        QTest::newRow("boolean") << QByteArray("true") << 0.0;
        QTest::newRow("list") << QByteArray("[5]") << 0.0;
    }
    // The value goes through a payment, a subject result and a gateway status, so a record that
    // read its real differently would show here. QCOMPARE compares doubles with a relative
    // tolerance, so 99.99 needs no exact bit match.
    void reals() {
        QFETCH(QByteArray, value);
        QFETCH(double, expected);
        QCOMPARE(FeePayment::fromJson(withKey("amount_paid", value)).amountPaid, expected);
        QCOMPARE(ChildSubjectResult::fromJson(withKey("exam", value)).exam, expected);
        QCOMPARE(PaystackStatus::fromJson(withKey("amount", value)).amount, expected);
    }

    void optionalTexts_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << QByteArray() << u"(none)"_s;
        QTest::newRow("null") << QByteArray("null") << u"(none)"_s;
        // Empty text counts as missing, but the blank in the next row is kept: nothing is trimmed
        // before the test for emptiness.
        QTest::newRow("empty text") << QByteArray(R"("")") << u"(none)"_s;
        QTest::newRow("blank kept") << QByteArray(R"(" ")") << u" "_s;
        // A number is turned into text, and zero is a value like others: it gives "0" and not a
        // missing text.
        QTest::newRow("zero") << QByteArray("0") << u"0"_s;
        QTest::newRow("text") << QByteArray(R"("R-001")") << u"R-001"_s;
    }
    void optionalTexts() {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QCOMPARE(text(FeePayment::fromJson(withKey("receipt_number", value)).receiptNumber), expected);
        QCOMPARE(text(Child::fromJson(withKey("admission_number", value)).admissionNumber), expected);
        QCOMPARE(text(ChildSubjectResult::fromJson(withKey("grade", value)).grade), expected);
    }

    void child_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("second keys, id as text")
            << QByteArray(R"({"student_id": "42", "student_name": "Ada Obi"})") << qint64(42) << u"Ada Obi"_s;
        QTest::newRow("first keys win") << QByteArray(
                                               R"({"id": 7, "student_id": 42, "name": "A", "student_name": "B"})")
                                        << qint64(7) << u"A"_s;
        // The second key is used when the first is missing or null. Here both first keys are null,
        // so the id comes out as 42 and the name as B.
        QTest::newRow("null first key falls back")
            << QByteArray(R"({"id": null, "student_id": 42, "name": null, "student_name": "B"})") << qint64(42)
            << u"B"_s;
        // The fallback asks whether a value is there, not whether it is non-zero. An id of 0 is
        // present, so 42 is not taken. The name has no key at all and stays empty.
        QTest::newRow("id 0 stays 0") << QByteArray(R"({"id": 0, "student_id": 42})") << qint64(0) << QString();
    }
    void child() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        const Child child = Child::fromJson(parsed(json));
        QCOMPARE(child.id, id);
        QCOMPARE(child.name, name);
    }

    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << QString() << u"?"_s;
        QTest::newRow("blank") << u" \t "_s << u"?"_s;
        QTest::newRow("one word in lower case") << u"ada"_s << u"A"_s;
        QTest::newRow("two words") << u"chidi eze"_s << u"CE"_s;
        // Words are split at runs of white space, tabs included, and the middle ones are skipped:
        // "Amaka  Grace<tab>Eze" gives A and E. Splitting at single spaces would produce an empty
        // word and leave "Grace" and "Eze" joined.
        QTest::newRow("three words: first and last") << u"Amaka  Grace\tEze"_s << u"AE"_s;
        QTest::newRow("accented letters") << u" émile zola "_s << u"ÉZ"_s;
        // This letter takes two UTF-16 units in a QString. Taking the first QChar would cut the
        // pair in half and leave nothing to put in upper case; the whole code point becomes its
        // capital. With one word there is one initial.
        QTest::newRow("letter outside the BMP") << u"𐐨ab"_s << u"𐐀"_s;
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        Child child;
        child.name = name;
        QCOMPARE(child.initials(), initials);
    }

    void feeBalance_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // When "data" is an object the fields are read from it and not from the outer reply. The
        // text "25,000" becomes 25000 on the way, and has_record, which is absent, counts as true.
        QTest::newRow("inner data object, second keys")
            << QByteArray(
                   R"({"success": true, "data": {"term_total": "25,000", "paid": 10000, "current_balance": 15000}})")
            << u"||25000|10000|15000|record"_s;
        // For the expected total three keys compete and total_expected wins with 3; total_paid
        // gives 1 over 2, and balance wins over current_balance. The balance keeps its sign, so
        // -2500 is not cut to 0.
        QTest::newRow("first keys win")
            << QByteArray(R"({"term": "First Term", "session": "2025/2026", "total_expected": 3, "term_total": 4,
                             "expected": 5, "total_paid": 1, "paid": 2, "balance": -2500, "current_balance": 9})")
            << u"First Term|2025/2026|3|1|-2500|record"_s;
        // The list under "data" does not hide the outer object, so expected is still read from
        // there and gives 5.
        QTest::newRow("data that is not an object is ignored")
            << QByteArray(R"({"data": [1], "expected": 5})") << u"||5|0|0|record"_s;
        QTest::newRow("has_record false") << QByteArray(R"({"has_record": false})") << u"||0|0|0|no record"_s;
        // Just a JSON boolean false clears the flag. The text "false", the number 0 and null in
        // these rows leave it set, as does a missing key.
        QTest::newRow("has_record as text false") << QByteArray(R"({"has_record": "false"})") << u"||0|0|0|record"_s;
        QTest::newRow("has_record 0") << QByteArray(R"({"has_record": 0})") << u"||0|0|0|record"_s;
        QTest::newRow("has_record null") << QByteArray(R"({"has_record": null})") << u"||0|0|0|record"_s;
    }
    void feeBalance() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(describe(parent::FeeBalance::fromJson(parsed(json))), expected);
    }

    // Addresses in raw JSON are written "https:\/\/…": moc reads "//" inside a raw string as a comment.
    void paystack_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("init");
        QTest::addColumn<QString>("status");
        // The same object goes to both readers in each row, so "init" and "status" show how each
        // one treats keys meant for the other. An empty object is a pending status, not a failure.
        QTest::newRow("empty") << QByteArray("{}") << u"||0"_s << u"pending|0|(none)|(none)"_s;
        QTest::newRow("authorization_url only, amount")
            << QByteArray(R"({"reference": "R", "authorization_url": "https:\/\/p/x", "amount": 150})")
            << u"R|https://p/x|150"_s << u"pending|150|(none)|(none)"_s;
        // Falling back depends on the key being absent or null. An empty amount_naira is present,
        // so it is read as 0 and the 150 under "amount" is not used for the start. The status
        // reader takes "amount" itself and gives 150.
        QTest::newRow("checkout_url wins; empty amount_naira hides amount")
            << QByteArray(
                   R"({"checkout_url": "https:\/\/a", "authorization_url": "b", "amount_naira": "", "amount": 150})")
            << u"|https://a|0"_s << u"pending|150|(none)|(none)"_s;
        // The status word is compared without regard to case, and a fee id given as text is read
        // as a number: "77" gives 77.
        QTest::newRow("success in capitals")
            << QByteArray(R"({"status": "SUCCESS", "fee_id": "77"})") << u"||0"_s << u"completed|0|77|(none)"_s;
        QTest::newRow("completed") << QByteArray(R"({"status": "completed", "fee_id": 7.9})") << u"||0"_s
                                   << u"completed|0|7|(none)"_s;
        QTest::newRow("failed with a reason") << QByteArray(R"({"status": "Failed", "failed_reason": "Card declined"})")
                                              << u"||0"_s << u"failed|0|(none)|Card declined"_s;
        // An unknown word is pending rather than failed, so the flow keeps asking instead of
        // telling the parent that the payment was lost. A null fee_id gives no fee id, not 0.
        QTest::newRow("another word is pending")
            << QByteArray(R"({"status": "abandoned", "fee_id": null})") << u"||0"_s << u"pending|0|(none)|(none)"_s;
        // Blanks are not trimmed from the status word, so " success" does not match and counts as
        // an unknown word.
        QTest::newRow("status with blanks is pending")
            << QByteArray(R"({"status": " success"})") << u"||0"_s << u"pending|0|(none)|(none)"_s;
    }
    void paystack() {
        QFETCH(QByteArray, json);
        QFETCH(QString, init);
        QFETCH(QString, status);
        QCOMPARE(describe(PaystackInitResult::fromJson(parsed(json))), init);
        QCOMPARE(describe(PaystackStatus::fromJson(parsed(json))), status);
    }

    // The records whose fields fall back to a second key.
    void secondKeys() {
        // The three cases below cover the fallback for the final score: "total" is used when
        // final_score is missing or null, and ignored when final_score is there, so 60 wins over
        // 71.
        QCOMPARE(ChildSubjectResult::fromJson(parsed(R"({"total": 71})")).finalScore, 71.0);
        QCOMPARE(ChildSubjectResult::fromJson(parsed(R"({"final_score": null, "total": "71.5"})")).finalScore, 71.5);
        QCOMPARE(ChildSubjectResult::fromJson(parsed(R"({"final_score": 60, "total": 71})")).finalScore, 60.0);
        QCOMPARE(ChildSubjectResult::fromJson(parsed("{}")).finalScore, 0.0);
        // The counts arrive as text, integer and real at once, which the integer reader accepts
        // alike: "50" gives 50 and 4.0 gives 4.
        QCOMPARE(describe(ChildAttendanceAnalytics::fromJson(parsed(
                     R"({"total_days": 60, "present_days": "50", "late_days": 6, "absent_days": 4.0,
                         "attendance_rate": "83.3"})"))),
                 u"60|50|6|4|83.3"_s);
        QCOMPARE(Announcement::fromJson(parsed(R"({"message": "Sports day"})")).body, u"Sports day"_s);
        QCOMPARE(Announcement::fromJson(parsed(R"({"body": "A", "message": "B"})")).body, u"A"_s);
        QCOMPARE(ClassTeacher::fromJson(parsed(R"({"teacher_name": "Musa"})")).teacherName, u"Musa"_s);
        QCOMPARE(ClassTeacher::fromJson(parsed(R"({"full_name": "Musa Bello", "teacher_name": "M"})")).teacherName,
                 u"Musa Bello"_s);
        // A code with an empty image is still read without an error; hasImage() is what tells the
        // two apart. The repository turns the missing image into a failure, as the QR code rows of
        // replies_data show.
        QVERIFY(!ChildQrCode::fromJson(parsed(R"({"image_base64": ""})")).hasImage());
        QVERIFY(ChildQrCode::fromJson(parsed(R"({"image_base64": "iVBO"})")).hasImage());
    }

    // The one reader that fails: ids of a class teacher must be numbers.
    void classTeacher_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");  // "fails", or the id read
        QTest::newRow("number") << QByteArray(R"({"id": 7, "staff_id": 3})") << u"7"_s;
        // A real counts as a number here: 7.0 gives the id 7. Text and booleans do not, although
        // the lenient integer reader used by the other records takes "42" as 42.
        QTest::newRow("real") << QByteArray(R"({"id": 7.0})") << u"7"_s;
        QTest::newRow("no id") << QByteArray(R"({"id": null})") << u"(none)"_s;
        QTest::newRow("id as text") << QByteArray(R"({"id": "7"})") << u"fails"_s;
        // A good id does not save the record: staff_id is checked too, and a text there fails the
        // whole teacher.
        QTest::newRow("staff_id as text") << QByteArray(R"({"id": 7, "staff_id": "3"})") << u"fails"_s;
        QTest::newRow("id as boolean") << QByteArray(R"({"id": true})") << u"fails"_s;
    }
    void classTeacher() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        // Both directions are covered. If a row expects "fails" and nothing is thrown, the id
        // read, such as 7, is compared with "fails" and the test fails; if a row expects an id and
        // the reader throws, the catch compares "fails" with that id. An exception of another type
        // is not caught here.
        try {
            const ClassTeacher teacher = ClassTeacher::fromJson(parsed(json));
            QCOMPARE(teacher.id ? QString::number(*teacher.id) : u"(none)"_s, expected);
        } catch (const ParentParseError&) {
            QCOMPARE(u"fails"_s, expected);
        }
    }

    // ---- The repository ----

    // What each operation sends.
    void requestShapes_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::addColumn<QByteArray>("rawQuery");
        QTest::addColumn<QByteArray>("body");  // empty: none
        // Converts the plain literals to the column types. Qt Test matches the streamed values to
        // the columns by position and type, so this order must follow the addColumn calls above.
        const auto row = [](const char* name, const QString& call, const char* method, const char* path,
                            const char* query, const char* body = "") {
            QTest::newRow(name) << call << QByteArray(method) << QByteArray(path) << QByteArray(query)
                                << QByteArray(body);
        };
        row("fee balance", u"childFeeBalance"_s, "GET", "/admin/fee/balance/12", "");
        row("fee history", u"childFeeHistory"_s, "GET", "/admin/fee/student/12", "current_term_only=true");
        row("payment start", u"initiatePayment"_s, "POST", "/admin/fee/paystack/init", "",
            R"({"student_id":12,"amount":5000.0,"payment_purpose":"School Fees","term":"First Term","session":"2025/2026"})");
        // An empty term and session are left out of the body altogether rather than sent as empty
        // strings, so the server can tell "not given" from a value.
        row("payment start without term or session", u"initiatePayment, empty term and session"_s, "POST",
            "/admin/fee/paystack/init", "", R"({"student_id":15,"amount":150.5,"payment_purpose":"PTA Levy"})");
        row("payment status", u"paymentStatus"_s, "GET", "/admin/fee/paystack/status/ZA-1", "");
        // The reference is percent-encoded as a single path segment: "/" becomes %2F, the space
        // %20 and "?" %3F. Sent raw, the slash would add a segment and the question mark would
        // begin the query.
        row("reference in one segment", u"paymentStatus, odd reference"_s, "GET",
            "/admin/fee/paystack/status/ZA%2F1%202%3Fx", "");
        row("settings", u"schoolSettings"_s, "GET", "/results/admin/settings/all", "");
        // In the query a space is written as "+", unlike the %20 used in a path; the slash in
        // 2025/2026 becomes %2F.
        row("results", u"childResults"_s, "GET", "/results/student/12", "term=First+Term&session=2025%2F2026");
        row("results without term or session", u"childResults, no term or session"_s, "GET", "/results/student/12", "");
        // An empty session is treated like a missing one and leaves the query empty. The
        // attendance call further down differs: it sends both keys even when they are empty.
        row("results with an empty session", u"childResults, empty session"_s, "GET", "/results/student/12", "");
        row("report-card files", u"childResultPdfs"_s, "GET", "/results/student/12/pdfs", "");
        row("attendance sends both empty keys", u"childAttendance"_s, "GET", "/attendance/student/12",
            "term=&session=");
        row("attendance analytics", u"childAttendanceAnalytics"_s, "GET", "/attendance/analytics/12", "");
        row("all announcements", u"allAnnouncements"_s, "GET", "/admin/communication/announcement/all", "");
        row("latest announcements", u"latestAnnouncements"_s, "GET", "/admin/communication/announcement/latest",
            "limit=5");
        row("class teachers, trailing slash", u"allClassTeachers"_s, "GET", "/admin/class-teachers/", "");
        row("communication book", u"childCommunications"_s, "GET", "/admin/communication/12", "");
        row("documents", u"publicDocuments"_s, "GET", "/admin/settings/documents/parent-students", "");
        row("gate QR code", u"childQrCode"_s, "GET", "/attendance/qr/my/12", "");
    }
    void requestShapes() {
        QFETCH(QString, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, rawPath);
        QFETCH(QByteArray, rawQuery);
        QFETCH(QByteArray, body);
        RepoRig rig;
        // No reply is scripted and the result is dropped, as this test looks at the request alone.
        // Expecting exactly one recorded request also catches an operation that asks twice.
        rig.run(call);
        const QList<RecordedRequest> sent = rig.backend.requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, method);
        QCOMPARE(sent[0].rawPath, rawPath);
        QCOMPARE(sent[0].rawQuery, rawQuery);
        if (body.isEmpty()) {
            QVERIFY(sent[0].body.isEmpty());
        } else {
            // Parsing and dumping again takes spacing out of the comparison. The form of a number
            // still counts: the amount must go out as the real 5000.0, not the integer 5000.
            QCOMPARE(QByteArray::fromStdString(parsed(sent[0].body).dump()), body);
        }
    }

    // How each operation reads a reply (and the client's failures pass unchanged).
    void replies_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const QString& call, const QString& path, int status, const char* body,
                            const QString& expected) {
            // The row's status and body become the scripted reply for its path, and the expected
            // text is written in the form described() produces.
            QTest::newRow(name) << call << path << status << QByteArray(body) << expected;
        };
        const QString history = u"/admin/fee/student/12"_s;
        row("history under payments", u"childFeeHistory"_s, history, 200,
            R"({"success": true, "payments": [{"id": 1, "amount_paid": 5}]})", u"[1]"_s);
        // The list is looked for under records, then payments, then data, and the first key that
        // holds a list is used alone. Payment 1 is returned here and 2 is not merged in.
        row("history: records before payments", u"childFeeHistory"_s, history, 200,
            R"({"success": true, "records": [{"id": 1, "amount_paid": 5}], "payments": [{"id": 2, "amount_paid": 5}]})",
            u"[1]"_s);
        // An object under "records" does not end the search, so the list under "data" is still
        // found.
        row("history: a key that is not a list is passed over", u"childFeeHistory"_s, history, 200,
            R"({"success": true, "records": {"id": 1}, "data": [{"id": 3, "amount_paid": 5}]})", u"[3]"_s);
        // Payments 1 (100), 3 ("1,000" read as 1000) and 5 (0.01) have an amount above zero.
        // Payment 2 is zero, 4 reads as zero because "n/a" is no number, and "x" is not an object.
        // Reversing what is left gives 5, 3, 1.
        row("history: zero and unreadable amounts dropped, last first", u"childFeeHistory"_s, history, 200,
            R"({"success": true, "data": [{"id": 1, "amount_paid": 100}, {"id": 2, "amount_paid": 0},
                {"id": 3, "amount_paid": "1,000"}, "x", {"id": 4, "amount_paid": "n/a"}, {"id": 5, "amount_paid": 0.01}]})",
            u"[5,3,1]"_s);
        row("history: all zero", u"childFeeHistory"_s, history, 200,
            R"({"success": true, "data": [{"id": 1, "amount_paid": 0}]})", u"[]"_s);
        row("history: no list", u"childFeeHistory"_s, history, 200, R"({"success": true})", u"[]"_s);
        // The client takes the server's "detail" as the error message, and the repository hands it
        // on without wording of its own.
        row("history: server message passed on", u"childFeeHistory"_s, history, 403,
            R"({"success": false, "detail": "Not your child."})", u"error: Not your child."_s);

        const QString init = u"/admin/fee/paystack/init"_s;
        row("start: reference and address", u"initiatePayment"_s, init, 200,
            R"({"success": true, "reference": "ZA-1", "authorization_url": "https:\/\/pay/x", "amount_naira": 5100})",
            u"ZA-1|https://pay/x|5100"_s);
        // A reply marked successful is still a failure when the address or the reference is
        // missing: without the address there is no page to open, and without the reference no
        // status can be asked for later.
        row("start: no address", u"initiatePayment"_s, init, 200, R"({"success": true, "reference": "ZA-1"})",
            u"error: The payment page could not be created. Try again."_s);
        row("start: no reference", u"initiatePayment"_s, init, 200,
            R"({"status": "success", "checkout_url": "https:\/\/pay/x"})",
            u"error: The payment page could not be created. Try again."_s);

        const QString status = u"/admin/fee/paystack/status/ZA-1"_s;
        row("status: data object", u"paymentStatus"_s, status, 200,
            R"({"success": true, "data": {"status": "failed", "amount": 5000}})", u"failed|5000|(none)|(none)"_s);
        // The status must be inside a "data" object. A word at the top level is not accepted, even
        // "completed", and a list under "data" counts as no data.
        row("status: no data", u"paymentStatus"_s, status, 200, R"({"success": true, "status": "completed"})",
            u"error: Payment status response was empty."_s);
        row("status: data a list", u"paymentStatus"_s, status, 200, R"({"success": true, "data": []})",
            u"error: Payment status response was empty."_s);

        const QString settings = u"/results/admin/settings/all"_s;
        row("settings", u"schoolSettings"_s, settings, 200,
            R"({"success": true, "settings": {"current_term": "Second Term", "x": 1}})",
            u"{\"current_term\":\"Second Term\",\"x\":1}"_s);
        row("settings missing", u"schoolSettings"_s, settings, 200, R"({"success": true, "settings": "x"})", u"{}"_s);

        // Elements that are not objects are skipped without failing the call, and a subject given
        // as the number 5 is read as the text "5".
        row("results under data", u"childResults"_s, u"/results/student/12"_s, 200,
            R"({"success": true, "data": [{"subject": "Maths"}, [], {"subject": 5}]})", u"[Maths,5]"_s);
        // For the report-card files the list is taken from "data" even when "results" also holds
        // one.
        row("report-card files", u"childResultPdfs"_s, u"/results/student/12/pdfs"_s, 200,
            R"({"success": true, "results": [{"name": "x.pdf"}], "data": [{"name": "a.pdf"}]})", u"[a.pdf]"_s);
        row("attendance records", u"childAttendance"_s, u"/attendance/student/12"_s, 200,
            R"({"success": true, "records": [{"attendance_date": "2026-01-05"}]})", u"[2026-01-05]"_s);

        const QString analytics = u"/attendance/analytics/12"_s;
        row("analytics", u"childAttendanceAnalytics"_s, analytics, 200,
            R"({"success": true, "analytics": {"total_days": 10}, "data": {"total_days": 20}})", u"10|0|0|0|0"_s);
        // Null counts as absent, so the numbers come from "data" and give 20. In the next row
        // "analytics" is a list: present but unusable, so the result is all zeros and the 20 under
        // "data" is not used.
        row("analytics null: data", u"childAttendanceAnalytics"_s, analytics, 200,
            R"({"success": true, "analytics": null, "data": {"total_days": 20}})", u"20|0|0|0|0"_s);
        row("analytics not an object: zeros", u"childAttendanceAnalytics"_s, analytics, 200,
            R"({"success": true, "analytics": [1], "data": {"total_days": 20}})", u"0|0|0|0|0"_s);

        const QString latest = u"/admin/communication/announcement/latest"_s;
        // This refusal means that there is nothing to show, so it becomes an empty list instead of
        // an error. The choice rests on the message, since the next row's refusal with another
        // message stays an error.
        row("latest: refusal naming no announcements", u"latestAnnouncements"_s, latest, 404,
            R"({"success": false, "message": "No Announcements found"})", u"[]"_s);
        row("latest: another refusal", u"latestAnnouncements"_s, latest, 500,
            R"({"success": false, "message": "Database down"})", u"error: Database down"_s);
        // A lone object under "data" is wrapped into a list of one. When "announcements" holds a
        // list, as in the next row, that list is used and the object under "data" is ignored.
        row("latest: one announcement object", u"latestAnnouncements"_s, latest, 200,
            R"({"success": true, "data": {"title": "Sports day"}})", u"[Sports day]"_s);
        row("latest: list", u"latestAnnouncements"_s, latest, 200,
            R"({"success": true, "announcements": [{"title": "A"}, 3, {"title": "B"}], "data": {"title": "C"}})",
            u"[A,B]"_s);
        row("latest: nothing", u"latestAnnouncements"_s, latest, 200, R"({"success": true, "data": "x"})", u"[]"_s);
        row("all announcements", u"allAnnouncements"_s, u"/admin/communication/announcement/all"_s, 200,
            R"({"success": true, "data": [{"title": "A"}]})", u"[A]"_s);

        // The repository catches the reader's failure per teacher, so one bad record does not cost
        // the whole list. The second teacher has a text id and the third a text staff_id, so both
        // drop out; 7 and 10.0 remain, the latter shown as 10.
        row("class teachers: unreadable ones skipped", u"allClassTeachers"_s, u"/admin/class-teachers/"_s, 200,
            R"({"success": true, "class_teachers": [{"id": 7, "full_name": "Musa"}, {"id": "8", "full_name": "Ade"},
                {"id": 9.0, "staff_id": "2"}, {"id": 10.0, "teacher_name": "Kemi"}]})",
            u"[7:Musa,10:Kemi]"_s);
        row("communication book", u"childCommunications"_s, u"/admin/communication/12"_s, 200,
            R"({"success": true, "communications": [{"id": 4}], "data": [{"id": 5}]})", u"[4]"_s);

        const QString documents = u"/admin/settings/documents/parent-students"_s;
        // The text "x" is no object and is skipped, but an object whose name is null is kept as a
        // document with an empty name. The number 12 becomes the text "12".
        row("documents", u"publicDocuments"_s, documents, 200,
            R"({"success": true, "data": [{"name": "Rules.pdf"}, "x", {"name": null}, {"name": 12}]})",
            u"[Rules.pdf,(empty),12]"_s);
        row("documents: data an object", u"publicDocuments"_s, documents, 200,
            R"({"success": true, "data": {"name": "Rules.pdf"}})", u"[]"_s);

        const QString qr = u"/attendance/qr/my/12"_s;
        row("QR code", u"childQrCode"_s, qr, 200,
            R"({"success": true, "student_name": "Chidi", "class_name": "JS2", "image_base64": "iVBO"})",
            u"Chidi|JS2|iVBO"_s);
        row("QR code without image", u"childQrCode"_s, qr, 200, R"({"success": true, "student_name": "Chidi"})",
            u"error: The QR code is not available yet."_s);
        row("QR code with an empty image", u"childQrCode"_s, qr, 200, R"({"success": true, "image_base64": ""})",
            u"error: The QR code is not available yet."_s);
        // The two readers meet here: the balance comes from the text "15,000" inside "data", and
        // the boolean false marks the child as having no fee record.
        row("balance", u"childFeeBalance"_s, u"/admin/fee/balance/12"_s, 200,
            R"({"success": true, "data": {"balance": "15,000", "has_record": false}})", u"||0|0|15000|no record"_s);
    }
    void replies() {
        QFETCH(QString, call);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        RepoRig rig;
        // The start of a payment is the one POST in the table of calls. Another writing operation
        // added there has to be named here as well, or its reply would be registered under GET and
        // not be found.
        rig.backend.on(call == u"initiatePayment"_s ? "POST" : "GET", path, FakeReply::json(status, body));
        QCOMPARE(rig.run(call), expected);
    }

    // A failure of the network reaches the caller as the client made it.
    void transportFailurePassesUnchanged() {
        RepoRig rig;
        FakeReply cut = FakeReply::ok();
        cut.drop = FakeReply::Drop::BeforeReply;
        rig.backend.on("GET", u"/admin/communication/announcement/latest"_s, cut);
        // This call turns one kind of refusal into an empty list, so it also has to show that a
        // lost connection is not mistaken for having no announcements.
        const ApiResult<QList<Announcement>> result = QCoro::waitFor(rig.repo->latestAnnouncements());
        QVERIFY(result.hasError());
        QVERIFY(result.error().isTransportError());
    }

    // A payment start whose reply never came may have opened a payment all the same: the failure says so after the
    // client's own words. A read's failure does not (above).
    void paymentStartWhoseReplyNeverCameSaysSo() {
        RepoRig rig;
        FakeReply cut = FakeReply::ok();
        cut.drop = FakeReply::Drop::BeforeReply;
        rig.backend.on("POST", kInitPath, cut);
        const ApiResult<PaystackInitResult> result =
            QCoro::waitFor(rig.repo->initiatePayment(4, 5000, u"School fees"_s, std::nullopt, std::nullopt));
        QVERIFY(result.hasError());
        // Callers can ask this of the error without reading its text. It matters because trying
        // again after such a failure may begin a second payment.
        QVERIFY(mayHaveBeenApplied(result.error()));
        QCOMPARE(result.error().message(),
                 u"The server closed the connection before the reply was complete. "_s + kWriteMayHaveBeenMade);
        // The request went out once. A client that repeated a POST after a cut connection could
        // start the payment twice.
        QCOMPARE(rig.backend.requests("POST", kInitPath).size(), 1);
    }

    // ---- The payment flow ----

    // Each row scripts the start reply, the status replies (the last repeats) and the launcher, then runs steps:
    // start, start again, tick (3 s), ticks:N, reset, checkNow, recheck, release (held replies), dispose, and
    // "=Phase" to check the phase on the way.
    void payFlow_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QList<QByteArray>>("statuses");
        QTest::addColumn<bool>("launcherOpens");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("amount");  // -1: none
        // The counters are, in order: addresses handed to the launcher (also when it refuses),
        // start requests, status requests for ZA-1 and runs of the completion callback.
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("checks");
        QTest::addColumn<int>("completions");

        const QByteArray https = initReply("https://pay.example/checkout/ZA-1");
        const QList<QByteArray> pending{kPending};
        // No tick is needed: the first status request goes out as soon as the page has been
        // opened, so a payment that is already complete ends the flow at once.
        QTest::newRow("completed at the first check")
            << https << QList<QByteArray>{kCompleted} << true << QStringList{u"start"_s} << u"Completed"_s << QString()
            << 5000.0 << 1 << 1 << 1 << 1;
        // The first check, made by the start itself, is pending, and the tick makes the second
        // one. The scheme in capitals shows that the address check ignores case.
        QTest::newRow("the charged amount replaces the entered one")
            << initReply("HTTPS://pay.example/c", 5100) << QList<QByteArray>{kPending, kCompleted} << true
            << QStringList{u"start"_s, u"=AwaitingConfirmation"_s, u"tick"_s} << u"Completed"_s << QString() << 5100.0
            << 1 << 1 << 2 << 1;
        // The second start comes while the first is held and the third while the payment waits for
        // its confirmation; both are ignored. That leaves one start request and one status request
        // for three calls.
        QTest::newRow("a second start while starting sends nothing")
            << "held " + https << pending << true
            << QStringList{u"start"_s, u"start"_s, u"=Initiating"_s, u"release"_s, u"start"_s}
            << u"AwaitingConfirmation"_s << QString() << 5000.0 << 1 << 1 << 1 << 0;
        // These addresses have a foreign scheme, no scheme at all or a malformed host. The flow
        // must fail before the launcher is called, so opened is 0 and no status is asked for,
        // though the start request itself was made.
        for (const char* address : {"mailto:bursar@school.example", "javascript:alert(1)", "pay.example/checkout",
                                    "ftp://pay.example/x", "https://pay example/%zz"}) {
            QTest::newRow(address) << initReply(address) << pending << true << QStringList{u"start"_s} << u"Failed"_s
                                   << u"The server returned an invalid payment link."_s << 5000.0 << 0 << 1 << 0 << 0;
        }
        // The launcher is asked once and refuses, so opened is 1. No polling begins after that,
        // which is why the number of checks is 0.
        QTest::newRow("the browser could not be opened")
            << https << pending << false << QStringList{u"start"_s} << u"Failed"_s
            << u"Could not open the payment page in a browser."_s << 5000.0 << 1 << 1 << 0 << 0;
        QTest::newRow("start refused by the server")
            << QByteArray(R"(422 {"success": false, "message": "Amount below the minimum."})") << pending << true
            << QStringList{u"start"_s} << u"Failed"_s << u"Amount below the minimum."_s << 5000.0 << 0 << 1 << 0 << 0;
        QTest::newRow("start reply without an address")
            << QByteArray(R"({"success": true, "reference": "ZA-1"})") << pending << true << QStringList{u"start"_s}
            << u"Failed"_s << u"The payment page could not be created. Try again."_s << 5000.0 << 0 << 1 << 0 << 0;
        QTest::newRow("failed with the gateway's reason")
            << https
            << QList<QByteArray>{R"({"success": true, "data": {"status": "failed", "failed_reason": "Declined"}})"}
            << true << QStringList{u"start"_s} << u"Failed"_s << u"Declined"_s << 5000.0 << 1 << 1 << 1 << 0;
        QTest::newRow("failed without a reason")
            << https << QList<QByteArray>{R"({"success": true, "data": {"status": "failed"}})"} << true
            << QStringList{u"start"_s} << u"Failed"_s << u"Paystack reported the payment as failed."_s << 5000.0 << 1
            << 1 << 1 << 0;
        // An error on a status request says nothing about the payment, so the flow stays in
        // AwaitingConfirmation and the next tick asks again.
        QTest::newRow("a failed status request is asked again at the next tick")
            << https << QList<QByteArray>{R"(500 {"message": "Busy"})", kCompleted} << true
            << QStringList{u"start"_s, u"=AwaitingConfirmation"_s, u"tick"_s} << u"Completed"_s << QString() << 5000.0
            << 1 << 1 << 2 << 1;
        // With 3 s between ticks, 40 ticks make exactly 120 s, which is still inside the window.
        // The opening check and those 40 make 41 requests; the tick at 123 s times out without
        // asking. checkNow opens a second window of the same shape, one check at once and 40 by
        // tick, so the total is 82.
        QTest::newRow("pending past 120 s times out; checking again polls at once for a new window")
            << https << pending << true
            << QStringList{u"start"_s,
                           u"ticks:40"_s,
                           u"=AwaitingConfirmation"_s,
                           u"tick"_s,
                           u"=TimedOut"_s,
                           u"checkNow"_s,
                           u"=AwaitingConfirmation"_s,
                           u"ticks:40"_s,
                           u"=AwaitingConfirmation"_s,
                           u"tick"_s}
            << u"TimedOut"_s
            << u"We could not confirm the payment yet. If you completed it, your balance will update automatically. "
               u"Tap \"Check again\" in a moment."_s
            << 5000.0 << 1 << 1 << 82 << 0;
        // The 41 pending replies use up the first window, one at the start and 40 by tick. Request
        // 42, sent by checkNow, gets the completed reply, so the callback runs once even after a
        // time-out.
        QTest::newRow("checking again after the time-out finds the payment completed")
            << https << (QList<QByteArray>(41, kPending) << kCompleted) << true
            << QStringList{u"start"_s, u"ticks:40"_s, u"tick"_s, u"=TimedOut"_s, u"checkNow"_s} << u"Completed"_s
            << QString() << 5000.0 << 1 << 1 << 42 << 1;
        // One check at the start, 30 by tick, one from recheck and 40 more give 72. The ticks add
        // up to 210 s, far beyond 120 s, so the flow could not still be waiting if recheck had
        // kept the old window.
        QTest::newRow("recheck starts a window even before the time-out")
            << https << pending << true << QStringList{u"start"_s, u"ticks:30"_s, u"recheck"_s, u"ticks:40"_s}
            << u"AwaitingConfirmation"_s << QString() << 5000.0 << 1 << 1 << 72 << 0;
        // The late reply says "completed", yet the flow stays Idle, keeps no amount and does not
        // run the callback. The last tick sends nothing, since reset has stopped the polling.
        QTest::newRow("reset while a completed reply is out: discarded")
            << https << QList<QByteArray>{"held " + kCompleted} << true
            << QStringList{u"start"_s, u"reset"_s, u"release"_s, u"tick"_s} << u"Idle"_s << QString() << -1.0 << 1 << 1
            << 1 << 0;
        // The first check is held over three ticks, and none of them sends another. After the
        // release the fourth tick makes the second request, so there are 2 checks and not 5.
        QTest::newRow("slow replies never overlap")
            << https << QList<QByteArray>{"held " + kPending, kCompleted} << true
            << QStringList{u"start"_s,   u"tick"_s, u"tick"_s, u"tick"_s, u"=AwaitingConfirmation"_s,
                           u"release"_s, u"tick"_s}
            << u"Completed"_s << QString() << 5000.0 << 1 << 1 << 2 << 1;
        // Two checks without a single tick: checkNow sends its request without waiting for the
        // timer.
        QTest::newRow("checkNow while waiting asks at once")
            << https << QList<QByteArray>{kPending, kCompleted} << true << QStringList{u"start"_s, u"checkNow"_s}
            << u"Completed"_s << QString() << 5000.0 << 1 << 1 << 2 << 1;
        // The start reply arrives after dispose, so the phase stays at Initiating, where it was at
        // that moment, and the address is not opened. Unlike reset, dispose keeps the entered
        // amount in the state.
        QTest::newRow("nothing changes after dispose")
            << "held " + https << pending << true << QStringList{u"start"_s, u"dispose"_s, u"release"_s}
            << u"Initiating"_s << QString() << 5000.0 << 0 << 1 << 0 << 0;
        // The server has already been asked, so starts is 1, but the address that comes back
        // belongs to a payment the parent has left and must not open a browser page.
        QTest::newRow("a start abandoned by reset is not opened")
            << "held " + https << pending << true << QStringList{u"start"_s, u"reset"_s, u"release"_s} << u"Idle"_s
            << QString() << -1.0 << 0 << 1 << 0 << 0;
        // Completed is an end state that allows a new start. The single scripted status repeats,
        // so the second payment completes as well and the counters reach 2.
        QTest::newRow("a new payment after a completed one")
            << https << QList<QByteArray>{kCompleted} << true << QStringList{u"start"_s, u"=Completed"_s, u"start"_s}
            << u"Completed"_s << QString() << 5000.0 << 2 << 2 << 2 << 2;
    }
    void payFlow() {
        QFETCH(QByteArray, start);
        QFETCH(QList<QByteArray>, statuses);
        QFETCH(bool, launcherOpens);
        QFETCH(QStringList, steps);
        QFETCH(QString, phase);
        QFETCH(QString, message);
        QFETCH(double, amount);
        QFETCH(int, opened);
        QFETCH(int, starts);
        QFETCH(int, checks);
        QFETCH(int, completions);

        FlowRig rig;
        rig.repo.backend.on("POST", kInitPath, scripted(start));
        // The sequence hands out one reply per status request, so the row's order decides which
        // check sees which answer. The replies are registered before the first step, because a
        // start may poll at once.
        QList<FakeReply> replies;
        for (const QByteArray& status : statuses) {
            replies << scripted(status);
        }
        rig.repo.backend.onSequence("GET", kStatusPath, replies);
        rig.launcher->result = launcherOpens;

        for (const QString& step : steps) {
            if (step == u"start"_s) {
                // The coroutine is left running on purpose. Awaiting it here would hang the rows
                // whose start reply is held, because a later step releases it.
                runStart(&rig, 5000);
            } else if (step == u"tick"_s) {
                rig.clock->advance(FeeController::kPollInterval);
            } else if (step.startsWith(u"ticks:"_s)) {
                for (int i = step.mid(6).toInt(); i > 0; --i) {
                    // Settling after each tick lets the reply arrive before the next one. A tick
                    // that finds a request still out sends nothing, so advancing 40 times in a row
                    // would leave the check count short.
                    rig.clock->advance(FeeController::kPollInterval);
                    QVERIFY(rig.settle());
                }
            } else if (step == u"reset"_s) {
                rig.controller->reset();
            } else if (step == u"checkNow"_s) {
                rig.controller->checkNow();
            } else if (step == u"recheck"_s) {
                rig.controller->recheck();
            } else if (step == u"dispose"_s) {
                rig.controller->dispose();
            } else if (step == u"release"_s) {
                // A request needs some turns of the event loop to reach the backend. Releasing
                // before it is held would release nothing and leave the reply stuck.
                QTRY_VERIFY(rig.held() > 0);
                rig.repo.backend.releaseHeld();
                QTRY_COMPARE(rig.held(), 0);
            } else if (step.startsWith(u'=')) {
                QCOMPARE(phaseName(rig.controller->state().phase), step.mid(1));
                // A phase check sends nothing, so there is nothing to wait for, and the settle()
                // below is skipped.
                continue;
            } else {
                // A mistyped step ends the test here; passing over it would let the row succeed
                // without having done what it says.
                QFAIL(qPrintable(u"unknown step "_s + step));
            }
            QVERIFY(rig.settle());
        }
        QTRY_VERIFY(rig.startsRunning == 0 || rig.held() > 0);

        const PayFlowState& state = rig.controller->state();
        QCOMPARE(phaseName(state.phase), phase);
        QCOMPARE(state.failureMessage.value_or(QString()), message);
        // -1 stands for no amount, which a real amount cannot be confused with; 0 would hide the
        // difference between none and zero.
        QCOMPARE(state.amount.value_or(-1), amount);
        QCOMPARE(int(rig.launcher->opened.size()), opened);
        QCOMPARE(int(rig.repo.backend.requests("POST", kInitPath).size()), starts);
        QCOMPARE(rig.statusRequests(), checks);
        QCOMPARE(rig.completions, completions);
        // Polling runs only while a payment waits for its confirmation.
        QCOMPARE(rig.clock->activeTimerCount() > 0, state.phase == PayFlowPhase::AwaitingConfirmation);
        if (opened > 0) {
            // The host is read from the address after QUrl parsed it, so the row with the scheme
            // in capitals passes too.
            QCOMPARE(rig.launcher->opened.last().host(), u"pay.example"_s);
        }
    }

    // Reset and a new payment while the old one's status request is out: that answer, "completed" though it is, is
    // not applied to the new payment, whose polling begins at the first tick after it returned.
    void restartWhileAStatusIsOut() {
        FlowRig rig;
        // The two starts get different references, so each payment has its own status path and its
        // requests can be counted apart.
        rig.repo.backend.onSequence(
            "POST", kInitPath,
            {scripted(initReply("https://pay.example/a")), scripted(initReply("https://pay.example/b", 0, "ZA-2"))});
        rig.repo.backend.on("GET", kStatusPath, scripted("held " + kCompleted));
        rig.repo.backend.on("GET", u"/admin/fee/paystack/status/ZA-2"_s, scripted(kPending));
        runStart(&rig, 5000);
        QVERIFY(rig.settle());
        rig.controller->reset();
        runStart(&rig, 7000);
        // settle() would return at once here, because the first payment's status request is still
        // held. The wait is therefore on the start itself.
        QTRY_COMPARE(rig.startsRunning, 0);
        QCOMPARE(rig.controller->state().reference.value_or(QString()), u"ZA-2"_s);
        QTRY_COMPARE(rig.held(), 1);
        rig.repo.backend.releaseHeld();
        QTRY_VERIFY(!rig.controller->isStatusInFlight());
        // The second payment has been opened but not yet checked: its first check could not go out
        // while the old request was in flight. The old answer, once released, neither moves the
        // phase on nor runs the callback.
        QCOMPARE(phaseName(rig.controller->state().phase), u"CheckoutOpened"_s);
        QCOMPARE(rig.completions, 0);
        QCOMPARE(rig.repo.backend.requests("GET", u"/admin/fee/paystack/status/ZA-2"_s).size(), qsizetype(0));

        // One interval later the new payment's first check goes out and is answered with pending,
        // which brings the phase to AwaitingConfirmation.
        rig.clock->advance(FeeController::kPollInterval);
        QVERIFY(rig.settle());
        QCOMPARE(phaseName(rig.controller->state().phase), u"AwaitingConfirmation"_s);
        QCOMPARE(rig.repo.backend.requests("GET", u"/admin/fee/paystack/status/ZA-2"_s).size(), qsizetype(1));
        QCOMPARE(rig.launcher->opened.size(), qsizetype(2));
    }

    // What the state carries through a payment, and what the state signal reports.
    void payFlowState() {
        FlowRig rig;
        rig.repo.backend.on("POST", kInitPath, scripted(initReply("https://pay.example/c")));
        rig.repo.backend.on("GET", kStatusPath, scripted(kCompleted));
        QList<PayFlowState> seen;
        // Connected before the start, and each state is copied into the list, so the first change
        // is caught and later ones do not overwrite it.
        connect(rig.controller.get(), &FeeController::stateChanged, this,
                [&seen](const PayFlowState& state) { seen << state; });
        // The clock is not advanced in this test, so startedAt has to equal this time exactly.
        const QDateTime started = rig.clock->now();
        runStart(&rig, 2500);
        QVERIFY(rig.settle());

        QStringList phases;
        for (const PayFlowState& state : seen) {
            phases << phaseName(state.phase);
        }
        // One signal per phase, in this order. A repeated or skipped report would change the list,
        // even if the final state were right.
        QCOMPARE(phases,
                 (QStringList{u"Initiating"_s, u"CheckoutOpened"_s, u"AwaitingConfirmation"_s, u"Completed"_s}));
        // The reference comes with the server's reply, so the first state reported has the entered
        // amount but no reference yet.
        QVERIFY(!seen.first().reference);
        QCOMPARE(seen.first().amount.value_or(0), 2500.0);
        const PayFlowState& done = seen.last();
        // What the last signal carried must equal what state() returns, so a listener and a caller
        // see the same thing.
        QCOMPARE(done, rig.controller->state());
        QCOMPARE(done.reference.value_or(QString()), u"ZA-1"_s);
        QCOMPARE(done.feeId.value_or(0), qint64(77));
        QCOMPARE(done.startedAt.value_or(QDateTime()), started);
        QVERIFY(!done.failureMessage);
        // The body is read back from the recorded request to show that the controller passes the
        // student and the term through the repository unchanged.
        const Json sent = parsed(rig.repo.backend.requests("POST", kInitPath).first().body);
        QCOMPARE(sent.at("student_id").get<qint64>(), qint64(15));
        QCOMPARE(QString::fromStdString(sent.at("term").get<std::string>()), u"First Term"_s);

        rig.controller->reset();
        // Compared with a default state, so a field added to the state and forgotten in reset()
        // shows up here, provided that equality covers it.
        QCOMPARE(rig.controller->state(), PayFlowState{});
        // Check again needs a reference.
        rig.controller->recheck();
        QCOMPARE(rig.controller->state(), PayFlowState{});
    }
};

// Creates a QCoreApplication, which supplies the event loop the waits and the network need without
// requiring a display. The generated moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstParentData)
#include "tst_parent_data.moc"
