// The fake backend answers as scripted and records what it received; everything else tests on top of it.

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;
using zorvi::test::RecordedRequest;

// Drives a scripted local HTTP server with real requests from QNetworkAccessManager and compares
// both ends: what the client received and what the backend recorded. Each test builds its own
// FakeBackend, starts it before asking for its address, scripts its replies and then sends, so
// nothing carries over between tests. Tests that want a finished reply go through send(), which
// blocks; those that must look at a request still in flight call get() themselves and poll the
// backend's counters with QTRY macros, because its handlers run on other threads.
class TstFakeBackend : public QObject {
    Q_OBJECT

    // Sends a request and waits for its reply; the caller owns the reply.
    QNetworkReply* send(QNetworkAccessManager& nam, const QByteArray& verb, QNetworkRequest request,
                        const QByteArray& body = {}) {
        // The verb goes out as given, so one helper serves GET, POST and PUT. Qt makes the manager
        // the reply's parent; callers declare the manager before their unique_ptr, so the reply is
        // deleted first and not twice.
        QNetworkReply* reply = nam.sendCustomRequest(request, verb, body);
        // A spy sees just the signals emitted after it was made. A reply that had already finished
        // would otherwise cost the full ten seconds.
        if (!reply->isFinished()) {
            QSignalSpy finished(reply, &QNetworkReply::finished);
            // The result is not looked at: after a time-out the unfinished reply is returned, and
            // the caller's checks on status or error fail there.
            finished.wait(10000);
        }
        return reply;
    }

    QNetworkRequest requestFor(const FakeBackend& backend, const QString& pathAndQuery) {
        // The argument starts with a slash, so resolving it keeps scheme, host and port and
        // replaces the path. Escapes such as %20 and %26 stay encoded, which the recording test
        // depends on.
        QUrl url = backend.baseUrl();
        return QNetworkRequest(url.resolved(QUrl(pathAndQuery)));
    }

private Q_SLOTS:
    void scriptedReplyReachesTheClient() {
        FakeBackend backend;
        QVERIFY(backend.start());
        // 201 instead of the usual 200, so a scripted status lost on the way would show.
        FakeReply reply = FakeReply::json(201, R"({"success":true,"id":7})");
        reply.headers.append({QByteArray("X-Trace"), QByteArray("abc")});
        backend.on("POST", u"/items"_s, reply);

        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> r(send(nam, "POST", requestFor(backend, u"/items"_s), "{}"));
        QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        QCOMPARE(r->rawHeader("X-Trace"), QByteArray("abc"));
        QCOMPARE(r->header(QNetworkRequest::ContentTypeHeader).toString(), u"application/json"_s);
        QCOMPARE(r->readAll(), QByteArray(R"({"success":true,"id":7})"));
    }

    void recordsMethodPathQueryHeadersAndBody() {
        FakeBackend backend;
        QVERIFY(backend.start());
        // Scripted in the encoded form and without a query; the request below carries one and must
        // still match.
        backend.on("PUT", u"/a%20b/c"_s, FakeReply::ok());

        QNetworkAccessManager nam;
        // The %26 belongs to the value of y. Decoded too early, "y=two&three" would read as two
        // parameters, so rawQuery has to keep it as sent.
        QNetworkRequest request = requestFor(backend, u"/a%20b/c?x=1&y=two%26three"_s);
        request.setRawHeader("Authorization", "Bearer tok");
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        std::unique_ptr<QNetworkReply> r(send(nam, "PUT", request, R"({"k":1})"));
        QCOMPARE(r->error(), QNetworkReply::NoError);

        const auto requests = backend.requests();
        QCOMPARE(requests.size(), 1);
        const auto& rec = requests.first();
        QCOMPARE(rec.method, QByteArray("PUT"));
        QCOMPARE(rec.rawPath, QByteArray("/a%20b/c"));
        QCOMPARE(rec.path, u"/a b/c"_s);
        QCOMPARE(rec.rawQuery, QByteArray("x=1&y=two%26three"));
        // Asked for in lower case although it was set with a capital: header names are looked up
        // without regard to case.
        QCOMPARE(rec.header("authorization"), QByteArray("Bearer tok"));
        QCOMPARE(rec.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(rec.body, QByteArray(R"({"k":1})"));
        QVERIFY(!rec.hasHeader("REMOTE_ADDR"));
    }

    void recordsMultipartParts() {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.on("POST", u"/upload"_s, FakeReply::ok());

        // Has no parent yet. It must live until the upload is over, so it is handed to the reply
        // once that exists.
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart field;
        field.setHeader(QNetworkRequest::ContentDispositionHeader, uR"(form-data; name="title")"_s);
        field.setBody("Term 1");
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader, uR"(form-data; name="file"; filename="a.pdf")"_s);
        file.setHeader(QNetworkRequest::ContentTypeHeader, u"application/pdf"_s);
        // The length is given because the literal holds a zero byte: 4 letters and 3 further bytes
        // make 7, while a plain conversion would stop after the 4. The last byte is not valid
        // UTF-8 either, so a detour through text would also be noticed.
        const QByteArray binary("%PDF\x00\x01\xff", 7);
        file.setBody(binary);
        multi->append(field);
        multi->append(file);

        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> r(nam.post(requestFor(backend, u"/upload"_s), multi));
        multi->setParent(r.get());
        QSignalSpy finished(r.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));

        // value(0) gives an empty record when nothing arrived, so the size check below fails
        // instead of an index running out of range.
        const auto rec = backend.requests().value(0);
        QCOMPARE(rec.parts.size(), 2);
        QVERIFY(rec.part("title"));
        QCOMPARE(rec.part("title")->content, QByteArray("Term 1"));
        QVERIFY(rec.part("file"));
        QCOMPARE(rec.part("file")->filename, QByteArray("a.pdf"));
        QCOMPARE(rec.part("file")->contentType, QByteArray("application/pdf"));
        QCOMPARE(rec.part("file")->content, binary);
    }

    void sequencesPrefixesOverridesAndFallback() {
        FakeBackend backend;
        QVERIFY(backend.start());
        // Two replies for three requests: the third is expected to get the last one again.
        backend.onSequence("GET", u"/seq"_s, {FakeReply::json(500, "{}"), FakeReply::json(200, "{}")});
        // "/files/special" matches both this prefix and the exact path scripted after it; the 409
        // below shows that the exact one answers.
        backend.on("GET", u"/files/*"_s, FakeReply::bytes("data", "application/octet-stream"));
        backend.on("GET", u"/files/special"_s, FakeReply::json(409, "{}"));

        QNetworkAccessManager nam;
        auto status = [&](const QString& path) {
            std::unique_ptr<QNetworkReply> r(send(nam, "GET", requestFor(backend, path)));
            return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };
        QCOMPARE(status(u"/seq"_s), 500);
        QCOMPARE(status(u"/seq"_s), 200);
        QCOMPARE(status(u"/seq"_s), 200);
        QCOMPARE(status(u"/files/a/b"_s), 200);
        QCOMPARE(status(u"/files/special"_s), 409);
        QCOMPARE(status(u"/nowhere"_s), 404);
        QCOMPARE(backend.requests("GET", u"/seq"_s).size(), 3);
        // Three to /seq, two under /files and the one to /nowhere: a request without a script is
        // recorded as well.
        QCOMPARE(backend.requestCount(), 6);
        backend.clearRequests();
        QCOMPARE(backend.requestCount(), 0);
    }

    void delayedReplyArrivesLate() {
        FakeBackend backend;
        QVERIFY(backend.start());
        FakeReply slow = FakeReply::ok();
        slow.delayMs = FakeReply::kNever;
        backend.on("GET", u"/slow"_s, slow);

        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> r(nam.get(requestFor(backend, u"/slow"_s)));
        // The request has to be recorded before stop() is called, or there would be no held
        // request to release.
        QTRY_COMPARE(backend.requestCount(), 1);
        QVERIFY(!r->isFinished());
        // Stopping releases the held request, which is then answered.
        backend.stop();
        QTRY_VERIFY(r->isFinished());
    }

    // A release made once the request is recorded answers it, even when its handler has not reached the hold yet;
    // a request that arrives after the release waits for the next one.
    void releaseCountsForEveryRecordedRequest() {
        FakeBackend backend;
        QVERIFY(backend.start());
        // Written by the test and read by the handler's thread, hence atomic.
        std::atomic<bool> released = false;
        backend.on("GET", u"/held"_s, [&released](const RecordedRequest&) {
            while (!released) {
                std::this_thread::yield();  // stands for a handler thread that is slow to reach the hold
            }
            FakeReply reply = FakeReply::ok();
            reply.held = true;
            return reply;
        });
        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> first(nam.get(requestFor(backend, u"/held"_s)));
        QTRY_COMPARE(backend.requestCount(), 1);
        // The order matters: the release comes while the handler still spins, and only then may it
        // go on to its hold. Swapped, the handler could be holding already and the early release
        // would go untested.
        backend.releaseHeld();
        released = true;
        QTRY_VERIFY(first->isFinished());
        QCOMPARE(first->error(), QNetworkReply::NoError);

        std::unique_ptr<QNetworkReply> second(nam.get(requestFor(backend, u"/held"_s)));
        QTRY_COMPARE(backend.heldCount(), 1);
        QVERIFY(!second->isFinished());
        backend.releaseHeld();
        QTRY_VERIFY(second->isFinished());
    }

    // Three managers (the client's, the images', the documents') with six connections each: every request is
    // served at once, none waits for a worker that an open connection keeps.
    void asManyConnectionsAsAppsOpenAreServedAtOnce() {
        FakeBackend backend;
        QVERIFY(backend.start());
        FakeReply held = FakeReply::ok();
        held.held = true;
        backend.on("GET", u"/held"_s, held);
        constexpr int kManagers = 3;
        constexpr int kPerManager = 6;
        // Declared before the replies, so the replies are destroyed first; a manager deletes the
        // replies that are still its children.
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        std::vector<std::unique_ptr<QNetworkReply>> replies;
        for (int m = 0; m < kManagers; ++m) {
            // Qt runs six HTTP requests at a time for one host and port in a manager. Eighteen
            // requests in a single manager would leave twelve queued in the client and say nothing
            // about the server.
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            for (int i = 0; i < kPerManager; ++i) {
                replies.emplace_back(managers.back()->get(requestFor(backend, u"/held"_s)));
            }
        }
        // 3 * 6 = 18 replies must be on hold at the same moment. With fewer workers the count
        // would stop at their number, since nothing is released until it is reached.
        QTRY_COMPARE_WITH_TIMEOUT(backend.heldCount(), kManagers * kPerManager, 20000);
        backend.releaseHeld();
        for (const auto& r : replies) {
            QTRY_VERIFY(r->isFinished());
            QCOMPARE(r->error(), QNetworkReply::NoError);
        }
    }

    void stopDoesNotWaitForIdleConnections() {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.on("GET", u"/ping"_s, FakeReply::ok());
        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> r(send(nam, "GET", requestFor(backend, u"/ping"_s)));
        QCOMPARE(r->error(), QNetworkReply::NoError);
        // The manager keeps the connection open; stopping must not sit out the keep-alive time (30 s).
        QElapsedTimer timer;
        timer.start();
        backend.stop();
        QVERIFY2(timer.elapsed() < 10000, "stop waited for an idle keep-alive connection");
    }

    void droppedConnections_data() {
        // The enum travels as an int and is cast back in the test, so it needs no declaration as a
        // column type.
        QTest::addColumn<int>("drop");
        QTest::newRow("before reply") << int(FakeReply::Drop::BeforeReply);
        QTest::newRow("mid body") << int(FakeReply::Drop::MidBody);
    }

    void droppedConnections() {
        QFETCH(int, drop);
        FakeBackend backend;
        QVERIFY(backend.start());
        // Long enough that the connection can go away part of the way through the body. The
        // content is not parsed.
        FakeReply reply = FakeReply::json(200, QByteArray(4096, 'x'));
        reply.drop = static_cast<FakeReply::Drop>(drop);
        backend.on("GET", u"/drop"_s, reply);

        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> r(send(nam, "GET", requestFor(backend, u"/drop"_s)));
        QVERIFY(r->isFinished());
        // A reply cut in the middle has to surface as an error too, not as a shorter success.
        QVERIFY(r->error() != QNetworkReply::NoError);
        if (reply.drop == FakeReply::Drop::MidBody) {
            // The status line arrived before the connection went away.
            QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        } else {
            QVERIFY(!r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        }
    }

    void httpsWithSelfSignedCertificate() {
        FakeBackend backend(FakeBackend::Scheme::Https);
        QVERIFY(backend.start());
        QCOMPARE(backend.baseUrl().scheme(), u"https"_s);
        backend.on("GET", u"/secure"_s, FakeReply::ok());

        QNetworkAccessManager nam;
        // Untrusted by default: the certificate is our own.
        std::unique_ptr<QNetworkReply> refused(send(nam, "GET", requestFor(backend, u"/secure"_s)));
        QCOMPARE(refused->error(), QNetworkReply::SslHandshakeFailedError);

        QNetworkRequest trusted = requestFor(backend, u"/secure"_s);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // Replaces the list of authorities with the backend's own certificate, so the chain ends
        // in something this request trusts. It applies to requests that carry this configuration,
        // not to the whole process.
        config.setCaCertificates(QSslCertificate::fromData(backend.certificatePem()));
        trusted.setSslConfiguration(config);
        // A manager of its own: Qt keeps the failed connection of the first one with its old settings.
        QNetworkAccessManager trusting;
        std::unique_ptr<QNetworkReply> r(send(trusting, "GET", trusted));
        QCOMPARE(r->error(), QNetworkReply::NoError);
        QCOMPARE(r->readAll(), QByteArray(R"({"success":true})"));
    }
};

// Gives the tests a QCoreApplication: the event loop and networking they need, with no display.
QTEST_GUILESS_MAIN(TstFakeBackend)
#include "tst_fake_backend.moc"
