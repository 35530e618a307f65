// Sending outbox rows: the verdict on every kind of API result.

#include <QStandardPaths>
#include <QtTest>

#include "core/sync/send_outcome.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

Q_DECLARE_METATYPE(SendVerdict)

namespace {

ApiResult<Json> rejection(std::optional<int> status) {
    return ServerRejection{u"Server said no"_s, status, Json::object()};
}

}  // namespace

class TstOutboxRepositorySend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void verdictOnEachResult_data() {
        QTest::addColumn<int>("kind");    // 0 success, 1 rejection, 2 transport not sent, 3 transport sent, 4 client
        QTest::addColumn<int>("status");  // for rejections; -1: none
        QTest::addColumn<bool>("idempotent");
        QTest::addColumn<SendVerdict>("verdict");
        QTest::addColumn<bool>("tryOthers");

        QTest::newRow("success") << 0 << 0 << false << SendVerdict::accepted << false;
        QTest::newRow("401") << 1 << 401 << true << SendVerdict::authRequired << false;
        for (const int status : {502, 503, 504}) {
            QTest::addRow("%d, not idempotent", status) << 1 << status << false << SendVerdict::retry << true;
        }
        QTest::newRow("500, idempotent") << 1 << 500 << true << SendVerdict::retry << true;
        QTest::newRow("500, not idempotent") << 1 << 500 << false << SendVerdict::uncertain << false;
        QTest::newRow("507, not idempotent") << 1 << 507 << false << SendVerdict::uncertain << false;
        QTest::newRow("404") << 1 << 404 << true << SendVerdict::rejected << false;
        QTest::newRow("422") << 1 << 422 << true << SendVerdict::rejected << false;
        QTest::newRow("403") << 1 << 403 << true << SendVerdict::rejected << false;
        QTest::newRow("200 without envelope") << 1 << -1 << true << SendVerdict::rejected << false;
        QTest::newRow("refused connection, not idempotent") << 2 << 0 << false << SendVerdict::retry << false;
        QTest::newRow("timed out after sending, idempotent") << 3 << 0 << true << SendVerdict::retry << false;
        QTest::newRow("timed out after sending, not idempotent") << 3 << 0 << false << SendVerdict::uncertain << false;
        QTest::newRow("cancelled") << 4 << 0 << true << SendVerdict::rejected << false;
    }

    void verdictOnEachResult() {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(bool, idempotent);
        QFETCH(SendVerdict, verdict);
        QFETCH(bool, tryOthers);

        const ApiResult<Json> result = kind == 0   ? ApiResult<Json>(Json{{"success", true}})
                                       : kind == 1 ? rejection(status < 0 ? std::nullopt : std::optional<int>(status))
                                       : kind == 4 ? ApiResult<Json>(ClientError{u"Cancelled"_s})
                                                   : ApiResult<Json>(TransportError{u"Network down"_s, kind == 2});
        const SendOutcome outcome = SendOutcome::fromResult(result, idempotent);
        QCOMPARE(toString(outcome.verdict), toString(verdict));
        QCOMPARE(outcome.tryOthers, tryOthers);
        if (kind == 0) {
            QCOMPARE(outcome.message, std::nullopt);
        } else if (verdict == SendVerdict::authRequired) {
            QCOMPARE(outcome.message, std::optional<QString>(u"Session expired. Sign in again to send."_s));
        } else {
            QCOMPARE(outcome.message, std::optional<QString>(result.error().message()));
        }
    }
};

QTEST_GUILESS_MAIN(TstOutboxRepositorySend)
#include "tst_outbox_repository_send.moc"
