// Reading notifications and their attachments, and what the views derive from them: deep links, labels,
// times and sizes.

#include <QtTest>

#include "core/notifications/app_notification.h"
#include "core/notifications/broadcast_attachment.h"
#include "core/notifications/notification_links.h"
#include "core/notifications/notification_texts.h"

using namespace Qt::StringLiterals;
using zorvi::AppNotification;
using zorvi::Json;
using zorvi::NotificationLink;
using OptionalLink = std::optional<zorvi::NotificationLink>;

// The expected link of a row (a wrapper: QMetaType cannot take a variant whose members have no "<").
struct ExpectedLink {
    // An empty link is the default, so a default-constructed value means that no link may come out
    // for the row.
    OptionalLink link;
};
// addColumn and QFETCH find a column's type through QMetaType. The macro has to stand at global
// scope, so both declarations come before the anonymous namespace.
Q_DECLARE_METATYPE(ExpectedLink)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// Sets just the two fields the link rows vary. The others keep their defaults, so a deepLinks
// result depends on the category, the route and the shell passed beside them.
AppNotification notification(const QString& category, const QString& route) {
    AppNotification n;
    n.category = category;
    n.route = route;
    return n;
}

}  // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once per row.
// The reading tests go through fromJson with JSON text, while the view tests call the free
// functions with values built here. Columns that cannot hold "none" use -1 or an empty string, and
// the test slot converts these at the point of comparison.
class TstAppNotification : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEveryField() {
        const auto n = AppNotification::fromJson(Json::parse(R"({
            "id": 41, "title": "Fee reminder", "body": "Due Friday", "category": "FEE",
            "route": "/parent/home?tab=fees&child=12", "created_at": "2026-03-02T08:15:00Z",
            "is_read": true, "payload": {"broadcast_id": 7, "media_count": 2}})"));
        QCOMPARE(n.id, 41);
        QCOMPARE(n.title, u"Fee reminder"_s);
        QCOMPARE(n.body, u"Due Friday"_s);
        QCOMPARE(n.category, u"FEE"_s);
        QCOMPARE(n.route, u"/parent/home?tab=fees&child=12"_s);
        QVERIFY(n.createdAt);
        QCOMPARE(n.createdAt->toUTC(), QDateTime(QDate(2026, 3, 2), QTime(8, 15), Qt::UTC));
        QVERIFY(n.isRead);
        // These two are read out of the payload object through methods, not from top-level keys.
        QCOMPARE(n.broadcastId(), 7);
        QCOMPARE(n.mediaCount(), 2);
    }

    // An absent key and an explicit null must behave alike, so the same checks run over both
    // texts. None of them may throw, in contrast to an id of the wrong type.
    void missingAndNullGiveDefaults() {
        for (const char* text : {R"({})", R"({"id": null, "title": null, "body": null, "category": null,
                                            "route": null, "created_at": null, "is_read": null, "payload": null})"}) {
            const auto n = AppNotification::fromJson(Json::parse(text));
            // The id and title fall back to plain values, 0 and an empty string. The fields tested
            // with ! below are optionals and stay unset, so a missing body remains distinct from
            // an empty one.
            QCOMPARE(n.id, 0);
            QCOMPARE(n.title, QString());
            QVERIFY(!n.body && !n.category && !n.route && !n.createdAt && !n.payload);
            QVERIFY(!n.isRead);
            QCOMPARE(n.mediaCount(), 0);
            QVERIFY(!n.broadcastId());
            QVERIFY(!n.reportFile());
        }
    }

    // Just a JSON boolean true marks a notification as read. The text "true" and the number 1
    // leave it unread and do not fail the read.
    void readFlag_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("read");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("text true") << QByteArray(R"("true")") << false;
        QTest::newRow("number 1") << QByteArray("1") << false;
    }
    void readFlag() {
        QFETCH(QByteArray, value);
        QFETCH(bool, read);
        // The value is pasted into the JSON unchanged, so a row carries its own quotes: "true"
        // with quotes arrives as a string, without them as a boolean.
        const auto n = AppNotification::fromJson(Json::parse("{\"is_read\": " + value.toStdString() + "}"));
        QCOMPARE(n.isRead, read);
    }

    void createdAt_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("utc with fraction") << QByteArray(R"("2026-03-02T08:15:30.250Z")")
                                           << QDateTime(QDate(2026, 3, 2), QTime(8, 15, 30, 250), Qt::UTC);
        // 09:15 at an offset of +01:00 is the instant 08:15 UTC, so the offset must be applied and
        // not dropped.
        QTest::newRow("offset") << QByteArray(R"("2026-03-02T09:15:00+01:00")")
                                << QDateTime(QDate(2026, 3, 2), QTime(8, 15), Qt::UTC);
        // A time with no zone is taken as local time. The expected value is local too, so this row
        // holds in whatever zone the test runs.
        QTest::newRow("local") << QByteArray(R"("2026-03-02T08:15:00")")
                               << QDateTime(QDate(2026, 3, 2), QTime(8, 15), Qt::LocalTime);
        // An invalid expected value means that createdAt must stay unset. Unreadable text, empty
        // text and a number lose the time but do not fail the whole notification.
        QTest::newRow("not a date") << QByteArray(R"("yesterday")") << QDateTime();
        QTest::newRow("empty") << QByteArray(R"("")") << QDateTime();
        QTest::newRow("a number") << QByteArray("12") << QDateTime();
    }
    void createdAt() {
        QFETCH(QByteArray, value);
        QFETCH(QDateTime, expected);
        const auto n = AppNotification::fromJson(Json::parse("{\"created_at\": " + value.toStdString() + "}"));
        if (!expected.isValid()) {
            QVERIFY(!n.createdAt);
        } else {
            QVERIFY(n.createdAt);
            // Milliseconds since the epoch compare the instant, whichever time zone the reader
            // keeps in the value. They also check the 250 ms of the first row.
            QCOMPARE(n.createdAt->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        }
    }

    // Scalars of another type are turned into text for the string fields, and a fractional id is
    // cut, not rounded: 9.9 gives 9.
    void textsAreWrittenAsText() {
        const auto n =
            AppNotification::fromJson(Json::parse(R"({"id": 9.9, "title": 2024, "body": 60.0, "category": true})"));
        QCOMPARE(n.id, 9);
        QCOMPARE(n.title, u"2024"_s);
        // The JSON number 60.0 is a floating-point value and keeps its fraction in the text.
        // Formatting that yields "60" would fail here.
        QCOMPARE(n.body, u"60.0"_s);
        QCOMPARE(n.category, u"true"_s);
    }

    // A missing or null id becomes 0, but an id that is present as text is an error, even when it
    // looks like a number. A top-level value that is not an object fails in the same way.
    void idThatIsNotANumberFailsTheRead() {
        QVERIFY_THROWS_EXCEPTION(zorvi::NotificationParseError,
                                 AppNotification::fromJson(Json::parse(R"({"id": "12", "title": "x"})")));
        QVERIFY_THROWS_EXCEPTION(zorvi::NotificationParseError, AppNotification::fromJson(Json::array()));
    }

    void payloadValues_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<qint64>("mediaCount");
        QTest::addColumn<qint64>("broadcastId");  // -1: none
        QTest::addColumn<QString>("reportFile");  // empty: none
        // Fractions are cut toward zero, so 2.7 media items count as 2 and the broadcast id 7.9
        // below becomes 7.
        QTest::newRow("media count truncated, no broadcast")
            << QByteArray(R"({"media_count": 2.7})") << qint64(2) << qint64(-1) << QString();
        QTest::newRow("broadcast id truncated")
            << QByteArray(R"({"broadcast_id": 7.9, "media_count": 0})") << qint64(0) << qint64(7) << QString();
        QTest::newRow("empty report file is none")
            << QByteArray(R"({"report_file": ""})") << qint64(0) << qint64(-1) << QString();
        QTest::newRow("report file") << QByteArray(R"({"report_file": "appraisal.pdf"})") << qint64(0) << qint64(-1)
                                     << u"appraisal.pdf"_s;
        // An array in place of the object acts like a payload without these keys, and the
        // notification is still read.
        QTest::newRow("payload that is not an object")
            << QByteArray(R"([1, 2])") << qint64(0) << qint64(-1) << QString();
        // Numbers sent as text are ignored here: "3" gives a count of 0 and "7" gives no broadcast
        // id. This is more lenient than the top-level id, which throws for text.
        QTest::newRow("values that are not numbers")
            << QByteArray(R"({"media_count": "3", "broadcast_id": "7"})") << qint64(0) << qint64(-1) << QString();
    }
    void payloadValues() {
        QFETCH(QByteArray, payload);
        QFETCH(qint64, mediaCount);
        QFETCH(qint64, broadcastId);
        QFETCH(QString, reportFile);
        const auto n = AppNotification::fromJson(Json::parse("{\"payload\": " + payload.toStdString() + "}"));
        QCOMPARE(n.mediaCount(), mediaCount);
        // value_or turns a missing id into the -1 that the rows use for none.
        QCOMPARE(n.broadcastId().value_or(-1), broadcastId);
        QCOMPARE(n.reportFile().value_or(QString()), reportFile);
    }

    // A row is a category, a route and the current shell. The rows show three steps: some
    // categories never link, a parent or staff home route needs the matching shell and a tab, and
    // another path is handed on whole.
    void deepLinks_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("shell");
        QTest::addColumn<ExpectedLink>("link");
        using zorvi::LessonPlanLink;
        using zorvi::LocationLink;
        using zorvi::ParentNavRequest;
        using zorvi::StaffNavRequest;
        const ExpectedLink none;
        // Taking a NotificationLink by value lets a row pass one alternative, such as
        // LessonPlanLink{7, true}, and have it converted before it is wrapped.
        const auto link = [](zorvi::NotificationLink l) { return ExpectedLink{std::move(l)}; };
        QTest::newRow("parent tab and child")
            << u"fee"_s << u"/parent/home?tab=fees&child=12"_s << u"parent"_s << link(ParentNavRequest{12, u"fees"_s});
        // A child that is not a number is dropped, but the tab still opens, so the request carries
        // nullopt and "fees".
        QTest::newRow("parent tab, child not a number") << u"fee"_s << u"/parent/home?tab=fees&child=x"_s << u"parent"_s
                                                        << link(ParentNavRequest{std::nullopt, u"fees"_s});
        // The same route that gives a link in the parent shell gives none in the staff shell.
        QTest::newRow("parent route in a staff session")
            << u"fee"_s << u"/parent/home?tab=fees&child=12"_s << u"staff"_s << none;
        QTest::newRow("parent route without a tab") << u"fee"_s << u"/parent/home?child=12"_s << u"parent"_s << none;
        // With the lesson_plans tab, plan=7 picks the specific plan and review=1 sets its flag.
        QTest::newRow("lesson plan for review") << u"lesson_plan"_s << u"/staff/home?tab=lesson_plans&plan=7&review=1"_s
                                                << u"staff"_s << link(LessonPlanLink{7, true});
        // Without a plan id there is no plan to open, so the result falls back to a plain request
        // for the tab.
        QTest::newRow("lesson plans without a plan")
            << u"lesson_plan"_s << u"/staff/home?tab=lesson_plans"_s << u"staff"_s
            << link(StaffNavRequest{std::nullopt, false, u"lesson_plans"_s});
        // On another tab the plan id 3 is carried along in a StaffNavRequest instead of giving a
        // LessonPlanLink. The value "yes" does not set the review flag.
        QTest::newRow("staff tab with a plan elsewhere")
            << u"attendance"_s << u"/staff/home?tab=attendance&plan=3&review=yes"_s << u"staff"_s
            << link(StaffNavRequest{3, false, u"attendance"_s});
        QTest::newRow("staff route in a parent session")
            << u"attendance"_s << u"/staff/home?tab=attendance"_s << u"parent"_s << none;
        QTest::newRow("staff route without a tab") << u"attendance"_s << u"/staff/home"_s << u"staff"_s << none;
        // A path other than the parent and staff homes is kept complete, including its query.
        QTest::newRow("another location") << u"result"_s << u"/proprietor/home?x=1"_s << u"proprietor"_s
                                          << link(LocationLink{u"/proprietor/home?x=1"_s});
        // The route alone would open the fees tab, so this row proves that the category is checked
        // as well. The capital B shows that its case does not matter.
        QTest::newRow("broadcast, whatever its route")
            << u"Broadcast"_s << u"/parent/home?tab=fees"_s << u"parent"_s << none;
        QTest::newRow("announcement") << u"announcement"_s << u"/parent/home?tab=announcements"_s << u"parent"_s
                                      << none;
        QTest::newRow("appraisal report")
            << u"APPRAISAL_REPORT"_s << u"/staff/home?tab=appraisal"_s << u"staff"_s << none;
        QTest::newRow("no leading slash") << u"fee"_s << u"parent/home?tab=fees"_s << u"parent"_s << none;
        // A notification that points to the notification list gets no link, since it would lead
        // back to where it is shown.
        QTest::newRow("the list itself") << u"fee"_s << u"/notifications"_s << u"parent"_s << none;
        // Assigning QString() sets the optional to an empty string, so this covers an empty route
        // and not an absent one.
        QTest::newRow("empty route") << u"fee"_s << QString() << u"parent"_s << none;
    }
    void deepLinks() {
        QFETCH(QString, category);
        QFETCH(QString, route);
        QFETCH(QString, shell);
        QFETCH(ExpectedLink, link);
        // Two optionals are equal when both are empty, or when both hold the same alternative with
        // equal members.
        QVERIFY(zorvi::notificationLinkFor(notification(category, route), shell) == link.link);
    }

    void openLabels_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("label");
        QTest::newRow("qr") << u"QR"_s << u"View QR code"_s;
        QTest::newRow("fee") << u"fee"_s << u"Open fees"_s;
        QTest::newRow("attendance") << u"attendance"_s << u"Open attendance"_s;
        QTest::newRow("result") << u"result"_s << u"Open results"_s;
        QTest::newRow("communication") << u"communication"_s << u"Open communication"_s;
        QTest::newRow("lesson plan") << u"lesson_plan"_s << u"Open lesson plan"_s;
        // A category without its own wording falls back to the bare "Open".
        QTest::newRow("other") << u"inventory_low"_s << u"Open"_s;
    }
    void openLabels() {
        QFETCH(QString, category);
        QFETCH(QString, label);
        QCOMPARE(zorvi::openLabelFor(category), label);
    }

    void ageTexts_data() {
        QTest::addColumn<std::optional<QDateTime>>("created");
        QTest::addColumn<QString>("text");
        // ageTexts passes this same moment as the current time. The two must be changed together,
        // or the offsets in the rows no longer mean what their names say.
        const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
        using Time = std::optional<QDateTime>;
        QTest::newRow("no time") << Time() << QString();
        QTest::newRow("59 seconds") << Time(now.addSecs(-59)) << u"just now"_s;
        // A creation time one hour ahead, as from clocks that disagree, must not give a negative
        // age.
        QTest::newRow("in the future") << Time(now.addSecs(3600)) << u"just now"_s;
        QTest::newRow("one minute") << Time(now.addSecs(-60)) << u"1 min ago"_s;
        // The age is 3599 seconds, one short of an hour. Units are cut down, so it is still 59
        // minutes.
        QTest::newRow("59 minutes") << Time(now.addSecs(-59 * 60 - 59)) << u"59 min ago"_s;
        QTest::newRow("61 minutes") << Time(now.addSecs(-61 * 60)) << u"1 h ago"_s;
        // 23 * 3600 + 3599 is 86399 seconds, the last second before the text changes to days.
        QTest::newRow("23 hours") << Time(now.addSecs(-23 * 3600 - 3599)) << u"23 h ago"_s;
        QTest::newRow("6 days") << Time(now.addDays(-6).addSecs(-60)) << u"6 d ago"_s;
        // From seven full days on, the text is a date without leading zeros instead of an age.
        QTest::newRow("exactly 7 days") << Time(now.addDays(-7)) << u"3/3/2026"_s;
        // 23:30 UTC falls on the next day, and in the next year, once the local zone is at least
        // 30 minutes ahead of UTC. The row needs the test to run in such a zone.
        QTest::newRow("UTC time in local time")
            << Time(QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC)) << u"1/1/2026"_s;
    }
    void ageTexts() {
        QFETCH(std::optional<QDateTime>, created);
        QFETCH(QString, text);
        QCOMPARE(zorvi::notificationAgeText(created, QDateTime(QDate(2026, 3, 10), QTime(12, 0))), text);
    }

    void fullTimes_data() {
        QTest::addColumn<std::optional<QDateTime>>("created");
        QTest::addColumn<QString>("text");
        using Time = std::optional<QDateTime>;
        QTest::newRow("no time") << Time() << QString();
        // The hour after midnight is written as 12 AM and the hour after noon as 12 PM, never as
        // 0. Day comes before month, and two spaces separate date and time.
        QTest::newRow("five past midnight")
            << Time(QDateTime(QDate(2026, 1, 2), QTime(0, 5))) << u"2/1/2026  12:05 AM"_s;
        QTest::newRow("half past noon") << Time(QDateTime(QDate(2026, 1, 2), QTime(12, 30))) << u"2/1/2026  12:30 PM"_s;
        // The hour has no leading zero but the minute keeps two digits, hence 9:07.
        QTest::newRow("morning") << Time(QDateTime(QDate(2025, 5, 3), QTime(9, 7))) << u"3/5/2025  9:07 AM"_s;
        QTest::newRow("evening") << Time(QDateTime(QDate(2025, 12, 25), QTime(23, 59))) << u"25/12/2025  11:59 PM"_s;
        // 08:15 UTC becomes 9:15, so the process must run in a zone one hour ahead of UTC on that
        // date.
        QTest::newRow("UTC in local time")
            << Time(QDateTime(QDate(2026, 3, 2), QTime(8, 15), Qt::UTC)) << u"2/3/2026  9:15 AM"_s;
    }
    void fullTimes() {
        QFETCH(std::optional<QDateTime>, created);
        QFETCH(QString, text);
        QCOMPARE(zorvi::notificationFullTimeText(created), text);
    }

    void sizes_data() {
        QTest::addColumn<qint64>("bytes");  // -1: none
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(-1) << QString();
        // A size of zero gives no text, just like an unknown size.
        QTest::newRow("zero") << qint64(0) << QString();
        QTest::newRow("1023 bytes") << qint64(1023) << u"1023 B"_s;
        QTest::newRow("1024 bytes") << qint64(1024) << u"1 KB"_s;
        // 1536 / 1024 is 1.5, which rounds up to 2, as kilobytes are shown without decimals.
        QTest::newRow("1536 bytes") << qint64(1536) << u"2 KB"_s;
        // The unit is chosen from the byte count before rounding. One byte below 1048576 is still
        // in kilobytes, and 1023.999 rounds to 1024.
        QTest::newRow("just below a megabyte") << qint64(1048575) << u"1024 KB"_s;
        QTest::newRow("a megabyte") << qint64(1048576) << u"1.0 MB"_s;
        // 2359296 / 1048576 is exactly 2.25, and the half is rounded up to 2.3 for one decimal.
        QTest::newRow("2.25 megabytes") << qint64(2359296) << u"2.3 MB"_s;
    }
    void sizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The column holds plain numbers, so the negative marker is turned into an unset optional
        // here.
        QCOMPARE(zorvi::attachmentSizeText(bytes < 0 ? std::nullopt : std::optional(bytes)), text);
    }

    void readsAttachments() {
        using zorvi::BroadcastAttachment;
        // Id and size are cut like the numbers of a notification: 4.8 gives 4 and 2048.9 gives
        // 2048.
        QCOMPARE(BroadcastAttachment::fromJson(Json::parse(
                     R"({"id": 4.8, "media_type": "image", "file_name": "Sports day.png", "size_bytes": 2048.9})")),
                 (BroadcastAttachment{4, u"image"_s, u"Sports day.png"_s, 2048}));
        // A null name is replaced by "attachment", so there is always a name to show. A size given
        // as text becomes unknown instead of failing the read.
        QCOMPARE(BroadcastAttachment::fromJson(Json::parse(R"({"size_bytes": "big", "file_name": null})")),
                 (BroadcastAttachment{0, QString(), u"attachment"_s, std::nullopt}));
    }
};

// A core application is enough, as no slot creates a window. The class is declared in a .cpp file,
// so the .moc include below has to bring in its meta-object code.
QTEST_GUILESS_MAIN(TstAppNotification)
#include "tst_app_notification.moc"
