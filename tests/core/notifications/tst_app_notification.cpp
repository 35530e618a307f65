// Reading notifications from the list reply.

#include <QtTest>

#include "core/notifications/app_notification.h"

using namespace Qt::StringLiterals;
using zorvi::AppNotification;
using zorvi::Json;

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
        QCOMPARE(n.broadcastId(), 7);
        QCOMPARE(n.mediaCount(), 2);
    }

    void missingAndNullGiveDefaults() {
        for (const char* text : {R"({})", R"({"id": null, "title": null, "body": null, "category": null,
                                            "route": null, "created_at": null, "is_read": null, "payload": null})"}) {
            const auto n = AppNotification::fromJson(Json::parse(text));
            QCOMPARE(n.id, 0);
            QCOMPARE(n.title, QString());
            QVERIFY(!n.body && !n.category && !n.route && !n.createdAt && !n.payload);
            QVERIFY(!n.isRead);
            QCOMPARE(n.mediaCount(), 0);
            QVERIFY(!n.broadcastId());
            QVERIFY(!n.reportFile());
        }
    }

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
        const auto n = AppNotification::fromJson(Json::parse("{\"is_read\": " + value.toStdString() + "}"));
        QCOMPARE(n.isRead, read);
    }

    void createdAt_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("utc with fraction") << QByteArray(R"("2026-03-02T08:15:30.250Z")")
                                           << QDateTime(QDate(2026, 3, 2), QTime(8, 15, 30, 250), Qt::UTC);
        QTest::newRow("offset") << QByteArray(R"("2026-03-02T09:15:00+01:00")")
                                << QDateTime(QDate(2026, 3, 2), QTime(8, 15), Qt::UTC);
        QTest::newRow("local") << QByteArray(R"("2026-03-02T08:15:00")")
                               << QDateTime(QDate(2026, 3, 2), QTime(8, 15), Qt::LocalTime);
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
            QCOMPARE(n.createdAt->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        }
    }

    void textsAreWrittenAsText() {
        const auto n =
            AppNotification::fromJson(Json::parse(R"({"id": 9.9, "title": 2024, "body": 60.0, "category": true})"));
        QCOMPARE(n.id, 9);
        QCOMPARE(n.title, u"2024"_s);
        QCOMPARE(n.body, u"60.0"_s);
        QCOMPARE(n.category, u"true"_s);
    }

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
        QTest::newRow("media count truncated, no broadcast")
            << QByteArray(R"({"media_count": 2.7})") << qint64(2) << qint64(-1) << QString();
        QTest::newRow("broadcast id truncated")
            << QByteArray(R"({"broadcast_id": 7.9, "media_count": 0})") << qint64(0) << qint64(7) << QString();
        QTest::newRow("empty report file is none")
            << QByteArray(R"({"report_file": ""})") << qint64(0) << qint64(-1) << QString();
        QTest::newRow("report file") << QByteArray(R"({"report_file": "appraisal.pdf"})") << qint64(0) << qint64(-1)
                                     << u"appraisal.pdf"_s;
        QTest::newRow("payload that is not an object")
            << QByteArray(R"([1, 2])") << qint64(0) << qint64(-1) << QString();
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
        QCOMPARE(n.broadcastId().value_or(-1), broadcastId);
        QCOMPARE(n.reportFile().value_or(QString()), reportFile);
    }
};

QTEST_GUILESS_MAIN(TstAppNotification)
#include "tst_app_notification.moc"
