// The staff providers against the fake backend through the real client: the repository of each token, the
// reference data, the classes and subjects a user may pick, the loaders' errors, lifetimes and family keys,
// the shared reference reload, and the rules of the assessment-profile and report-card controllers.

#include <QUrlQuery>
#include <QtTest>
#include <algorithm>

#include "core/api/api_client.h"
#include "shells/staff/data/assessment/assessment_profile_controller.h"
#include "shells/staff/data/report_card/report_card_teacher_controller.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_backend.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

// Each test builds its own Rig, scripts replies by HTTP method and path, then reads a provider or
// calls a controller and checks both the resulting state and the requests the backend recorded.
// Loads run asynchronously, so a test either waits through the rig until a provider settles or
// keeps a subscription open and polls with the QTRY macros. A subscription also decides how long a
// provider lives, which is why many tests hold one they never read. Registering a path again
// replaces its reply, and several tests use this to change the server's answer halfway. The
// metatype declaration lets a session be a column in the data-driven tests.
Q_DECLARE_METATYPE(zorvi::AuthSession)

namespace {

// A query item as the server reads it (a "+" is a space in a query).
QString queryItem(const QByteArray& rawQuery, const QString& key) {
    // The "+" must be replaced in the raw bytes, before percent-decoding: a real plus sign arrives
    // as "%2B" and survives, while "Second+Term" becomes "Second Term". The copy is needed because
    // replace() changes the array in place.
    return QUrlQuery(QString::fromUtf8(QByteArray(rawQuery).replace('+', ' '))).queryItemValue(key, QUrl::FullyDecoded);
}

// The default session is a plain staff member with no permissions, no full access and staff id 5.
// Tests about access rights pass their own session, and scripted replies use id 5 for records that
// belong to the caller.
struct Rig : SessionRig {
    explicit Rig(std::optional<AuthSession> session = makeSession(u"staff"_s, {}, false, 5))
        : SessionRig(std::move(session)) {}
};

// Scripted replies and request lookups both match on the path, so they share these constants.
const QString kSections = u"/results/admin/assessment/sections"_s;
const QString kFreezes = u"/results/admin/assessment/freezes"_s;

// The key is appended without percent-encoding, so it suits only plain keys such as "default" and
// "senior".
QString profilePath(const QString& key) {
    return u"/results/admin/assessment/profile/"_s + key;
}

// A profile reply with the default profile's total marks replaced.
FakeReply profileWithTotal(qint64 total) {
    // Everything but the total stays at the default, so the total alone tells a test which reply
    // ended up in the draft.
    Json profile = defaultAssessmentProfile().toJson();
    profile["total_marks"] = total;
    return FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"data", profile}}.dump()));
}

// The sections "default" (the default) and "senior".
void scriptSections(FakeBackend& backend) {
    // The sections reply names the default section and describes each section, but carries no
    // profile. Profiles come from one request per section, with 100 marks for "default" and 90 for
    // "senior".
    backend.on("GET", kSections, FakeReply::json(R"({"success":true,"data":{"default":"default","sections":{
                   "default":{"label":"Secondary","classes":["JS1"]},"senior":{"label":"Senior","classes":[]}}}})"));
    backend.on("GET", profilePath(u"default"_s), profileWithTotal(100));
    backend.on("GET", profilePath(u"senior"_s), profileWithTotal(90));
    backend.on("GET", kFreezes, FakeReply::json(R"({"success":true,"data":[]})"));
}

// A renderer that answers `pdf` and records what it was asked.
struct FakeRender {
    // Left empty, it stands for a failed render: the answer is then nullopt instead of an empty
    // document.
    QByteArray pdf;
    // One entry per call, in call order: the JSON body first, then the path with its query.
    QList<std::pair<Json, QString>> asked;

    // A static coroutine taking its arguments by value keeps them in its own frame. A capturing
    // lambda written as a coroutine would lose its captures if the lambda object were destroyed
    // while the coroutine was suspended.
    static QCoro::Task<std::optional<QByteArray>> answer(FakeRender* self, Json body, QString path) {
        self->asked.append({std::move(body), std::move(path)});
        co_return self->pdf.isEmpty() ? std::nullopt : std::optional<QByteArray>(self->pdf);
    }
    // The returned function holds a pointer to this object, so the FakeRender must outlive every
    // render started through it.
    std::function<QCoro::Task<std::optional<QByteArray>>(Json, QString)> function() {
        return [this](Json body, QString path) { return answer(this, std::move(body), std::move(path)); };
    }
};

// The argument is spliced in as raw JSON, so it must already be a complete array such as ["JS 1"]
// or [].
QByteArray classesReply(const QByteArray& classes) {
    return R"({"success":true,"classes":)" + classes + "}";
}

}  // namespace

// QtTest runs each private slot as a test. A slot named like a test with "_data" added fills that
// test's table first, and the test then runs once per row. Q_OBJECT stands in a .cpp file here, so
// the generated .moc file has to be included at the end.
class TstStaffProviders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Three session changes are made in turn. Only those that change the token may give a new
    // repository, because the loaders depend on it and would otherwise reload at every permission
    // update.
    void repositoryFollowsTheTokenOnly() {
        Rig rig(makeSession(u"staff"_s, {}, false, 5, u"t1"_s));
        const auto first = rig.container->read(staffRepositoryProvider);
        QVERIFY(first);

        // Permissions and full access change while the token stays "t1", so the same repository
        // must come back.
        rig.setSession(makeSession(u"staff"_s, {u"fee.manage"_s}, true, 5, u"t1"_s));
        QCOMPARE(rig.container->read(staffRepositoryProvider), first);

        rig.setSession(makeSession(u"staff"_s, {}, false, 9, u"t2"_s));
        const auto second = rig.container->read(staffRepositoryProvider);
        QVERIFY(second != first);

        // An empty session also replaces the repository, so nothing read after signing out uses
        // the last user's one.
        rig.setSession(AuthSession());
        QVERIFY(rig.container->read(staffRepositoryProvider) != second);
    }

    // A new sign-in reloads what screens watch; the previous user's list is only carried as a reload's
    // previous value, marked as such.
    void newTokenReloadsWatchedLoaders() {
        Rig rig(makeSession(u"staff"_s, {}, false, 5, u"t1"_s));
        // The replies are served in order, "JS 1" first and "SS 3" second, so the value shows
        // which of the two loads it came from.
        rig.backend.onSequence(
            "GET", u"/attendance/classes"_s,
            {FakeReply::json(classesReply(R"(["JS 1"])")), FakeReply::json(classesReply(R"(["SS 3"])"))});
        QList<AsyncValue<QStringList>> seen;
        Subscription watch = rig.container->listen(
            staffClassesProvider, [&seen](const AsyncValue<QStringList>& next) { seen.append(next); }, true);
        QTRY_VERIFY(!seen.isEmpty() && seen.last().isSettled());
        QCOMPARE(seen.last().value(), QStringList{u"JS 1"_s});

        // Dropping the first user's states makes the next entry in the list the first one
        // published after the session change.
        seen.clear();
        rig.setSession(makeSession(u"staff"_s, {}, false, 6, u"t2"_s));
        QTRY_VERIFY(!seen.isEmpty() && seen.last().isSettled());
        QCOMPARE(seen.last().value(), QStringList{u"SS 3"_s});
        // The very first state after the change must already be a reload. If the old list were
        // published as settled, a screen would show it as the new user's.
        QVERIFY(seen.first().isLoading() && seen.first().isReloading());
        QCOMPARE(rig.count(u"/attendance/classes"_s), 2);
    }

    // The rows cover the fallbacks: a missing or null session gives an empty string, while a
    // missing or null term gives "First Term".
    void termAndSessionFromSettings_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("term");
        QTest::newRow("both") << QByteArray(R"({"current_session":"2025/2026","current_term":"Second Term"})")
                              << u"2025/2026"_s << u"Second Term"_s;
        QTest::newRow("neither") << QByteArray("{}") << QString() << u"First Term"_s;
        QTest::newRow("nulls") << QByteArray(R"({"current_session":null,"current_term":null})") << QString()
                               << u"First Term"_s;
        // Numbers are accepted and turned into text, so 2025 becomes "2025" and 3 becomes "3".
        QTest::newRow("numbers") << QByteArray(R"({"current_session":2025,"current_term":3})") << u"2025"_s << u"3"_s;
        // A settings value of the wrong type is treated like an empty object and does not fail the
        // load.
        QTest::newRow("settings not an object") << QByteArray("[1]") << QString() << u"First Term"_s;
    }
    void termAndSessionFromSettings() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, session);
        QFETCH(QString, term);
        Rig rig;
        // The settings are spliced in as raw JSON so that a row can supply any type, including the
        // array.
        rig.backend.on("GET", u"/results/admin/settings/all"_s,
                       FakeReply::json(R"({"success":true,"settings":)" + settings + "}"));
        const AsyncValue<TermSession> value = rig.settled(currentTermSessionProvider);
        QVERIFY2(value.hasValue(), qPrintable(value.error()));
        QCOMPARE(value.value().session, session);
        QCOMPARE(value.value().term, term);
        // Readers of the raw settings may look up keys without checking the type first: even the
        // "[1]" row must arrive here as an object.
        const AsyncValue<Json> map = rig.settled(staffSettingsProvider);
        QCOMPARE(map.value().is_object(), true);
    }

    // Loaders fail with the ApiError's message, or with the parse failure the operation raised.
    void loaderErrorsCarryTheMessage_data() {
        // The rows cover the sources of a message: the server's own text, a fallback built from
        // the status, and a fixed sentence for a record that cannot be parsed.
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused with a message")
            << u"/attendance/classes"_s << FakeReply::json(R"({"success":false,"message":"Term closed."})")
            << u"Term closed."_s;
        // The HTTP status is 200 but the body says the request failed. With no message to show,
        // the text is built from the status code.
        QTest::newRow("refused without one") << u"/attendance/classes"_s << FakeReply::json(R"({"success":false})")
                                             << u"Request rejected (status 200)."_s;
        // For an HTTP error the text is taken from "detail", where the refusal in the first row
        // has "message".
        QTest::newRow("server error") << u"/admin/qr/failed"_s
                                      << FakeReply::json(500, R"({"detail":"Database unavailable"})")
                                      << u"Database unavailable"_s;
        // The request itself succeeds and the record lacks its id, so this error comes from
        // parsing and not from the reply's success flag.
        QTest::newRow("record without id")
            << u"/admin/communication/12"_s
            << FakeReply::json(R"({"success":true,"communications":[{"teacher_name":"Ada"}]})")
            << u"The server sent a communication note that could not be read."_s;
    }
    void loaderErrorsCarryTheMessage() {
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        Rig rig;
        rig.backend.on("GET", path, reply);
        QString error;
        // The providers have different value types and so cannot share a table column; the path
        // picks the one to read.
        if (path == u"/attendance/classes"_s) {
            error = rig.settled(staffClassesProvider).error();
        } else if (path == u"/admin/qr/failed"_s) {
            error = rig.settled(qrFailedDeliveriesProvider).error();
        } else {
            // The family key 12 becomes the last part of the requested path, which is why the row
            // scripts "/admin/communication/12".
            error = rig.settled(studentCommunicationsProvider(12)).error();
        }
        QCOMPARE(error, message);
    }

    void emptyListReplyIsAnEmptyList() {
        Rig rig;
        // The reply has no "records" key at all. That counts as no records, not as an unreadable
        // reply.
        rig.backend.on("GET", u"/attendance/all"_s, FakeReply::json(R"({"success":true})"));
        const auto value = rig.settled(attendanceRecordsProvider({u"JS 1"_s, u"2025/2026"_s, u"First Term"_s}));
        QVERIFY(value.hasValue());
        QVERIFY(value.value().isEmpty());
    }

    // Three listeners use two distinct keys, so exactly two requests may be sent.
    void familyMembersAreKeyedByValue() {
        Rig rig;
        rig.backend.on("GET", u"/attendance/all"_s, FakeReply::json(R"({"success":true,"records":[]})"));
        const AttendanceRecordsKey js1{u"JS 1"_s, u"2025/2026"_s, u"First Term"_s};
        Subscription a = rig.container->listen(attendanceRecordsProvider(js1), [](const auto&) {});
        // This class name is joined at run time and has its own storage. It must still find the
        // same family member as js1, which works only if keys are compared by content.
        Subscription b = rig.container->listen(
            attendanceRecordsProvider({QString(u"JS "_s) + u"1"_s, u"2025/2026"_s, u"First Term"_s}),
            [](const auto&) {});
        // An unset class is a key of its own and asks for the records of every class.
        Subscription all = rig.container->listen(
            attendanceRecordsProvider({std::nullopt, u"2025/2026"_s, u"First Term"_s}), [](const auto&) {});
        QTRY_VERIFY(rig.container->read(attendanceRecordsProvider(js1)).isSettled());
        QTRY_VERIFY(rig.container->read(attendanceRecordsProvider({std::nullopt, u"2025/2026"_s, u"First Term"_s}))
                        .isSettled());
        const QList<RecordedRequest> sent = rig.backend.requests("GET", u"/attendance/all"_s);
        QCOMPARE(sent.size(), 2);
        QStringList classes;
        for (const RecordedRequest& request : sent) {
            QCOMPARE(queryItem(request.rawQuery, u"term"_s), u"First Term"_s);
            QCOMPARE(queryItem(request.rawQuery, u"session"_s), u"2025/2026"_s);
            // A missing parameter and an empty one both read back as an empty string, so presence
            // is tested separately. The request for every class must leave class_name out
            // altogether.
            classes.append(QUrlQuery(QString::fromUtf8(request.rawQuery)).hasQueryItem(u"class_name"_s)
                               ? queryItem(request.rawQuery, u"class_name"_s)
                               : u"(every class)"_s);
        }
        // The two requests may arrive in either order. After sorting, "(" comes before "J", which
        // fixes the expected list.
        classes.sort();
        QCOMPARE(classes, (QStringList{u"(every class)"_s, u"JS 1"_s}));
    }

    void releasedLoaderGoesWhenUnwatched() {
        Rig rig;
        rig.backend.on("GET", u"/admin/qr/status"_s,
                       FakeReply::json(R"({"success":true,"data":{"id":1,"student_id":7}})"));
        // The subscription ends with the lambda, leaving the provider without a listener. A
        // failing QTRY_VERIFY returns only from the lambda, so the checks after each call still
        // run.
        auto watchOnce = [&rig] {
            Subscription s = rig.container->listen(qrStudentStatusProvider(7), [](const auto&) {});
            QTRY_VERIFY(rig.container->read(qrStudentStatusProvider(7)).isSettled());
        };
        watchOnce();
        // The removal is polled for, so it does not have to happen at the moment the subscription
        // ends.
        QTRY_VERIFY(!rig.container->exists(qrStudentStatusProvider(7)));
        watchOnce();
        // The second watch found no cached entry and had to ask the server again.
        QCOMPARE(rig.count(u"/admin/qr/status"_s), 2);
        QCOMPARE(rig.backend.requests().first().rawQuery, QByteArray("student_id=7"));

        // A kept loader stays and is not read again.
        rig.backend.on("GET", u"/admin/qr/failed"_s, FakeReply::json(R"({"success":true,"data":[]})"));
        // Two rounds of watching and letting go must cost only one request, in contrast to the
        // student status above.
        for (int i = 0; i < 2; ++i) {
            Subscription s = rig.container->listen(qrFailedDeliveriesProvider, [](const auto&) {});
            QTRY_VERIFY(rig.container->read(qrFailedDeliveriesProvider).isSettled());
        }
        // Gives a pending removal the chance to run. Without it, the next check could pass merely
        // because the removal had not happened yet.
        QCoreApplication::processEvents();
        QVERIFY(rig.container->exists(qrFailedDeliveriesProvider));
        QCOMPARE(rig.count(u"/admin/qr/failed"_s), 1);
    }

    // The last column counts requests for the caller's own classes: whoever may pick every class,
    // or none, must not cause one.
    void pickableClasses_data() {
        QTest::addColumn<AuthSession>("session");
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<int>("myClassRequests");
        // The rows for staff id 5 are "SS 2", "  js 1 " and "Basic 9". Matching ignores case and
        // outer spaces, and "Basic 9" drops out because the class list lacks it. The result takes
        // spelling and order from the list, giving "JS 1" and then "SS 2".
        QTest::newRow("teacher, own classes in list order as the list spells them")
            << makeSession(u"staff"_s, {}, false, 5) << QStringList{u"JS 1"_s, u"SS 2"_s} << 1;
        // The result.edit permission opens the whole list, so the caller's own classes are not
        // needed.
        QTest::newRow("may pick all") << makeSession(u"staff"_s, {u"result.edit"_s}, false, 5)
                                      << QStringList{u"JS 1"_s, u"JS 2"_s, u"SS 2"_s} << 0;
        // The role alone grants nothing. Although id 5 appears among the class teachers, the
        // result is empty and no request is made for own classes.
        QTest::newRow("proprietor without the permission")
            << makeSession(u"proprietor"_s, {}, false, 5) << QStringList() << 0;
        QTest::newRow("proprietor with full access")
            << makeSession(u"proprietor"_s, {}, true, 5) << QStringList{u"JS 1"_s, u"JS 2"_s, u"SS 2"_s} << 0;
    }
    void pickableClasses() {
        QFETCH(AuthSession, session);
        QFETCH(QStringList, classes);
        QFETCH(int, myClassRequests);
        Rig rig(session);
        rig.backend.on("GET", u"/attendance/classes"_s, FakeReply::json(classesReply(R"(["JS 1","JS 2","SS 2"])")));
        // Another teacher's row, a row spelled with other capitals and spaces, and a class missing from the list.
        rig.backend.on("GET", u"/attendance/my-classes"_s, FakeReply::json(R"({"status":"success","class_teachers":[
                           {"class_name":"SS 2","staff_id":5},{"class_name":"JS 2","staff_id":8},
                           {"class_name":"  js 1 ","staff_id":5},{"class_name":"Basic 9","staff_id":5}]})"));
        const AsyncValue<QStringList> value = rig.settled(myPickableClassesProvider);
        QVERIFY2(value.hasValue(), qPrintable(value.error()));
        QCOMPARE(value.value(), classes);
        QCOMPARE(rig.count(u"/attendance/my-classes"_s), myClassRequests);
    }

    // With school.settings the user may pick every class, so only the class list is needed. Its
    // failure must come through with its message and not turn into an empty list.
    void pickableClassesFailWithTheClassList() {
        Rig rig(makeSession(u"staff"_s, {u"school.settings"_s}, false, 5));
        rig.backend.on("GET", u"/attendance/classes"_s, FakeReply::json(R"({"success":false,"message":"Down"})"));
        QCOMPARE(rig.settled(myPickableClassesProvider).error(), u"Down"_s);
    }

    // The same access rules as for classes, applied to subjects through the staff ids each subject
    // lists.
    void teacherSubjects_data() {
        QTest::addColumn<AuthSession>("session");
        QTest::addColumn<QStringList>("subjects");
        // Mathematics lists only teacher 8. English lists 8 as a number and "5" as a string, and
        // both forms must match the numeric id 5.
        QTest::newRow("teacher") << makeSession(u"staff"_s, {}, false, 5) << QStringList{u"English"_s};
        QTest::newRow("may pick all") << makeSession(u"staff"_s, {u"school.settings"_s}, false, 5)
                                      << QStringList{u"Mathematics"_s, u"English"_s};
        // English does list id 5, but a proprietor without full access is not treated as its
        // teacher.
        QTest::newRow("proprietor") << makeSession(u"proprietor"_s, {}, false, 5) << QStringList();
    }
    void teacherSubjects() {
        QFETCH(AuthSession, session);
        QFETCH(QStringList, subjects);
        Rig rig(session);
        rig.backend.on("GET", u"/results/admin/subjects"_s, FakeReply::json(R"({"success":true,"subjects":[
            {"id":1,"subject_name":"Mathematics","staff_ids":[8]},
            {"id":2,"subject_name":"English","staff_ids":[8,"5"]}]})"));
        const auto value = rig.settled(mySubjectsProvider);
        QVERIFY2(value.hasValue(), qPrintable(value.error()));
        QStringList names;
        for (const Subject& subject : value.value()) {
            names.append(subject.subjectName);
        }
        QCOMPARE(names, subjects);
    }

    // Both holders must start with no request, or a screen would act on one nobody made. The value
    // set here has no listener and must still be there at the next read.
    void requestHoldersStartEmpty() {
        Rig rig;
        QCOMPARE(rig.container->read(staffNavRequestProvider), std::nullopt);
        QCOMPARE(rig.container->read(lessonPlanOpenRequestProvider), std::nullopt);
        const StaffNavRequest request{42, true, u"lesson_plans"_s};
        rig.container->read(staffNavRequestProvider.controller())->set(request);
        QCOMPARE(rig.container->read(staffNavRequestProvider), std::optional(request));
    }

    // The reload refreshes the term, classes and subjects, and a roster only when it failed.
    void referenceReload_data() {
        // This is the roster's first reply. The test later swaps in one that works, so a roster
        // that is asked for again can recover.
        QTest::addColumn<FakeReply>("roster");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("roster loaded") << FakeReply::json(R"({"success":true,"students":[]})") << false;
        QTest::newRow("roster failed") << FakeReply::json(500, R"({"message":"Busy"})") << true;
    }
    void referenceReload() {
        QFETCH(FakeReply, roster);
        QFETCH(bool, reloaded);
        Rig rig;
        rig.backend.on("GET", u"/results/admin/settings/all"_s, FakeReply::json(R"({"success":true,"settings":{}})"));
        rig.backend.on("GET", u"/attendance/classes"_s, FakeReply::json(classesReply("[]")));
        // Subjects fail in every row. The reload must still finish and refresh the others, with
        // the error staying in the subjects provider alone.
        rig.backend.on("GET", u"/results/admin/subjects"_s, FakeReply::json(500, "{}"));
        rig.backend.on("GET", u"/attendance/students"_s, roster);
        const auto js1 = classRosterProvider(u"JS 1"_s);
        // Keeps the roster alive, so that the reload finds its loaded or failed state and can
        // decide from it.
        Subscription shown = rig.container->listen(js1, [](const auto&) {});
        // A failed load counts as settled too, so this wait suits both rows.
        QTRY_VERIFY(rig.container->read(js1).isSettled());
        // Forgets the first roster load, so the counts below cover only what the reload asks for.
        rig.backend.clearRequests();
        rig.backend.on("GET", u"/attendance/students"_s, FakeReply::json(R"({"success":true,"students":[]})"));

        // When this returns, the term, classes and subjects have settled and are checked at once.
        // The roster is not assumed to be finished and is polled for below.
        QCoro::waitFor(reloadStaffReference(*rig.container, u"JS 1"_s));

        QCOMPARE(rig.count(u"/results/admin/settings/all"_s), 1);
        QCOMPARE(rig.count(u"/attendance/classes"_s), 1);
        QCOMPARE(rig.count(u"/results/admin/subjects"_s), 1);
        QVERIFY(rig.container->read(currentTermSessionProvider).hasValue());
        QVERIFY(rig.container->read(staffClassesProvider).hasValue());
        QVERIFY(rig.container->read(staffSubjectsProvider).hasError());
        if (reloaded) {
            QTRY_VERIFY(rig.container->read(js1).isSettled() && !rig.container->read(js1).hasError());
            QCOMPARE(rig.count(u"/attendance/students"_s), 1);
        } else {
            // A roster that loaded well is neither put back into loading nor asked for again.
            QVERIFY(rig.container->read(js1).isSettled());
            QCOMPARE(rig.count(u"/attendance/students"_s), 0);
        }
    }

    // The profile of a class: the default when the server says it has none; a failed or unreadable load fails
    // (kept as the school's profile, it would clamp scores to the default maxima for the whole session).
    void assessmentProfile_data() {
        // For a failing row the isDefault column has no meaning, because the test returns before
        // it is used.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<bool>("fails");
        QTest::newRow("server error") << FakeReply::json(500, R"({"message":"Busy"})") << false << true;
        // A refusal sent with status 200 counts as "no profile" and gives the default, while the
        // 500 above is a failed load.
        QTest::newRow("refused") << FakeReply::json(R"({"success":false,"message":"No"})") << true << false;
        QTest::newRow("no profile") << FakeReply::json(R"({"success":true})") << true << false;
        // Version 4 with a single component makes this reply differ from the default profile, so a
        // wrong fallback would be noticed.
        QTest::newRow("a profile") << FakeReply::json(R"({"success":true,"profile":{"version":4,"components":[
                   {"slot":"exam","label":"Exam","max":100,"type":"exam","order":1,"enabled":true}]}})")
                                   << false << false;
        // The version is a word where a number is needed. The profile exists but cannot be read,
        // so the load must fail and not fall back to the default.
        QTest::newRow("unreadable") << FakeReply::json(R"({"success":true,"profile":{"version":"four"}})") << false
                                    << true;
    }
    void assessmentProfile() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, isDefault);
        QFETCH(bool, fails);
        Rig rig;
        // The profile loader also follows the current term, so the settings need a reply even
        // though these rows are not about them.
        rig.backend.on("GET", u"/results/admin/settings/all"_s, FakeReply::json(R"({"success":true,"settings":{}})"));
        // The class name is percent-encoded in the path, so "JS 1" is asked for as "JS%201".
        rig.backend.on("GET", u"/results/admin/profile/by-class/JS%201"_s, reply);
        const AsyncValue<AssessmentProfile> value = rig.settled(assessmentProfileProvider(u"JS 1"_s));
        if (fails) {
            QVERIFY(value.hasError());
            return;
        }
        QVERIFY2(value.hasValue(), qPrintable(value.error()));
        QCOMPARE(value.value() == defaultAssessmentProfile(), isDefault);
        if (isDefault) {
            const QList<AssessmentComponent>& components = value.value().components;
            // Pins the shape of the default: seven components whose maxima add up to 100.
            QCOMPARE(components.size(), 7);
            double total = 0;
            for (const AssessmentComponent& component : components) {
                total += component.max;
            }
            QCOMPARE(total, 100.0);
        } else {
            QCOMPARE(value.value().version, 4);
        }
    }

    // Asked before the term is known, the profile is asked without it, then again with it.
    void assessmentProfileFollowsTheTerm() {
        Rig rig;
        rig.backend.on("GET", u"/results/admin/settings/all"_s,
                       FakeReply::json(R"({"success":true,"settings":{"current_session":"2025/2026",
                                                                       "current_term":"Second Term"}})"));
        rig.backend.on("GET", u"/results/admin/profile/by-class/JS%201"_s, FakeReply::json(R"({"success":true})"));
        const auto profile = assessmentProfileProvider(u"JS 1"_s);
        // The subscription must stay open: the second request is sent because the term arrives
        // while the profile is still being watched.
        Subscription shown = rig.container->listen(profile, [](const auto&) {});
        // Waiting only for a settled value could stop after the first load, so the number of
        // requests is awaited first.
        QTRY_COMPARE(rig.count(u"/results/admin/profile/by-class/JS%201"_s), 2);
        QTRY_VERIFY(rig.container->read(profile).isSettled() && !rig.container->read(profile).isReloading());
        // The first may still be on its way on another connection when the second is sent: the backend can see them
        // in either order.
        QList<QByteArray> queries;
        for (const RecordedRequest& request :
             rig.backend.requests("GET", u"/results/admin/profile/by-class/JS%201"_s)) {
            queries.append(request.rawQuery);
        }
        // An empty query sorts before any other, so after sorting the request without a term is
        // first and the one with it is last.
        std::sort(queries.begin(), queries.end());
        QCOMPARE(queries.first(), QByteArray());
        QCOMPARE(queryItem(queries.last(), u"term"_s), u"Second Term"_s);
        QCOMPARE(queryItem(queries.last(), u"session"_s), u"2025/2026"_s);
        QVERIFY(rig.container->read(profile).value() == defaultAssessmentProfile());
    }

    // Loaders of the caller's own records: without a staff id they are empty or false and ask nothing.
    void ownRecordsNeedAStaffId_data() {
        QTest::addColumn<AuthSession>("session");
        QTest::addColumn<bool>("asked");
        QTest::newRow("teacher") << makeSession(u"staff"_s, {}, false, 5) << true;
        // This session is also built with 5, yet none of the three loaders may use it to ask the
        // server.
        QTest::newRow("proprietor") << makeSession(u"proprietor"_s, {}, true, 5) << false;
    }
    void ownRecordsNeedAStaffId() {
        QFETCH(AuthSession, session);
        QFETCH(bool, asked);
        Rig rig(session);
        // The three scripted paths end in 5, so a loader that used another id would not get these
        // replies.
        rig.backend.on("GET", u"/admin/lesson-plans/teacher/5"_s,
                       FakeReply::json(R"({"success":true,"plans":[{"id":1,"title":"Fractions"}]})"));
        rig.backend.on("GET", u"/results/signatures/teacher/5"_s,
                       FakeReply::json(R"({"success":true,"has_signature":true})"));
        rig.backend.on("GET", u"/results/signatures/principal/5"_s,
                       FakeReply::json(R"({"success":true,"has_signature":false})"));
        const auto plans = rig.settled(myLessonPlansProvider);
        QVERIFY2(plans.hasValue(), qPrintable(plans.error()));
        QCOMPARE(plans.value().size(), asked ? 1 : 0);
        const auto teacher = rig.settled(teacherSignatureProvider);
        QVERIFY2(teacher.hasValue(), qPrintable(teacher.error()));
        QCOMPARE(teacher.value(), asked);
        // Both rows expect false, but for different reasons: the server says so for the teacher,
        // and nothing is asked for the proprietor. The request count below tells the two apart.
        QCOMPARE(rig.settled(principalSignatureProvider).value(), false);
        // One request for each of the three loaders, or none at all.
        QCOMPARE(rig.backend.requestCount(), asked ? 3 : 0);
    }

    // The mode only tells cache entries apart: two modes, two identical requests.
    void examAttemptsKeyedByMode() {
        Rig rig;
        rig.backend.on("GET", u"/admin/cbt/exams/3/attempts"_s, FakeReply::json(R"({"success":true,"attempts":[]})"));
        // The key is the exam id with an optional mode. Leaving the mode out makes a separate
        // entry, so the read below cannot reuse this one.
        const auto exam = rig.settled(cbtExamAttemptsProvider({3, u"exam"_s}));
        QVERIFY2(exam.hasValue(), qPrintable(exam.error()));
        QVERIFY(rig.settled(cbtExamAttemptsProvider({3, std::nullopt})).hasValue());
        const QList<RecordedRequest> sent = rig.backend.requests("GET", u"/admin/cbt/exams/3/attempts"_s);
        QCOMPARE(sent.size(), 2);
        // Equal queries show that the mode is never sent to the server.
        QCOMPARE(sent[0].rawQuery, sent[1].rawQuery);
    }

    // The pickable list is combined from two other loaders. Recomputing it from their cached
    // values would change nothing, so invalidating it has to reach both sources.
    void pickableClassesReloadThroughTheirSources() {
        Rig rig;
        rig.backend.on("GET", u"/attendance/classes"_s, FakeReply::json(classesReply(R"(["JS 1"])")));
        // The teacher has no class in the first reply and "JS 1" in the second, as if it had been
        // assigned in between.
        rig.backend.onSequence("GET", u"/attendance/my-classes"_s,
                               {FakeReply::json(R"({"status":"success","class_teachers":[]})"),
                                FakeReply::json(R"({"status":"success","class_teachers":[
                                    {"class_name":"JS 1","staff_id":5}]})")});
        QList<QStringList> seen;
        // Only settled values are recorded, so loading states during the reload do not disturb the
        // exact comparison of the list.
        Subscription watch = rig.container->listen(myPickableClassesProvider, [&seen](const auto& next) {
            if (next.isSettled()) {
                seen.append(next.value());
            }
        });
        // The first result must be in before the invalidation, otherwise the second reply could
        // not be tied to it.
        QTRY_COMPARE(seen, QList<QStringList>{QStringList()});
        invalidatePickableClasses(*rig.container);
        QTRY_COMPARE(seen, (QList<QStringList>{QStringList(), QStringList{u"JS 1"_s}}));
        // The class list was read again as well, although its content is the same both times.
        QCOMPARE(rig.count(u"/attendance/classes"_s), 2);
    }

    // --- assessment profile controller ---

    void assessmentProfileLoadsTheDefaultAndDropsAStaleProfile() {
        Rig rig;
        scriptSections(rig.backend);
        // A held reply is not delivered until releaseHeld(), which gives the test control over the
        // order of arrival.
        FakeReply held = profileWithTotal(100);
        held.held = true;
        rig.backend.on("GET", profilePath(u"default"_s), held);
        const auto controller = rig.container->read(assessmentProfileControllerProvider.controller());
        // Keeps the controller's provider watched for the whole test, so that its state is not
        // dropped between calls.
        Subscription keep = rig.container->listen(assessmentProfileControllerProvider, [](const auto&) {});
        // A QCoro task starts running at once, so this is under way without being awaited. The
        // task is kept and awaited further down.
        QCoro::Task<> first = controller->loadSections();
        // One held reply means the sections have arrived and the default section's profile has
        // been asked for.
        QTRY_COMPARE(rig.backend.heldCount(), 1);
        QCOMPARE(controller->state().selected, u"default"_s);
        QVERIFY(controller->state().profileLoading);

        // Another section is picked before the first profile arrives: the first reply is dropped.
        QCoro::waitFor(controller->pickSection(u"senior"_s));
        // The "senior" profile has fully loaded by now, so the older "default" reply is the last
        // to arrive, the order in which it could overwrite the newer one.
        rig.backend.releaseHeld();
        // Waits until the late reply has been handled. Reading the state earlier would prove
        // nothing about dropping it.
        QCoro::waitFor(first);
        const AssessmentProfileState state = controller->state();
        QCOMPARE(state.selected, u"senior"_s);
        // 90 is the total of "senior"; 100 would mean that the late "default" reply had replaced
        // the draft.
        QCOMPARE(state.draft.totalMarks, 90);
        QVERIFY(!state.profileLoading && !state.isDirty() && state.showsEditor());
    }

    void assessmentDraftEditsKeepTheirRules() {
        Rig rig;
        scriptSections(rig.backend);
        const auto controller = rig.container->read(assessmentProfileControllerProvider.controller());
        Subscription keep = rig.container->listen(assessmentProfileControllerProvider, [](const auto&) {});
        QCoro::waitFor(controller->loadSections());
        // The first load sets this to 1. It is compared again at the end, after edits and saves.
        QCOMPARE(controller->state().draftRun, quint64(1));

        // 90 differs from the 100 that was loaded, so the draft counts as changed.
        controller->editDraft([](AssessmentDraft& draft) { draft.totalMarks = 90; });
        QVERIFY(controller->state().isDirty());
        // Unsaved edits are not replaced by a reload of the sections.
        QCoro::waitFor(controller->loadSections());
        // Still the one request from the first load: reloading the sections did not fetch the
        // profile again.
        QCOMPARE(rig.backend.requests("GET", profilePath(u"default"_s)).size(), 1);
        QCOMPARE(controller->state().draft.totalMarks, 90);
        // Going back to 100 makes the draft clean again, so being dirty is a comparison with the
        // loaded profile and not a flag set by every edit.
        controller->editDraft([](AssessmentDraft& draft) { draft.totalMarks = 100; });
        QVERIFY(!controller->state().isDirty());

        // One band and one skill group always remain.
        while (controller->removeBand(0)) {
        }
        // The loop above ends by itself because removeBand() returns false once a single band is
        // left.
        QCOMPARE(controller->state().draft.bands.size(), 1);
        // Index 0 is refused as the last remaining band, and index 5 lies past the end of the
        // list.
        QVERIFY(!controller->removeBand(0) && !controller->removeBand(5));
        controller->addSkillGroup();
        QCOMPARE(controller->state().draft.skillGroups.constLast().name, u"New group"_s);

        // A draft with problems is not sent; the server's refusal is kept with the edits.
        QVERIFY(!controller->checkDraft());
        // Removing from the front left the band that ends at 39, so marks from there up to 100
        // have no grade.
        QCOMPARE(controller->state().actionError, u"Grading bands do not reach 100; the highest band ends at 39.0."_s);
        // Saving with the problem still present must stop before the request, as the empty list of
        // POSTs confirms.
        QCoro::waitFor(controller->saveProfile());
        QVERIFY(rig.backend.requests("POST", profilePath(u"default"_s)).isEmpty());
        // A single band from 0 to 100 covers every mark. The added skill group stays in the draft
        // and does not hinder the save.
        controller->editDraft([](AssessmentDraft& draft) { draft.bands = {GradeBand{0, 100, u"A"_s, {}}}; });
        rig.backend.on("POST", profilePath(u"default"_s), FakeReply::json(R"({"success":false,"message":"Locked"})"));
        QCoro::waitFor(controller->saveProfile());
        QCOMPARE(controller->state().actionError, u"Locked"_s);
        // After the refusal the edits are still unsaved and the saving flag is off, so the user
        // can try again.
        QVERIFY(controller->state().isDirty() && !controller->state().saving);

        rig.backend.on("POST", profilePath(u"default"_s), FakeReply::ok());
        QCoro::waitFor(controller->saveProfile());
        QCOMPARE(controller->state().editorNotice, u"Profile saved."_s);
        // Exactly one more than after the first load. The edits, the skipped reload, the blocked
        // save and the refused save in between did not raise it.
        QCOMPARE(controller->state().draftRun, quint64(2));
    }

    void assessmentSectionsAndFreezesAnswerWhatToTell() {
        Rig rig;
        scriptSections(rig.backend);
        const auto controller = rig.container->read(assessmentProfileControllerProvider.controller());
        Subscription keep = rig.container->listen(assessmentProfileControllerProvider, [](const auto&) {});
        QCoro::waitFor(controller->loadSections());
        // The key is already among the loaded sections, so the refusal comes without a POST. The
        // true in the notice marks it as an error; the success notice below leaves it out.
        QCOMPARE(QCoro::waitFor(controller->addSection(u"senior"_s, {}, {})),
                 (AssessmentNotice{u"Section \"senior\" already exists."_s, true}));
        QVERIFY(rig.backend.requests("POST", kSections).isEmpty());
        rig.backend.on("POST", kSections, FakeReply::ok());
        // Deleting a section posts to the same sections path as adding one, so the single scripted
        // reply serves it.
        QCOMPARE(QCoro::waitFor(controller->deleteSection(u"senior"_s)), (AssessmentNotice{u"Sections saved."_s}));
        QCOMPARE(rig.backend.requests("GET", kSections).size(), 2);  // loaded again after the change
        QCOMPARE(controller->deleteProblem(), std::nullopt);

        QCOMPARE(AssessmentProfileController::freezeProblem(std::nullopt),
                 u"The current term and session are not set in School Settings."_s);
        // A term with an empty session is refused just like no term at all, because a freeze needs
        // both.
        QCOMPARE(AssessmentProfileController::freezeProblem(TermSession{QString(), u"First Term"_s}),
                 u"The current term and session are not set in School Settings."_s);
        QCOMPARE(AssessmentProfileController::freezeProblem(TermSession{u"2025/2026"_s, u"First Term"_s}),
                 std::nullopt);
        // This freeze names a section and a session but leaves the field between them empty, and
        // such an entry cannot be removed.
        QVERIFY(!AssessmentProfileController::canRemove(AssessmentFreeze{u"default"_s, {}, u"2025/2026"_s, 1, {}, {}}));
        // Replaces the empty list scripted earlier. The refusal comes back as an error notice with
        // the server's text, and the loading flag must be cleared on this path too.
        rig.backend.on("GET", kFreezes, FakeReply::json(R"({"success":false,"message":"No access"})"));
        QCOMPARE(QCoro::waitFor(controller->loadFreezes()), (AssessmentNotice{u"No access"_s, true}));
        QVERIFY(!controller->state().freezesLoading);
    }

    void assessmentPreviewChecksItsFieldsAndNamesThePdf() {
        Rig rig;
        scriptSections(rig.backend);
        const auto controller = rig.container->read(assessmentProfileControllerProvider.controller());
        Subscription keep = rig.container->listen(assessmentProfileControllerProvider, [](const auto&) {});
        // A section can be picked without loading the sections first. The preview takes its
        // section key and its draft from this choice.
        QCoro::waitFor(controller->pickSection(u"senior"_s));
        FakeRender render;
        using Outcome = std::variant<AssessmentPreview, AssessmentNotice>;
        // A term of one space counts as missing. The call ends before the renderer is reached, so
        // it adds nothing to the recorded calls.
        const Outcome incomplete =
            QCoro::waitFor(controller->preview(u"7"_s, u" "_s, u"2025/2026"_s, render.function()));
        QCOMPARE(std::get<AssessmentNotice>(incomplete).text, u"Fill in a student id, term and session."_s);
        // The fields are complete this time, but the renderer has no PDF and answers nullopt,
        // which becomes a notice.
        const Outcome empty =
            QCoro::waitFor(controller->preview(u"7"_s, u"Second Term"_s, u"2025/2026"_s, render.function()));
        QCOMPARE(std::get<AssessmentNotice>(empty).text, u"Could not generate the preview."_s);
        // Two previews were requested and only the second got as far as the renderer.
        QCOMPARE(render.asked.size(), 1);
        // The query is form-encoded: the space in "Second Term" becomes "+" and the slash in the
        // session becomes "%2F".
        QCOMPARE(render.asked[0].second,
                 u"/results/admin/assessment/preview-report-card?section_key=senior"
                 "&sample_student_id=7&term=Second+Term&session=2025%2F2026"_s);
        // The body is the draft held by the controller, so a preview shows what is being edited
        // and does not need a save first.
        QCOMPARE(render.asked[0].first, controller->state().draft.payload());

        render.pdf = "%PDF";
        // The spaces around the student id are trimmed, so " 7 " gives a file name ending in
        // "_7.pdf".
        const Outcome shown =
            QCoro::waitFor(controller->preview(u" 7 "_s, u"Second Term"_s, u"2025/2026"_s, render.function()));
        QCOMPARE(std::get<AssessmentPreview>(shown).fileName, u"profile_preview_senior_7.pdf"_s);
        QVERIFY(!controller->state().previewing);
    }

    // --- report-card teacher controller ---

    void teacherControllerLoadsSubmitsAndClears() {
        Rig rig(makeSession(u"staff"_s, {u"report_card.stage1"_s}, false, 7));
        // The "*" matches any rest of the path, so the test does not depend on how the student is
        // named in the URL.
        rig.backend.on("GET", u"/results/student/*"_s,
                       FakeReply::json(R"({"success":true,"results":[{"subject":"Mathematics","ca1":8,"exam":52}]})"));
        rig.backend.on("GET", u"/results/report-card/context/*"_s,
                       FakeReply::json(R"({"success":true,"data":{"number_in_class":30,"times_present":17,)"
                                       R"("times_school_opened":19}})"));
        rig.backend.on("POST", u"/results/report-card/submit"_s, FakeReply::json(R"({"success":true,"draft_id":3})"));
        const auto controller = rig.container->read(reportCardTeacherControllerProvider.controller());
        Subscription keep = rig.container->listen(reportCardTeacherControllerProvider, [](const auto&) {});
        const TermSession term{u"2025/2026"_s, u"First Term"_s};
        AssessmentProfile profile = defaultAssessmentProfile();
        // With only one skill in the profile, the full map of ratings can be compared exactly.
        profile.skillGroups = {SkillGroup{u"Habits"_s, {u"Neatness"_s}}};

        controller->chooseClass(u"JS1"_s);
        controller->chooseStudent(ClassStudent{57, u"Kemi Bello"_s, u"ZA/057"_s, u"JS1"_s});
        QCoro::waitFor(controller->loadStudent(term, profile));
        ReportCardTeacherState state = controller->state();
        QVERIFY(state.loaded && !state.loading);
        // 17 of 19 days is 89.47 percent, which is rounded to one decimal as 89.5.
        QCOMPARE(state.attendance(), 89.5);
        // Loading gives each skill of the profile a starting rating of 3.
        QCOMPARE(state.ratings, (SkillRatings{{u"Neatness"_s, 3}}));
        QVERIFY(!state.canSubmit());
        // A comment made only of spaces counts as empty and must not allow a submission.
        controller->setComment(u"   "_s);
        QVERIFY(!controller->state().canSubmit());
        // The spaces stay in the state and are trimmed when the report is sent, as the check for
        // "Careful" below shows.
        controller->setComment(u" Careful "_s);
        controller->rate(u"Neatness"_s, 5);
        QVERIFY(controller->state().canSubmit());
        QCOMPARE(controller->payload(term, std::nullopt).teacherName, u"Teacher"_s);

        QVERIFY(QCoro::waitFor(controller->submit(term, 7, profile)));
        const Json sent =
            Json::parse(rig.backend.requests("POST", u"/results/report-card/submit"_s)[0].body.toStdString());
        QCOMPARE(sent["teacher_comment"], "Careful");
        // The staff id is passed as the number 7 but travels as the string "7".
        QCOMPARE(sent["teacher_id"], "7");
        QCOMPARE(sent["skills_ratings"]["Neatness"], 5);
        state = controller->state();
        // A successful submission clears the student, the loaded data and the comment, so nothing
        // carries over to the next student. The class stays, because the next student usually
        // comes from it.
        QVERIFY(!state.student && !state.loaded && state.comment.isEmpty());
        QCOMPARE(state.className, u"JS1"_s);
        // The rating given as 5 is back at the starting value of 3.
        QCOMPARE(state.ratings, (SkillRatings{{u"Neatness"_s, 3}}));
        // The name must be taken before the student is cleared, since the message still shows it
        // afterwards.
        QCOMPARE(state.info, u"Report card submitted for Kemi Bello. The head of the school will review it."_s);
    }

    // Each row leaves out exactly one thing, so each message can be tied to its cause.
    void teacherControllerRefusesWhatItCannotLoad_data() {
        QTest::addColumn<bool>("student");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("error");
        QTest::newRow("no student") << false << u"2025/2026"_s << u"Choose a class and a student first."_s;
        QTest::newRow("no session") << true << QString()
                                    << u"The current session is not set. Contact the school office."_s;
    }
    void teacherControllerRefusesWhatItCannotLoad() {
        QFETCH(bool, student);
        QFETCH(QString, session);
        Rig rig;
        const auto controller = rig.container->read(reportCardTeacherControllerProvider.controller());
        Subscription keep = rig.container->listen(reportCardTeacherControllerProvider, [](const auto&) {});
        // The class is chosen in both rows, so the first one fails for want of a student only.
        controller->chooseClass(u"JS1"_s);
        if (student) {
            controller->chooseStudent(ClassStudent{57, u"Kemi Bello"_s, std::nullopt, u"JS1"_s});
        }
        QCoro::waitFor(controller->loadStudent(TermSession{session, u"First Term"_s}, defaultAssessmentProfile()));
        // QTEST compares with the "error" column directly. If no error was set, the empty string
        // makes the comparison fail with readable output.
        QTEST(controller->state().error.value_or(QString()), "error");
        QVERIFY(!controller->state().loading);
        // The refusal must come before any request, since a load without a student or session
        // could not ask for the right records.
        QCOMPARE(rig.backend.requestCount(), 0);
    }
};

// Runs the tests with a QCoreApplication and no GUI. Its event loop is what the polling macros and
// the network replies depend on.
QTEST_GUILESS_MAIN(TstStaffProviders)
#include "tst_staff_providers.moc"
