// The student workspace's records, its repository against the fake backend, the 25-second guard of the
// student loaders, and signing a student in and out.

#include <QtTest>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/format/text_format.h"
#include "core/platform/platform_providers.h"
#include "shells/student/data/current_student_id_provider.h"
#include "shells/student/data/student_providers.h"
#include "shells/student/data/student_repository.h"
#include "tests/support/fake_backend.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;
using zorvi::test::RecordedRequest;
using zorvi::test::TestClock;

namespace {

// Rows and expectations go through here, so the text has to be valid JSON. Wrong kinds and missing
// keys are what the records must cope with; broken syntax is not tested.
Json parsed(const QByteArray& text) {
    return Json::parse(text.toStdString());
}

// Given to the client as its second argument; it completes at once with true, so no repository
// test waits on it.
QCoro::Task<bool> noSignOut() {
    co_return true;
}

// Given to the client as its third argument; it completes with an empty optional, so the
// repository tests run without a token.
QCoro::Task<std::optional<QString>> noToken() {
    co_return std::nullopt;
}

// The repository on a client of the fake backend, with a test clock.
struct Repo {
    // Declared first and so destroyed last: members go in reverse order, which takes down the
    // repository and this struct's hold on the client before the backend they talk to.
    FakeBackend backend;
    // Shared with the repository, which stamps request bodies from it. The time stands at
    // 2026-01-05 09:00 until a test moves it, so expected bodies can hold a fixed time.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<StudentRepository> repo;

    Repo() {
        // Started before baseUrl() is read on the next line, so the client is built with the
        // address of a running backend.
        backend.start();
        api = std::make_shared<ApiClient>(backend.baseUrl(), &noSignOut, &noToken);
        repo = std::make_unique<StudentRepository>(api, clock);
    }

    // The body of the only request to method + path.
    Json sentBody(const QByteArray& method, const QString& path) const {
        const QList<RecordedRequest> sent = backend.requests(method, path);
        // QVERIFY would not compile here, because it returns without a value and this function
        // returns Json. The abort also keeps sent[0] below from reading an empty list, and it
        // catches a request sent twice as well as one not sent.
        if (sent.size() != 1) {
            qFatal("expected one request to %s", qPrintable(path));
        }
        return Json::parse(sent[0].body.toStdString());
    }
};

// Comparing this text instead of testing hasError() makes a failed check print the error's
// message. A success has its own marker, so it cannot be mistaken for an error with an empty
// message.
template <typename T>
QString errorOf(const ApiResult<T>& result) {
    return result.hasError() ? result.error().message() : u"(success)"_s;
}

// A request that throws instead of completing with a result.
QCoro::Task<ApiResult<int>> throwing(bool asStudentError) {
    // The exception does not leave the call itself: a coroutine stores it in the task, and it
    // comes out where the task is awaited. That is the path guardedRequest has to handle.
    if (asStudentError) {
        throw StudentApiException(u"Exam closed."_s);
    }
    // Not a StudentApiException, so the guard has to replace it with its general message.
    throw std::runtime_error("socket gone");
    // Not reached, but the co_return keyword is what makes this function a coroutine. Without it
    // both throws would leave the call directly, before there is a task to await.
    co_return ApiResult<int>(0);
}

// The providers of the app on the fake backend, with storage in memory and a test clock. Tests of
// loaders and sign-in state use this instead of Repo, so that requests pass through the real
// providers.
struct Providers {
    FakeBackend backend;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    // Declared last so that it is destroyed first, while the backend and the clock its overrides
    // refer to still exist. Tests declare their subscriptions after this struct, so those end
    // before the container does.
    std::unique_ptr<ProviderContainer> container;

    Providers() {
        // Has to come before the container is built, because baseUrlProvider is overridden with a
        // fixed value read at that moment.
        backend.start();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            secureStorageProvider.overrideWithValue(
                std::shared_ptr<SecureStorage>(std::make_shared<zorvi::test::MemorySecureStorage>())),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
            baseUrlProvider.overrideWithValue(backend.baseUrl()),
        });
    }
};

}  // namespace

// Qt Test runs the private slots one after another, and a slot ending in _data supplies the rows
// for the test of the same name. Tests that send requests build their own Repo or Providers, so
// recorded requests, clock and signed-in student do not carry over from one test or row to the
// next.
class TstStudentData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other tests and points QStandardPaths at separate test locations, so a
    // path resolved through it does not lead to the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- Records ----

    // "duration_minutes" of an exam (fallback 60) and "id" (fallback 0) read the same value.
    void integers_data() {
        QTest::addColumn<QByteArray>("value");  // empty: the key is missing
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("id");
        QTest::newRow("missing") << QByteArray() << qint64(60) << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(60) << qint64(0);
        QTest::newRow("number") << QByteArray("45") << qint64(45) << qint64(45);
        // A zero that was sent is a value, not a gap: the fallback of 60 must not replace it.
        QTest::newRow("zero stays zero") << QByteArray("0") << qint64(0) << qint64(0);
        QTest::newRow("text") << QByteArray(R"("45")") << qint64(45) << qint64(45);
        QTest::newRow("text not a number") << QByteArray(R"("abc")") << qint64(60) << qint64(0);
        // Text has to be a whole number. "12.5" gives the fallbacks 60 and 0, while the bare
        // number 12.9 in the next row is accepted and cut to 12.
        QTest::newRow("text of a real") << QByteArray(R"("12.5")") << qint64(60) << qint64(0);
        QTest::newRow("real cut toward zero") << QByteArray("12.9") << qint64(12) << qint64(12);
        // Cutting toward zero gives -3; rounding down would give -4.
        QTest::newRow("negative real") << QByteArray("-3.7") << qint64(-3) << qint64(-3);
        // A boolean does not count as 1 here, unlike in a plain C++ conversion.
        QTest::newRow("boolean") << QByteArray("true") << qint64(60) << qint64(0);
        QTest::newRow("list") << QByteArray("[1]") << qint64(60) << qint64(0);
        QTest::newRow("object") << QByteArray(R"({"a": 1})") << qint64(60) << qint64(0);
    }
    void integers() {
        QFETCH(QByteArray, value);
        QFETCH(qint64, duration);
        QFETCH(qint64, id);
        // The value is pasted in as raw JSON, so text rows bring their own quotes: the row "text"
        // becomes {"duration_minutes": "45", "id": "45"}. Empty bytes would give broken JSON,
        // hence the separate empty object.
        const Json json =
            value.isEmpty() ? Json::object() : parsed("{\"duration_minutes\": " + value + ", \"id\": " + value + "}");
        const StudentExam exam = StudentExam::fromJson(json);
        QCOMPARE(exam.durationMinutes, duration);
        QCOMPARE(exam.id, id);
        // The same object is read as a student and as a question too, so that the id follows the
        // same conversion in all three records.
        QCOMPARE(Student::fromJson(json).id, id);
        QCOMPARE(student::CbtQuestion::fromJson(json).id, id);
    }

    // Every record read from an empty object, from wrong kinds and from a value that is not an object.
    void defaultsForMissingKeysAndWrongKinds() {
        // An object without keys, two values that are not objects, and an object whose keys exist
        // but hold the wrong kinds. All four must read alike, without an exception.
        const QList<Json> inputs = {Json::object(), Json::array(), Json("text"),
                                    parsed(R"({"id": [], "name": null, "class_name": null, "options": "A",
                                               "missed": {"a": 1}, "exam_practice": 3, "data": [],
                                               "page_urls": {}, "pages": "x", "chosen_option": null})")};
        for (const Json& json : inputs) {
            QCOMPARE(Student::fromJson(json), Student());
            // Written out field by field so that the fallback of 60 minutes is checked as a
            // number, not against whatever a default-made exam happens to hold.
            QCOMPARE(StudentExam::fromJson(json), (StudentExam{0, {}, {}, {}, 60, 0, false}));
            QCOMPARE(student::CbtQuestion::fromJson(json), student::CbtQuestion());
            QCOMPARE(AttemptAnalysis::fromJson(json), AttemptAnalysis());
            QCOMPARE(MissedQuestion::fromJson(json), MissedQuestion());
            QCOMPARE(ExamPracticeOption::fromJson(json), ExamPracticeOption());
            QCOMPARE(StandalonePracticeOption::fromJson(json), StandalonePracticeOption());
            QVERIFY(PracticeOptions::fromJson(json).isEmpty());
            QCOMPARE(EssayPaper::fromJson(json), EssayPaper());
            // The null clock is deliberate input: with no start time to measure from, reading must
            // succeed without a clock from the caller.
            const AttemptStart start = AttemptStart::fromJson(json, nullptr);
            QCOMPARE(start.attemptId, 0);
            // A missing exam id stays an empty optional, unlike attemptId, which falls back to 0.
            // Callers can therefore tell "no exam" from an id.
            QVERIFY(!start.examId);
            QCOMPARE(start.durationMinutes, 60);
            QCOMPARE(start.serverElapsed, 0us);
        }
    }

    void readsEveryField() {
        // One object serves both the student and the exam; each record picks its own keys and
        // ignores the others. Some values come in an unusual kind on purpose: a numeric admission
        // number, a real duration and a question count as text.
        const Json json = parsed(R"({"id": 7, "name": "Ada Obi", "class_name": "JSS 2", "admission_number": 1042,
            "subject": "Maths", "term": "First Term", "session": "2025/2026", "duration_minutes": 30.0,
            "cbt_question_count": "20", "essay_visible": true})");
        // The admission number 1042 arrives as a number and is kept as the text "1042".
        QCOMPARE(Student::fromJson(json), (Student{7, u"Ada Obi"_s, u"JSS 2"_s, u"1042"_s}));
        QCOMPARE(StudentExam::fromJson(json),
                 (StudentExam{7, u"Maths"_s, u"First Term"_s, u"2025/2026"_s, 30, 20, true}));

        const auto question = student::CbtQuestion::fromJson(
            parsed(R"({"id": 3, "question_text": "2<sup>3</sup> = ?", "options": {"a": "x", "b": 2, "c": null},
                       "chosen_option": "b", "question_number": 1})"));
        QCOMPARE(question.questionText, u"2<sup>3</sup> = ?"_s);
        // Option letters are made upper case, the number 2 becomes text, and a null option keeps
        // its letter with an empty text instead of being dropped.
        const QList<std::pair<QString, QString>> options = {{u"A"_s, u"x"_s}, {u"B"_s, u"2"_s}, {u"C"_s, QString()}};
        QCOMPARE(question.options, options);
        // The chosen letter is passed on as it came: "b" stays lower case although the option's
        // own letter became "B". Code that matches the two has to allow for that.
        QCOMPARE(question.chosenOption, u"b"_s);

        const auto analysis = AttemptAnalysis::fromJson(parsed(R"({"score": "8", "total": 10, "missed": [
            {"question_number": 2, "question_text": "Q2", "correct_option": "C", "chosen_option": "A"},
            "skipped", {"question_number": 5, "correct_option": "B", "chosen_option": ""}]})"));
        QCOMPARE(analysis.score, 8);
        QCOMPARE(analysis.total, 10);
        // Three entries were sent; the bare text "skipped" is not an object and is left out, so
        // two remain.
        QCOMPARE(analysis.missed.size(), 2);
        QCOMPARE(analysis.missed[0], (MissedQuestion{2, u"Q2"_s, u"C"_s, u"A"_s}));
        // A blank chosen option means the question was not answered and becomes an empty optional,
        // while the missing question text becomes an empty string.
        QCOMPARE(analysis.missed[1], (MissedQuestion{5, QString(), u"B"_s, std::nullopt}));
    }

    void optionsAndChosenOption_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<std::optional<QString>>("chosen");
        // A list has no letters, so no options are read from it, yet the chosen option of the same
        // question is still kept.
        QTest::newRow("options as a list") << QByteArray(R"({"options": ["x", "y"], "chosen_option": "A"})")
                                           << QStringList() << std::optional<QString>(u"A"_s);
        // The options follow the order of the reply, D before A; sorting them by letter would
        // break this row. It also relies on Json keeping its keys in the order of the text.
        QTest::newRow("reply order kept") << QByteArray(R"({"options": {"d": 1, "a": 2}, "chosen_option": ""})")
                                          << QStringList{u"D"_s, u"A"_s} << std::optional<QString>();
        // "a" and "A" are the same letter once in upper case. The later one adds no third option,
        // and A stays in front of B.
        QTest::newRow("same letter twice keeps its place")
            << QByteArray(R"({"options": {"a": 1, "b": 2, "A": 3}, "chosen_option": null})")
            << QStringList{u"A"_s, u"B"_s} << std::optional<QString>();
    }
    void optionsAndChosenOption() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, letters);
        QFETCH(std::optional<QString>, chosen);
        const auto question = student::CbtQuestion::fromJson(parsed(json));
        QStringList seen;
        // Only the letters and their order are compared here; the option texts are covered in
        // readsEveryField.
        for (const auto& option : question.options) {
            seen << option.first;
        }
        QCOMPARE(seen, letters);
        QCOMPARE(question.chosenOption, chosen);
    }

    void essayVisible_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("visible");
        // A real boolean in essay_visible decides alone. Only without one do has_essay and
        // essay_enabled count, and then essay_enabled is taken as on when it is missing.
        QTest::newRow("flag false wins over an essay")
            << QByteArray(R"({"essay_visible": false, "has_essay": 1})") << false;
        QTest::newRow("flag true") << QByteArray(R"({"essay_visible": true, "has_essay": 0})") << true;
        QTest::newRow("no flag, essay, enabled by default") << QByteArray(R"({"has_essay": 1})") << true;
        QTest::newRow("no flag, essay disabled") << QByteArray(R"({"has_essay": 1, "essay_enabled": 0})") << false;
        QTest::newRow("no flag, no essay") << QByteArray(R"({"essay_enabled": 1})") << false;
        // The text "true" is not a boolean, so the other two keys decide: has_essay "2" and
        // essay_enabled "1" are read as numbers, both are non-zero, and the essay shows. The next
        // row has the same text flag but no essay, and gives false.
        QTest::newRow("flag as text is no flag")
            << QByteArray(R"({"essay_visible": "true", "has_essay": "2", "essay_enabled": "1"})") << true;
        QTest::newRow("flag as text, no essay") << QByteArray(R"({"essay_visible": "true"})") << false;
    }
    void essayVisible() {
        QFETCH(QByteArray, json);
        QFETCH(bool, visible);
        QCOMPARE(StudentExam::fromJson(parsed(json)).essayVisible, visible);
    }

    void attemptStartReadsTheExam() {
        const auto clock = std::make_shared<TestClock>();
        const auto start =
            AttemptStart::fromJson(parsed(R"({"attempt_id": "31", "resumed": true, "exam": {"id": 4, "subject": "Maths",
                       "class_name": "JSS 1", "duration_minutes": "45"}})"),
                                   clock);
        QCOMPARE(start.attemptId, 31);
        QCOMPARE(start.examId, std::optional<qint64>(4));
        QCOMPARE(start.subject, u"Maths"_s);
        QCOMPARE(start.className, u"JSS 1"_s);
        // The clock has not moved since the reply was read, so the creation time must equal its
        // present time exactly.
        QCOMPARE(start.createdAt(), clock->now());
        // Without a start time nothing counts as elapsed, so the full 45 minutes are left.
        QCOMPARE(start.remaining(), std::chrono::microseconds(45min));

        // A null id inside the exam gives an empty optional, not id 0.
        QVERIFY(!AttemptStart::fromJson(parsed(R"({"exam": {"id": null}})"), clock).examId);
        // Zero minutes is kept as sent and leaves no time; the fallback of 60 applies only to a
        // missing or unreadable duration.
        QCOMPARE(AttemptStart::fromJson(parsed(R"({"exam": {"duration_minutes": 0}})"), clock).remaining(), 0us);
        // Durations beyond every exam once overflowed when turned into microseconds.
        QVERIFY(AttemptStart::fromJson(parsed(R"({"exam": {"duration_minutes": 9223372036854775807}})"), clock)
                    .remaining() > std::chrono::hours(24 * 365 * 1000));
        // The other end of the range: a huge negative duration must come out as no time left,
        // neither below zero nor wrapped round to a large positive value.
        QCOMPARE(AttemptStart::fromJson(parsed(R"({"exam": {"duration_minutes": -9223372036854775808}})"), clock)
                     .remaining(),
                 0us);
    }

    void serverElapsed_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("elapsedSeconds");
        // The server's time alone says nothing about elapsed time, so the result is 0.
        QTest::newRow("no start time") << QByteArray(R"({"server_now": "2026-01-05T10:20:00"})") << qint64(0);
        QTest::newRow("start time unreadable") << QByteArray(R"({"started_at": "soon"})") << qint64(0);
        // The difference is minus twenty minutes. It is held at 0, since a negative elapsed time
        // would give the student more time than the exam has.
        QTest::newRow("server time behind the start")
            << QByteArray(R"({"started_at": "2026-01-05T10:20:00", "server_now": "2026-01-05T10:00:00"})") << qint64(0);
        QTest::newRow("twenty minutes")
            << QByteArray(R"({"started_at": "2026-01-05T10:00:00", "server_now": "2026-01-05T10:20:00"})")
            << qint64(1200);
        // 10:01:00.250 at +01:00 is 09:01:00.250 UTC, one minute after the start. Ignoring the
        // zones would give 61 minutes.
        QTest::newRow("zones and fractions")
            << QByteArray(
                   R"({"started_at": "2026-01-05T09:00:00.250Z", "server_now": "2026-01-05T10:01:00.250+01:00"})")
            << qint64(60);
        // 08:55 to 09:00 is five minutes, or 300 seconds. The row also has a space in place of the
        // T between date and time, which must be accepted.
        QTest::newRow("no server time: the local clock (09:00) stands in")
            << QByteArray(R"({"started_at": "2026-01-05 08:55:00"})") << qint64(300);
    }
    void serverElapsed() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, elapsedSeconds);
        const auto start = AttemptStart::fromJson(parsed(json), std::make_shared<TestClock>());
        QCOMPARE(start.serverElapsed, std::chrono::microseconds(std::chrono::seconds(elapsedSeconds)));
    }

    // The time left counts whichever of the stopwatch and the time of day ran further.
    void remainingFollowsTheFurtherOfStopwatchAndWallClock() {
        const auto clock = std::make_shared<TestClock>();
        // The server reports twenty minutes already used out of sixty, so 40 are left before the
        // local clock moves. Later checks subtract from these 40 the larger of the time on the
        // stopwatch and the time of day passed since this call.
        const auto start = AttemptStart::fromJson(
            parsed(R"({"attempt_id": 1, "started_at": "2026-01-05T10:00:00", "server_now": "2026-01-05T10:20:00",
                       "exam": {"duration_minutes": 60}})"),
            clock);
        QCOMPARE(start.remaining(), std::chrono::microseconds(40min));
        // advance() moves the stopwatch and the time of day together, so both now stand at one
        // minute.
        clock->advance(1min);
        QCOMPARE(start.remaining(), std::chrono::microseconds(39min));
        // The time of day is now 59 minutes before the start while the stopwatch still shows one
        // minute. The larger counts, so turning the computer's clock back wins no time.
        clock->setNow(clock->now().addSecs(-3600));  // the computer's clock turned back
        QCOMPARE(start.remaining(), std::chrono::microseconds(39min));
        // Undoes the hour and adds three minutes: the time of day is 4 minutes past the start and
        // the stopwatch still at 1, so 40 - 4 = 36. Such a gap has to count against the student's
        // time as well.
        clock->setNow(clock->now().addSecs(3600 + 180));  // the wall clock ran while the stopwatch stood
        QCOMPARE(start.remaining(), std::chrono::microseconds(36min));
        // Both are now far past the end of the exam; the time left stops at zero instead of going
        // negative.
        clock->advance(2h);
        QCOMPARE(start.remaining(), 0us);
    }

    void essayPaperPages_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("pages");
        // An empty page_urls counts as absent. Of the three entries in pages, the blank and the
        // null are dropped, which leaves one page.
        QTest::newRow("empty page_urls falls back to pages")
            << QByteArray(R"({"data": {"page_urls": [], "pages": ["p1.png", "", null], "pdf_path": "x"}})")
            << QStringList{u"p1.png"_s};
        // A page_urls with entries wins over pages, and the two are not joined. The number 2
        // becomes the text "2", and without "data" the keys are read from the reply itself.
        QTest::newRow("page_urls first") << QByteArray(R"({"page_urls": ["a.png", 2], "pages": ["b.png"]})")
                                         << QStringList{u"a.png"_s, u"2"_s};
        QTest::newRow("data not an object: the reply itself")
            << QByteArray(R"({"data": "x", "pages": ["b.png"]})") << QStringList{u"b.png"_s};
        // A single text in page_urls is not taken as a list of one page.
        QTest::newRow("no list") << QByteArray(R"({"data": {"page_urls": "a.png"}})") << QStringList();
    }
    void essayPaperPages() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, pages);
        QCOMPARE(EssayPaper::fromJson(parsed(json)).pageUrls, pages);
    }

    void practiceOptions() {
        const auto options = PracticeOptions::fromJson(parsed(R"({"class_name": "JSS 1",
            "exam_practice": ["text", {"id": 9, "subject": "Maths", "question_count": 12},
                              {"exam_id": 4, "id": 9, "duration_minutes": "20"}, {"exam_id": null, "id": 5}],
            "standalone_practice": [{"subject": "English", "class_name": "JSS 1", "duration_minutes": 15,
                                     "question_count": "30"}, null]})"));
        // Four entries were sent; the bare text is left out and the three objects keep their
        // order.
        QCOMPARE(options.examPractice.size(), 3);
        // Without exam_id the plain id 9 is used, and the missing duration becomes 60.
        QCOMPARE(options.examPractice[0], (ExamPracticeOption{9, u"Maths"_s, {}, {}, 60, 12}));
        // With both keys present exam_id wins: 4, not 9.
        QCOMPARE(options.examPractice[1].examId, 4);
        QCOMPARE(options.examPractice[1].durationMinutes, 20);
        // A null exam_id counts as missing, so id 5 is used.
        QCOMPARE(options.examPractice[2].examId, 5);
        QCOMPARE(options.standalonePractice, QList<StandalonePracticeOption>({{u"English"_s, u"JSS 1"_s, 15, 30}}));
        QVERIFY(!options.isEmpty());
    }

    // ---- Repository ----

    void loginSendsTrimmedValuesAndReadsTheStudent() {
        Repo r;
        r.backend.on("POST", u"/admin/cbt/student/login"_s,
                     FakeReply::json(R"({"success": true, "student": {"id": 12, "name": "Ada", "class_name": "JSS 1",
                                         "admission_number": "ZA/001"}})"));
        // waitFor runs an event loop until the coroutine finishes. The spaces and the tab round
        // the two values must not reach the server.
        const auto result = QCoro::waitFor(r.repo->login(u"  ZA/001 "_s, u" 2012-04-01\t"_s));
        QCOMPARE(errorOf(result), u"(success)"_s);
        QCOMPARE(result.data(), (Student{12, u"Ada"_s, u"JSS 1"_s, u"ZA/001"_s}));
        // The whole body is compared, so an extra key fails the test just as a missing one does.
        QCOMPARE(r.sentBody("POST", u"/admin/cbt/student/login"_s),
                 parsed(R"({"admission_number": "ZA/001", "date_of_birth": "2012-04-01"})"));
    }

    void loginRefusesAnIncompleteStudent_data() {
        QTest::addColumn<QByteArray>("reply");
        // Id 0 is also what a missing or unreadable id falls back to, so the login refuses it. The
        // rows below reach the same refusal by other routes.
        QTest::newRow("id 0") << QByteArray(R"({"success": true, "student": {"id": 0, "name": "Ada"}})");
        QTest::newRow("no id") << QByteArray(R"({"success": true, "student": {"name": "Ada"}})");
        QTest::newRow("id not a number") << QByteArray(R"({"success": true, "student": {"id": "x"}})");
        QTest::newRow("no student") << QByteArray(R"({"success": true})");
        QTest::newRow("student not an object") << QByteArray(R"({"success": true, "student": [12]})");
    }
    void loginRefusesAnIncompleteStudent() {
        QFETCH(QByteArray, reply);
        Repo r;
        r.backend.on("POST", u"/admin/cbt/student/login"_s, FakeReply::json(reply));
        const auto result = QCoro::waitFor(r.repo->login(u"ZA/001"_s, u"2012-04-01"_s));
        QVERIFY(result.hasError());
        const ServerRejection* rejection = result.error().asServerRejection();
        // Must come before the pointer is used: on failure QVERIFY leaves the test, so the lines
        // below do not read through null.
        QVERIFY(rejection);
        QCOMPARE(rejection->message, u"Server returned an incomplete student record."_s);
        // The server's reply itself was a success; the repository made this rejection, so there is
        // no HTTP status to report.
        QVERIFY(!rejection->statusCode);
    }

    // Failures of the client reach the caller as it made them.
    void failuresOfTheClientPassThrough() {
        Repo r;
        r.backend.on("POST", u"/admin/cbt/student/login"_s,
                     FakeReply::json(401, R"({"success": false, "message": "Wrong date of birth."})"));
        // The connection is dropped without an answer, which has to show as a transport error and
        // not as a rejection by the server.
        r.backend.on("GET", u"/admin/cbt/student/exams"_s, [](const RecordedRequest&) {
            FakeReply reply = FakeReply::ok();
            reply.drop = FakeReply::Drop::BeforeReply;
            return reply;
        });
        const auto login = QCoro::waitFor(r.repo->login(u"ZA/001"_s, u"2012-04-01"_s));
        QVERIFY(login.hasError() && login.error().isServerRejection());
        QCOMPARE(login.error().message(), u"Wrong date of birth."_s);
        const auto exams = QCoro::waitFor(r.repo->listExams(12));
        QVERIFY(exams.hasError() && exams.error().isTransportError());
    }

    void listExamsAndQuestions() {
        Repo r;
        r.backend.on("GET", u"/admin/cbt/student/exams"_s,
                     FakeReply::json(R"({"success": true, "data": [{"id": 4, "subject": "Maths"}, 7, {"id": 5}]})"));
        // "questions" holds an object instead of a list. That reads as an empty list and a
        // success, not as an error.
        r.backend.on("GET", u"/admin/cbt/attempts/31/questions"_s,
                     FakeReply::json(R"({"success": true, "questions": {"id": 1}})"));
        const auto exams = QCoro::waitFor(r.repo->listExams(12));
        QCOMPARE(errorOf(exams), u"(success)"_s);
        // The number 7 between the two exams is left out, so the second entry is the exam with id
        // 5.
        QCOMPARE(exams.data().size(), 2);
        QCOMPARE(exams.data()[1].id, 5);
        // The exam list was the first request, so it is at index 0; the questions have not been
        // asked for yet.
        QCOMPARE(r.backend.requests()[0].rawQuery, QByteArray("student_id=12"));
        const auto questions = QCoro::waitFor(r.repo->fetchAttemptQuestions(31));
        QCOMPARE(errorOf(questions), u"(success)"_s);
        QVERIFY(questions.data().isEmpty());
    }

    void startAttemptBody_data() {
        QTest::addColumn<std::optional<qint64>>("examId");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QByteArray>("body");
        // The end shared by both bodies. The start time is that of the test clock, written without
        // a zone and with milliseconds.
        const QByteArray tail = R"("client_request_id": "rid-1", "client_started_at": "2026-01-05T09:00:00.000"})";
        // Empty subject and class name are left out of the body, not sent as blank texts.
        QTest::newRow("exam") << std::optional<qint64>(4) << u"exam"_s << QString() << QString()
                              << QByteArray(R"({"student_id": 12, "exam_id": 4, "mode": "exam", )") + tail;
        // Without an exam id the key exam_id is absent, not null; subject and class name say what
        // to practise.
        QTest::newRow("standalone practice")
            << std::optional<qint64>() << u"practice"_s << u"Maths"_s << u"JSS 1"_s
            << QByteArray(R"({"student_id": 12, "mode": "practice", "subject": "Maths", "class_name": "JSS 1", )") +
                   tail;
    }
    void startAttemptBody() {
        QFETCH(std::optional<qint64>, examId);
        QFETCH(QString, mode);
        QFETCH(QString, subject);
        QFETCH(QString, className);
        QFETCH(QByteArray, body);
        Repo r;
        r.backend.on("POST", u"/admin/cbt/attempts/start"_s,
                     FakeReply::json(R"({"success": true, "attempt_id": 31, "duplicate": false, "exam": {"id": 4}})"));
        const auto result = QCoro::waitFor(r.repo->startAttempt(u"rid-1"_s, examId, 12, {mode, subject, className}));
        QCOMPARE(errorOf(result), u"(success)"_s);
        QCOMPARE(result.data().attemptId, 31);
        // Keys in this order.
        QCOMPARE(QString::fromStdString(r.sentBody("POST", u"/admin/cbt/attempts/start"_s).dump()),
                 QString::fromStdString(parsed(body).dump()));
    }

    void startAttemptWithoutAnAttemptId() {
        Repo r;
        r.backend.on("POST", u"/admin/cbt/attempts/start"_s, FakeReply::json(R"({"success": true, "exam": {}})"));
        // The reply claims success but has no attempt_id. The caller must get an error, since an
        // attempt without an id could not be synced or submitted later.
        const auto result = QCoro::waitFor(r.repo->startAttempt(u"rid-1"_s, 4, 12));
        QCOMPARE(errorOf(result), u"Server did not return an attempt. Try again."_s);
    }

    void syncAndSubmitBodies() {
        Repo r;
        // Both requests get the same plain success; sentBody tells them apart by path.
        r.backend.setFallback(FakeReply::ok());
        // Question 5 stands before question 2 on purpose: the body must keep the order of the
        // answers and not sort them by id.
        const ChosenAnswers answers = {{5, u"B"_s}, {2, u"A"_s}};
        QCOMPARE(errorOf(QCoro::waitFor(r.repo->syncAnswers(31, answers))), u"(success)"_s);
        QCOMPARE(QString::fromStdString(r.sentBody("POST", u"/admin/cbt/attempts/31/sync"_s).dump()),
                 uR"({"answers":[{"question_id":5,"chosen_option":"B"},{"question_id":2,"chosen_option":"A"}]})"_s);
        QCOMPARE(errorOf(QCoro::waitFor(r.repo->submitAttempt(31))), u"(success)"_s);
        // The submission carries only the clock's time. Answers travel in the sync request, so
        // whatever was not synced is not in this body.
        QCOMPARE(r.sentBody("POST", u"/admin/cbt/attempts/31/submit"_s),
                 parsed(R"({"client_submitted_at": "2026-01-05T09:00:00.000"})"));
    }

    void submitReply_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("score");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("analysis");
        QTest::newRow("no analysis") << QByteArray(R"({"success": true, "cbt_correct": 7, "cbt_total": 10})")
                                     << qint64(7) << qint64(10) << false;
        // The analysis has score 8 and cbt_correct says 1; the analysis wins.
        QTest::newRow("analysis wins")
            << QByteArray(
                   R"({"success": true, "cbt_correct": 1, "analysis": {"score": "8", "total": 10, "missed": []}})")
            << qint64(8) << qint64(10) << true;
        // An empty analysis object counts as none, and the unreadable cbt_total becomes 0. The
        // reply has only "status" and no "success", which is enough for a submission.
        QTest::newRow("empty analysis, repeated submission")
            << QByteArray(R"({"status": "success", "already_submitted": true, "analysis": {}, "cbt_total": "x"})")
            << qint64(0) << qint64(0) << false;
        // The fallback works per number: a null score is replaced by cbt_correct 3 and a missing
        // total by cbt_total 4, while the analysis itself is still handed on.
        QTest::newRow("analysis without a score")
            << QByteArray(R"({"success": true, "cbt_correct": 3, "cbt_total": 4, "analysis": {"score": null}})")
            << qint64(3) << qint64(4) << true;
    }
    void submitReply() {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, score);
        QFETCH(qint64, total);
        QFETCH(bool, analysis);
        Repo r;
        r.backend.on("POST", u"/admin/cbt/attempts/31/submit"_s, FakeReply::json(reply));
        const auto result = QCoro::waitFor(r.repo->submitAttempt(31));
        QCOMPARE(errorOf(result), u"(success)"_s);
        QCOMPARE(result.data().score, score);
        QCOMPARE(result.data().total, total);
        QCOMPARE(result.data().analysis.has_value(), analysis);
    }

    // The analysis, the essay paper and the practice offer also need "success" true.
    void ownSuccessTest_data() {
        QTest::addColumn<int>("operation");  // 0 analysis, 1 essay paper, 2 practice options
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");  // empty: success
        QTest::addColumn<bool>("withBody");
        // The same "status" that is enough for a submission is refused here, with the operation's
        // own text because the reply has no message.
        QTest::newRow("analysis, status only")
            << 0 << QByteArray(R"({"status": "success"})") << u"Could not load analysis."_s << true;
        // A message from the server takes the place of the default text, even when it is a number:
        // 42 becomes "42".
        QTest::newRow("analysis, success false with a message")
            << 0 << QByteArray(R"({"status": "success", "success": false, "message": 42})") << u"42"_s << true;
        // This reply passes the success test and fails afterwards because there is nothing to
        // read. That error carries no body, unlike the refusals above.
        QTest::newRow("analysis null") << 0 << QByteArray(R"({"success": true, "analysis": null})")
                                       << u"Server returned an empty analysis."_s << false;
        QTest::newRow("analysis") << 0 << QByteArray(R"({"success": true, "analysis": {"score": 3}})") << QString()
                                  << false;
        QTest::newRow("essay, status only") << 1 << QByteArray(R"({"status": "success", "message": null})")
                                            << u"No essay paper for this exam."_s << true;
        QTest::newRow("essay") << 1 << QByteArray(R"({"success": true, "page_urls": ["a.png"]})") << QString() << false;
        // The text "true" is not the boolean true and does not count as success.
        QTest::newRow("practice, status only") << 2 << QByteArray(R"({"status": "success", "success": "true"})")
                                               << u"Could not load practice options."_s << true;
        // A reply without either list is still a success: an offer with nothing in it.
        QTest::newRow("practice") << 2 << QByteArray(R"({"success": true})") << QString() << false;
    }
    void ownSuccessTest() {
        QFETCH(int, operation);
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        QFETCH(bool, withBody);
        Repo r;
        r.backend.setFallback(FakeReply::json(reply));
        // The three operations return different result types, so each branch copies its error here
        // and the checks below are written once.
        std::optional<ApiError> failure;
        if (operation == 0) {
            const auto result = QCoro::waitFor(r.repo->fetchAnalysis(31));
            if (result.hasError()) {
                failure = result.error();
            } else {
                QCOMPARE(result.data().score, 3);
            }
        } else if (operation == 1) {
            const auto result = QCoro::waitFor(r.repo->fetchEssayPaper(4));
            if (result.hasError()) {
                failure = result.error();
            } else {
                QCOMPARE(result.data().pageUrls, QStringList{u"a.png"_s});
            }
        } else {
            const auto result = QCoro::waitFor(r.repo->fetchPracticeOptions(12));
            if (result.hasError()) {
                failure = result.error();
            }
            QCOMPARE(r.backend.requests()[0].rawQuery, QByteArray("student_id=12"));
        }
        QCOMPARE(failure ? failure->message() : QString(), error);
        if (failure) {
            const ServerRejection* rejection = failure->asServerRejection();
            // The repository makes these errors from a reply that arrived, so they are server
            // rejections without an HTTP status.
            QVERIFY(rejection && !rejection->statusCode);
            QCOMPARE(rejection->body.has_value(), withBody);
            // Asking again would bring the same answer, so callers must not be told to retry.
            QVERIFY(!isRetryable(*failure));
        }
        // Indexed by the operation number, so the order has to match 0, 1 and 2 in the data rows.
        const QStringList paths = {u"/admin/cbt/attempts/31/analysis"_s, u"/admin/cbt/exams/4/essay/view"_s,
                                   u"/admin/cbt/student/practice-options"_s};
        QCOMPARE(r.backend.requests()[0].path, paths[operation]);
    }

    // ---- Guard, loaders, sign-in state ----

    void guardLetsAnAnswerWithinTheLimitThrough_data() {
        QTest::addColumn<int>("waitSeconds");
        QTest::newRow("24 s") << 24;
        QTest::newRow("26 s") << 26;
    }
    void guardLetsAnAnswerWithinTheLimitThrough() {
        QFETCH(int, waitSeconds);
        Providers p;
        FakeReply held = FakeReply::json(R"({"success": true, "data": [{"id": 4}]})");
        // The backend keeps the reply back until releaseHeld(), so the test decides how much time
        // passes before the answer.
        held.held = true;
        p.backend.on("GET", u"/admin/cbt/student/exams"_s, held);
        // Listening starts the load. The subscription is kept in a variable because it would end
        // at once as a temporary.
        const Subscription keep = p.container->listen(studentExamsProvider(12), [](const auto&) {});
        // The request has to reach the backend before the clock moves; otherwise the seconds could
        // pass before the guard has started to count.
        QTRY_COMPARE(p.backend.heldCount(), 1);
        p.clock->advance(std::chrono::seconds(waitSeconds));
        p.backend.releaseHeld();
        // The limit is 25 seconds on the test clock, so 24 gets through and 26 does not, without
        // any real waiting.
        if (waitSeconds < 25) {
            QTRY_VERIFY(p.container->read(studentExamsProvider(12)).hasValue());
            QCOMPARE(p.container->read(studentExamsProvider(12)).value().size(), 1);
        } else {
            QTRY_VERIFY(p.container->read(studentExamsProvider(12)).hasError());
            // The late reply changes nothing.
            QTest::qWait(50);
            const auto value = p.container->read(studentExamsProvider(12));
            QVERIFY(!value.hasValue());
            QCOMPARE(value.error(), kStudentTimeoutMessage);
        }
    }

    void loadersFailWithTheServersMessage() {
        Providers p;
        p.backend.on("GET", u"/admin/cbt/student/practice-options"_s,
                     FakeReply::json(403, R"({"success": false, "message": "Practice is closed for JSS 1."})"));
        // Here the refusal comes from the repository, while the 403 above comes from the server.
        // The loaders must show the message of either in the same way.
        p.backend.on("GET", u"/admin/cbt/exams/4/essay/view"_s, FakeReply::json(R"({"status": "success"})"));
        const Subscription a = p.container->listen(practiceOptionsProvider(12), [](const auto&) {});
        const Subscription b = p.container->listen(essayPaperProvider(4), [](const auto&) {});
        // The two loads run side by side, so each is waited for before its message is compared.
        QTRY_VERIFY(p.container->read(practiceOptionsProvider(12)).isSettled());
        QTRY_VERIFY(p.container->read(essayPaperProvider(4)).isSettled());
        QCOMPARE(p.container->read(practiceOptionsProvider(12)).error(), u"Practice is closed for JSS 1."_s);
        QCOMPARE(p.container->read(essayPaperProvider(4)).error(), u"No essay paper for this exam."_s);
    }

    void guardTurnsThrownErrorsIntoStudentErrors_data() {
        QTest::addColumn<bool>("asStudentError");
        QTest::addColumn<QString>("message");
        QTest::newRow("student error passes") << true << u"Exam closed."_s;
        QTest::newRow("anything else") << false << kStudentUnreachableMessage;
    }
    void guardTurnsThrownErrorsIntoStudentErrors() {
        QFETCH(bool, asStudentError);
        QFETCH(QString, message);
        const auto clock = std::make_shared<TestClock>();
        QString caught;
        // A coroutine copies its parameters into its own frame, while captures stay in the lambda
        // object. Passing everything as parameters keeps the coroutine independent of that
        // object's lifetime.
        const auto run = [](std::shared_ptr<Clock> c, bool student, QString* out) -> QCoro::Task<> {
            try {
                // The lambda creates the request inside the guard, which lets the guard start it
                // and meet its exception.
                QCoro::Task<ApiResult<int>> guarded =
                    guardedRequest<int>(std::move(c), [student] { return throwing(student); });
                // The stored exception comes out here. Only StudentApiException is caught below,
                // so any other type would escape from run and fail the test.
                co_await guarded;
            } catch (const StudentApiException& e) {
                *out = e.message();
            }
        };
        QCoro::waitFor(run(clock, asStudentError, &caught));
        // If nothing is thrown, caught stays empty and matches neither row, so a guard that
        // swallows the error fails too.
        QCOMPARE(caught, message);
    }

    void signInAndOutKeepTheStudentInMemory() {
        Providers p;
        p.backend.on("GET", u"/admin/cbt/student/exams"_s, FakeReply::json(R"({"success": true, "data": []})"));
        ProviderContainer& c = *p.container;
        signInStudent(c, Student{12, u"Ada"_s, {}, {}});
        QCOMPARE(c.read(currentStudentProvider)->id, 12);
        QCOMPARE(c.read(currentStudentIdProvider), std::optional<qint64>(12));
        QVERIFY(c.read(studentModeProvider));
        QCOMPARE(c.read(appModeProvider), AppMode::Student);
        // Sets a running attempt, so that signing out has one to clear; otherwise the check below
        // would pass without proving anything.
        c.read(activeAttemptProvider.controller())
            ->set(AttemptStart::fromJson(parsed(R"({"attempt_id": 3})"), p.clock));

        // Must clear the attempt along with the student, or the next student at this computer
        // would find the last one's exam still open.
        signOutStudent(c);
        QVERIFY(!c.read(activeAttemptProvider));
        QVERIFY(!c.read(currentStudentProvider));
        QVERIFY(!c.read(currentStudentIdProvider));
        QVERIFY(!c.read(studentModeProvider));

        // A second student: the exam list is keyed by the new id.
        signInStudent(c, Student{15, u"Bola"_s, {}, {}});
        const qint64 id = c.read(currentStudentProvider)->id;
        const Subscription keep = c.listen(studentExamsProvider(id), [](const auto&) {});
        QTRY_VERIFY(c.read(studentExamsProvider(id)).hasValue());
        // The first request of the whole test asks for student 15. So signing in Ada sent none,
        // and no list of hers can be shown to Bola.
        QCOMPARE(p.backend.requests()[0].rawQuery, QByteArray("student_id=15"));
    }
};

// Makes a main() with a QCoreApplication: the event loop that requests and QTRY checks need,
// without a display. The .moc file is included below because the Q_OBJECT class is defined in this
// .cpp file.
QTEST_GUILESS_MAIN(TstStudentData)
#include "tst_student_data.moc"
