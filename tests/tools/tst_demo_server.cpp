// The demo backend as `make run` starts it: a second server on a taken port refuses to start, and the
// sessions it issued outlive a restart.

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The demo backend beside the test's folder in the build tree.
QString demoServerProgram() {
    return QCoreApplication::applicationDirPath() + u"/../zorvi_demo_server"_s;
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One run of the demo backend; stopped when it goes.
struct DemoServer {
    QProcess process;

    DemoServer(quint16 port, const QString& dataFolder) {
        process.setProgram(demoServerProgram());
        process.setArguments({u"--port"_s, QString::number(port), u"--data"_s, dataFolder});
        process.start();
    }
    ~DemoServer() {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(5000);
        }
    }
    // The banner is printed once the port is bound.
    bool waitUntilListening() {
        while (!process.readAllStandardOutput().contains("Sign in with")) {
            if (!process.waitForReadyRead(5000)) {
                return false;
            }
        }
        return true;
    }
};

struct Exchange {
    int status = 0;
    QJsonObject body;
};

Exchange call(QNetworkAccessManager& network, quint16 port, const QByteArray& method, const QString& path,
              const QByteArray& token = {}, const QByteArray& body = {}) {
    QNetworkRequest request(QUrl(u"http://127.0.0.1:%1%2"_s.arg(port).arg(path)));
    request.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + token);
    }
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    finished.wait(10000);
    Exchange out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = QJsonDocument::fromJson(reply->readAll()).object();
    return out;
}

}  // namespace

class TstDemoServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusesATakenPort() {
        QTemporaryDir data;
        const quint16 port = freePort();
        DemoServer first(port, data.path());
        QVERIFY(first.waitUntilListening());

        DemoServer second(port, data.path());
        QVERIFY(second.process.waitForFinished(10000));
        QCOMPARE(second.process.exitCode(), 1);
        const QString said = QString::fromUtf8(second.process.readAllStandardError());
        QVERIFY2(said.contains(u"port %1 on 127.0.0.1 is already in use"_s.arg(port)), qPrintable(said));
        QVERIFY(first.process.state() == QProcess::Running);
    }

    void printsWhoMustChangeThePassword() {
        QTemporaryDir data;
        DemoServer server(freePort(), data.path());
        QByteArray banner;
        while (!banner.contains("\n\n") && server.process.waitForReadyRead(5000)) {
            banner += server.process.readAllStandardOutput();
        }
        const QList<QByteArray> lines = banner.split('\n');
        const auto lineOf = [&lines](const QByteArray& phone) {
            for (const QByteArray& line : lines) {
                if (line.contains(phone)) {
                    return line;
                }
            }
            return QByteArray();
        };
        QVERIFY(lineOf("08030000005").contains("must change this password"));
        QVERIFY(!lineOf("08030000001").isEmpty());
        QVERIFY(!lineOf("08030000001").contains("must change"));
    }

    void sessionsSurviveARestart() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        QByteArray token;
        {
            DemoServer server(port, data.path());
            QVERIFY(server.waitUntilListening());
            const Exchange signIn =
                call(network, port, "POST", u"/app-login"_s, {}, R"({"phone":"08030000003","password":"parent123"})");
            QCOMPARE(signIn.status, 200);
            token = signIn.body.value(u"token"_s).toString().toUtf8();
            QVERIFY(!token.isEmpty());
            QCOMPARE(call(network, port, "GET", u"/me/permissions"_s, token).status, 200);
        }
        network.clearConnectionCache();
        DemoServer again(port, data.path());
        QVERIFY(again.waitUntilListening());
        QCOMPARE(call(network, port, "GET", u"/me/permissions"_s, token).status, 200);
        QCOMPARE(call(network, port, "GET", u"/me/permissions"_s, "not-a-token").status, 401);
    }
};

QTEST_GUILESS_MAIN(TstDemoServer)
#include "tst_demo_server.moc"
