// The school settings without a screen: what the form counts as a change, its checks and the first problem of
// a save, the confirmation's lines, the byte sizes, and the request layer over the fake backend through the real
// client (the JSON-true rule, the failure text's order, uploads, the encoded delete and the load bound).

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/api/api_client.h"
#include "shells/staff/data/settings/school_settings_api.h"
#include "shells/staff/data/settings/system_settings_rules.h"
#include "tests/support/fake_backend.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// The demo's stored settings: no maxima, no late time, no token.
const Json kPlainSettings = Json::parse(R"({"school_name":"Zorvi Academy","current_term":"Second Term",
    "current_session":"2025/2026","school_phone":"0803 555 0100"})");

// The form as filled from the stored settings, then edited as key=value pairs.
SettingsFormValues editedForm(const Json& stored, const QStringList& edits) {
    // Keys missing from the stored settings already hold the form's defaults here, so an edit only
    // replaces what the user would have touched.
    SettingsFormValues form = settingsFormFill(stored);
    for (const QString& edit : edits) {
        const QString key = edit.section(u'=', 0, 0);
        // Takes all after the first '=', so a value may hold a '=' itself, and "school_address="
        // gives an empty value, which clears the field.
        const QString value = edit.section(u'=', 1);
        if (key == u"term"_s) {
            form.term = value;
        } else if (key == u"checkin"_s) {
            // Any word but "on" turns the switch off.
            form.checkinOn = value == u"on"_s;
        } else {
            form.texts[key] = value;
        }
    }
    return form;
}

// A fresh backend, clock, client and request layer for one test. Members are destroyed in reverse
// order, so the api and this struct's hold on the client go before the backend they talk to.
struct SettingsApiRig {
    FakeBackend backend;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<SchoolSettingsApi> api;

    SettingsApiRig() {
        // The backend starts first because the client is built with the address it then reports.
        backend.start();
        client =
            std::make_shared<ApiClient>(backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{});
        // The request layer gets the test clock, so a test passes the load bound by advancing that
        // clock instead of waiting.
        api = std::make_unique<SchoolSettingsApi>(client, clock);
    }
    // This body runs before any member is destroyed, so replies still held are let go while the
    // client and backend exist.
    ~SettingsApiRig() { backend.releaseHeld(); }
};

// Writes a file of the given size filled with the letter p and returns its path, even when the
// file could not be opened. As the bytes are neither a picture nor a PDF, a content type seen in
// an upload can only come from the name.
QString settingsFile(QTemporaryDir& dir, const QString& name, qint64 bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray(bytes, 'p'));
    }
    return path;
}

// "ok:<data>" or "error:<text>".
QString settingsOutcome(const TextResult<QString>& result) {
    return result.isOk() ? u"ok:"_s + result.data() : u"error:"_s + result.errorText();
}

}  // namespace

// Qt Test runs each slot once per row of the slot with the same name plus "_data". A row's values
// are streamed in the order of the columns, and QFETCH finds them by column name and type, so both
// slots must change together.
class TestSchoolSettingsRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What a save would send for the stored settings and the edits, in order.
    void changes_data() {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QByteArray>("sent");
        // The maxima, late time and check-in switch are not stored here; the form shows defaults
        // for them, and these must not be sent as edits.
        QTest::newRow("defaults are no change") << kPlainSettings << QStringList() << QByteArray("{}");
        // The form cannot show "Summer" and falls back to the first term, which differs from the
        // stored value, so it is sent although nobody edited anything.
        QTest::newRow("term outside the three")
            << Json{{"current_term", "Summer"}} << QStringList() << QByteArray(R"({"current_term":"First Term"})");
        // An empty stored term also shows as the first term but counts as not set, so the fallback
        // is no change.
        QTest::newRow("empty term") << Json{{"current_term", ""}} << QStringList() << QByteArray("{}");
        // "No" reads as off whatever its case; turning the switch on sends the string "1", not a
        // JSON boolean.
        QTest::newRow("switch word no, turned on") << Json{{"qr_checkin_enabled", "No"}} << QStringList{u"checkin=on"_s}
                                                   << QByteArray(R"({"qr_checkin_enabled":"1"})");
        // "maybe" already reads as on, so turning the switch on changes nothing.
        QTest::newRow("unknown switch word reads on")
            << Json{{"qr_checkin_enabled", "maybe"}} << QStringList{u"checkin=on"_s} << QByteArray("{}");
        // An address may be emptied on the server, a name may not: the cleared name is missing
        // from the changes, and the "name cleared" row of problems_data shows the form's check
        // stopping that save.
        QTest::newRow("cleared address sent empty, cleared name left out")
            << Json{{"school_name", "A"}, {"school_address", "1 Road"}}
            << QStringList{u"school_address="_s, u"school_name="_s} << QByteArray(R"({"school_address":""})");
        // The term is edited first but sent last, the session loses its outer spaces, and the
        // maximum goes out as the string "20".
        QTest::newRow("form order, term last")
            << kPlainSettings
            << QStringList{u"term=Third Term"_s, u"ca1_max=20"_s, u"school_token=abcdef"_s,
                           u"current_session= 2026/2027 "_s}
            << QByteArray(R"({"current_session":"2026/2027","school_token":"abcdef","ca1_max":"20",)"
                          R"("current_term":"Third Term"})");
    }
    void changes() {
        QFETCH(Json, stored);
        QFETCH(QStringList, edits);
        QFETCH(QByteArray, sent);
        // Comparing the dumped text makes key order and quoting count, which the form order row
        // depends on.
        QCOMPARE(QByteArray::fromStdString(settingsChanges(stored, editedForm(stored, edits)).dump()), sent);
        // Before any settings are loaded there is nothing to compare with, so no edit counts as a
        // change.
        QVERIFY(settingsChanges(std::nullopt, editedForm(stored, edits)).empty());
    }

    void validation_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::newRow("name blank") << u"school_name"_s << u"  "_s << u"Required."_s;
        // A plus sign, spaces and dashes are allowed between the digits.
        QTest::newRow("phone") << u"school_phone"_s << u"+234 803-555"_s << QString();
        QTest::newRow("phone letters") << u"hr_phone"_s << u"0803ab55501"_s << u"Enter a valid phone number."_s;
        QTest::newRow("email") << u"school_email"_s << u"a@b"_s << u"Enter a valid email address."_s;
        // The hour needs two digits; the next two rows are the last valid time of the day and the
        // first invalid one.
        QTest::newRow("late 8:30:00") << u"late_time"_s << u"8:30:00"_s << u"Use HH:MM:SS, e.g. 08:30:00."_s;
        QTest::newRow("late 23:59:59") << u"late_time"_s << u"23:59:59"_s << QString();
        QTest::newRow("late 24:00:00") << u"late_time"_s << u"24:00:00"_s << u"Use HH:MM:SS, e.g. 08:30:00."_s;
        QTest::newRow("session dash") << u"current_session"_s << u"2025-2026"_s << u"Use YYYY/YYYY, e.g. 2025/2026."_s;
        // The shape is right, but 2027 is two years after 2025, so the second check answers with
        // its own message.
        QTest::newRow("session gap") << u"current_session"_s << u"2025/2027"_s << u"Years must be consecutive."_s;
        // 0 and 367 lie just outside the range on either side; blank is accepted.
        QTest::newRow("opened 0") << u"times_school_opened_override"_s << u"0"_s
                                  << u"Leave blank, or enter 1 to 366."_s;
        QTest::newRow("opened 367") << u"times_school_opened_override"_s << u"367"_s
                                    << u"Leave blank, or enter 1 to 366."_s;
        QTest::newRow("opened blank") << u"times_school_opened_override"_s << QString() << QString();
        QTest::newRow("token short") << u"school_token"_s << u"abc12"_s << u"At least 6 characters."_s;
        // Seven characters are long enough, so only the space can be refused here.
        QTest::newRow("token space") << u"school_token"_s << u"abc 123"_s << u"No spaces allowed."_s;
        QTest::newRow("max 101") << u"exam_max"_s << u"101"_s << u"Enter 0 to 100."_s;
        QTest::newRow("max 0") << u"ca1_max"_s << u"0"_s << QString();
    }
    void validation() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // An accepted value gives no message; value_or turns that into an empty string, which
        // equals the row's empty message.
        QCOMPARE(validateSetting(key, text).value_or(QString()), message);
    }

    // The first problem of a save: every field is checked, changed or not; the sum only with a changed maximum.
    void problems_data() {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("message");
        // A valid token keeps the missing token from being the problem found in the rows that test
        // something else.
        const Json withToken = [] {
            Json s = kPlainSettings;
            s["school_token"] = "qr-2026";
            return s;
        }();
        // Only the name was edited, yet the save is refused for the token, which was already
        // missing.
        QTest::newRow("no token") << kPlainSettings << QStringList{u"school_name=Zorvi"_s} << u"qr"_s
                                  << u"School QR token: At least 6 characters."_s;
        QTest::newRow("name cleared") << withToken << QStringList{u"school_name="_s} << u"general"_s
                                      << u"School name: Required."_s;
        QTest::newRow("late time") << withToken << QStringList{u"late_time=8:30:00"_s} << u"checkin"_s
                                   << u"Late time: Use HH:MM:SS, e.g. 08:30:00."_s;
        // The default maxima add up to 100 with CA1 at 10; raising CA1 to 20 makes 110.
        QTest::newRow("sum 110 after a change") << withToken << QStringList{u"ca1_max=20"_s} << u"score"_s
                                                << u"Score maxes must add up to 100 (now 110)."_s;
        // The same total of 110, but already stored: a save that changes only the name must not be
        // blocked by it.
        Json badSum = withToken;
        badSum["ca1_max"] = "20";
        QTest::newRow("stored sum 110, other change")
            << badSum << QStringList{u"school_name=Zorvi"_s} << QString() << QString();
    }
    void problems() {
        QFETCH(Json, stored);
        QFETCH(QStringList, edits);
        QFETCH(QString, section);
        QFETCH(QString, message);
        const SettingsFormValues form = editedForm(stored, edits);
        // The changes tell whether a maximum was touched; the form supplies the values of all
        // fields, including a cleared name that the changes leave out.
        const std::optional<SettingsProblem> problem = findSettingsProblem(settingsChanges(stored, form), form);
        // No problem compares as an empty section and message. The parentheses around the braces
        // keep the macro from splitting its arguments at the comma.
        QCOMPARE(problem.value_or(SettingsProblem{}), (SettingsProblem{section, message}));
    }

    void confirmation_data() {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("name only") << QStringList{u"school_name=Zorvi"_s} << QStringList();
        // The token is edited first but listed second, and its line shows neither the old value
        // nor the new one.
        QTest::newRow("session then token, never the token")
            << QStringList{u"school_token=secret-99"_s, u"current_session=2026/2027"_s}
            << QStringList{u"Current session: 2025/2026  →  2026/2027"_s,
                           u"School QR token will change. Old QR codes stop working."_s};
        // The old values 10 and 40 are the form's defaults, as none are stored. CA1 rises by 10
        // and the exam falls by 10, so the total stays 100.
        QTest::newRow("term after the maxima") << QStringList{u"term=Third Term"_s, u"exam_max=30"_s, u"ca1_max=20"_s}
                                               << QStringList{u"CA1 max: 10  →  20"_s, u"Exam max: 40  →  30"_s,
                                                              u"Current term: Second Term  →  Third Term"_s};
    }
    void confirmation() {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, lines);
        const Json changes = settingsChanges(kPlainSettings, editedForm(kPlainSettings, edits));
        QCOMPARE(settingsConfirmLines(changes, kPlainSettings), lines);
        for (const QString& line : settingsConfirmLines(changes, kPlainSettings)) {
            QVERIFY(!line.contains(u"secret-99"_s));
        }
    }

    void byteSizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Below 1024 the count stays in bytes; in the next row 300000 / 1024 = 292.97, shown as
        // 293.0 KB.
        QTest::newRow("1000") << qint64(1000) << u"1000 B"_s;
        QTest::newRow("300000") << qint64(300000) << u"293.0 KB"_s;
        QTest::newRow("5 MB") << kLogoLimitBytes << u"5.0 MB"_s;
        // One byte over the limit still rounds to 5.0 MB, so the limit must be checked on the byte
        // count, not on this text.
        QTest::newRow("5 MB + 1") << kLogoLimitBytes + 1 << u"5.0 MB"_s;
    }
    void byteSizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(settingsByteSize(bytes), text);
        // Both kinds of separator are understood whatever platform the test runs on.
        QCOMPARE(lastPathComponent(u"C:\\Users\\me\\logo.png"_s), u"logo.png"_s);
        QCOMPARE(lastPathComponent(u"/home/me/logo.png"_s), u"logo.png"_s);
    }

    // "success" must be the JSON true; the failure text is "error", then "message", then "detail".
    void replies_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("outcome");  // "ok:<text>" or "error:<text>"
        QTest::newRow("saved") << QByteArray(R"({"success":true})") << u"ok:Saved."_s;
        // A "status" of "success" does not make a success, and "error" wins although "message" is
        // there too.
        QTest::newRow("status alone") << QByteArray(R"({"status":"success","message":"Done","error":"Locked"})")
                                      << u"error:Locked"_s;
        QTest::newRow("status, message only")
            << QByteArray(R"({"status":"success","message":"Busy"})") << u"error:Busy"_s;
        // With none of the three texts in the reply, a fixed sentence is used.
        QTest::newRow("status, nothing") << QByteArray(R"({"status":"success"})")
                                         << u"error:Failed to update settings"_s;
        QTest::newRow("refused by the client")
            << QByteArray(R"({"success":false,"message":"Denied here"})") << u"error:Denied here"_s;
    }
    void replies() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, outcome);
        SettingsApiRig rig;
        rig.backend.on("POST", u"/admin/settings/update"_s, FakeReply::json(reply));
        // waitFor runs an event loop until the task ends, so the request and its reply are
        // complete before the body is checked.
        QCOMPARE(settingsOutcome(QCoro::waitFor(rig.api->updateSettings(Json{{"school_name", "Z"}}))), outcome);
        QCOMPARE(rig.backend.requests().first().body, QByteArray(R"({"school_name":"Z"})"));
    }

    void loads() {
        SettingsApiRig rig;
        // The replies are used in order: the first fetch gets a list where a map is expected and
        // fails, the second gets a map.
        rig.backend.onSequence("GET", u"/admin/settings/all"_s,
                               {FakeReply::json(R"({"success":true,"settings":[1]})"),
                                FakeReply::json(R"({"success":true,"settings":{"school_name":"Z"}})")});
        // The 3 is not an object and is skipped, which leaves two documents of three entries.
        rig.backend.on("GET", u"/admin/settings/documents/staff"_s,
                       FakeReply::json(R"({"success":true,"data":[{"name":"a.pdf"},3,{"name":"b.pdf"}]})"));
        // A reply without "data" reads as an empty list.
        rig.backend.on("GET", u"/admin/settings/documents/parent-students"_s, FakeReply::json(R"({"success":true})"));
        QCOMPARE(QCoro::waitFor(rig.api->fetchAllSettings()).errorText(), u"Settings payload was not a map."_s);
        QCOMPARE(QCoro::waitFor(rig.api->fetchAllSettings()).data(), Json({{"school_name", "Z"}}));
        const QList<Json> staff = QCoro::waitFor(rig.api->listDocuments(u"staff"_s)).data();
        QCOMPARE(staff.size(), 2);
        QCOMPARE(staff.last(), Json({{"name", "b.pdf"}}));
        QVERIFY(QCoro::waitFor(rig.api->listDocuments(u"parent-students"_s)).data().isEmpty());
    }

    void loadGivesUpAfterThirtySeconds() {
        SettingsApiRig rig;
        FakeReply held = FakeReply::json(R"({"success":true,"data":[]})");
        held.held = true;
        rig.backend.on("GET", u"/admin/settings/documents/staff"_s, held);
        QCoro::Task<TextResult<QList<Json>>> loading = rig.api->listDocuments(u"staff"_s);
        // The clock moves only once the request waits at the backend, so the whole bound passes
        // while the load is pending.
        QTRY_COMPARE(rig.backend.heldCount(), 1);
        // 29,999 ms leaves the load waiting; the one further millisecond below completes the 30
        // seconds and ends it.
        rig.clock->advance(std::chrono::milliseconds(29'999));
        QVERIFY(!loading.isReady());
        rig.clock->advance(std::chrono::milliseconds(1));
        QCOMPARE(QCoro::waitFor(std::move(loading)).errorText(),
                 u"The request timed out. Check your connection and try again."_s);
    }

    // Uploads send one "file" part named after the path's last component, with the type the layer chooses; the
    // name of a deletion is one encoded segment.
    void filesAndNames() {
        SettingsApiRig rig;
        // This reply has no message, so the outcome is the layer's own "Uploaded."; the document
        // reply below brings "Stored.", which is used instead.
        rig.backend.on("POST", u"/admin/settings/logo"_s, FakeReply::json(R"({"success":true})"));
        rig.backend.on("POST", u"/admin/settings/documents/staff"_s,
                       FakeReply::json(R"({"success":true,"message":"Stored."})"));
        rig.backend.on("DELETE", u"/admin/settings/documents/parent-students/*"_s, FakeReply::ok());
        QTemporaryDir dir;
        // The upper-case extension must still give image/png, while the file name is sent with its
        // case kept.
        QCOMPARE(settingsOutcome(QCoro::waitFor(rig.api->uploadLogo(settingsFile(dir, u"Crest.PNG"_s, 10)))),
                 u"ok:Uploaded."_s);
        QVERIFY(QCoro::waitFor(rig.api->uploadLogo(settingsFile(dir, u"crest.jpeg"_s, 10))).isOk());
        QCOMPARE(
            settingsOutcome(QCoro::waitFor(rig.api->uploadDocument(u"staff"_s, settingsFile(dir, u"Rules.pdf"_s, 20)))),
            u"ok:Stored."_s);
        const QList<RecordedRequest> logos = rig.backend.requests("POST", u"/admin/settings/logo"_s);
        // A failed QCOMPARE leaves the test, so this one also guards the indexing below.
        QCOMPARE(logos.size(), 2);
        QCOMPARE(logos[0].part("file")->contentType, QByteArray("image/png"));
        QCOMPARE(logos[0].part("file")->filename, QByteArray("Crest.PNG"));
        QCOMPARE(logos[1].part("file")->contentType, QByteArray("image/jpeg"));
        const RecordedRequest document = rig.backend.requests("POST", u"/admin/settings/documents/staff"_s).first();
        QCOMPARE(document.part("file")->contentType, QByteArray("application/pdf"));
        QCOMPARE(document.part("file")->content, QByteArray(20, 'p'));

        QCOMPARE(settingsOutcome(QCoro::waitFor(rig.api->deleteDocument(u"parent-students"_s, u"Term 1/#2.pdf"_s))),
                 u"ok:Deleted."_s);
        // The undecoded path is compared because decoding would hide the point: a bare "/" would
        // split the name into two segments and a bare "#" would start a fragment. The space
        // becomes %20, the slash %2F and the hash %23.
        QCOMPARE(rig.backend.requests().last().rawPath,
                 QByteArray("/admin/settings/documents/parent-students/Term%201%2F%232.pdf"));

        // The file is never created, so the upload fails with the path in its text.
        const QString missing = dir.filePath(u"gone.pdf"_s);
        QCOMPARE(settingsOutcome(QCoro::waitFor(rig.api->uploadDocument(u"staff"_s, missing))),
                 u"error:File does not exist: "_s + missing);
        // Still the one upload from above: the missing file was noticed before a request was sent.
        QCOMPARE(rig.backend.requests("POST", u"/admin/settings/documents/staff"_s).size(), 1);
    }
};

// Supplies main() for the test; the moc include after it is needed because the Q_OBJECT class is
// declared in a .cpp and not in a header.
QTEST_MAIN(TestSchoolSettingsRules)
#include "tst_school_settings_rules.moc"
