// The demo backend as `make run` starts it: a second server on a taken port refuses to start; the sessions it
// issued and what people changed outlive a restart; its questions are written as the client can show them; a client
// slow to send holds up no other.

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>

#include "shells/staff/data/report_card/report_card_rules.h"
#include "shells/staff/data/settings/system_settings_rules.h"

using namespace Qt::StringLiterals;

namespace {

// The demo backend beside the test's folder in the build tree.
QString demoServerProgram() {
    // Taken from the folder of the test program, not from the working directory, so the test can
    // be started from anywhere.
    return QCoreApplication::applicationDirPath() + u"/../zorvi_demo_server"_s;
}

// Port 0 lets the system choose a free port. The probe closes when it goes out of scope, so the
// demo can bind the number; tests that restart the demo keep using the same one.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The day the demo runs as unless a test gives another: a school day of the Second Term of 2025/2026, the term that
// what the tests send and read is of.
const QString kSchoolDay = u"2026-03-10"_s;

// The demo's present moment: the real one, moved to the day it runs as.
QDateTime demoNow(const QString& day = kSchoolDay) {
    // Shifts the date and keeps the time of day: if the wanted day is 5 days ahead, daysTo() gives
    // 5 and the present moment moves by 5 days. The result is in local time, so tests that compare
    // it with UTC stamps convert it first.
    return QDateTime::currentDateTime().addDays(QDate::currentDate().daysTo(QDate::fromString(day, Qt::ISODate)));
}

// One run of the demo backend; stopped when it goes.
struct DemoServer {
    // Open to the tests, which read its error output, its exit code and its state.
    QProcess process;

    // Starts the program and returns at once. Call waitUntilListening() before sending a request;
    // the port is not bound yet when the constructor ends.
    DemoServer(quint16 port, const QString& dataFolder,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
               const QString& today = kSchoolDay) {
        // The environment has to be in place before start(). The time zone test passes its own TZ
        // this way.
        process.setProcessEnvironment(environment);
        process.setProgram(demoServerProgram());
        // The day is passed on each run, so what a test sends and expects does not drift with the
        // real calendar.
        process.setArguments({u"--port"_s, QString::number(port), u"--data"_s, dataFolder, u"--today"_s, today});
        process.start();
    }
    // A sanitizer build on a loaded machine can take many seconds to start or to stop; the next run reuses the
    // port, so this one must be gone.
    ~DemoServer() {
        // A run that has ended by itself, such as the second server on a taken port, needs no
        // stopping.
        if (process.state() != QProcess::NotRunning) {
            // Asks first and waits up to 30 seconds, then kills. Leaving the scope of a DemoServer
            // is how these tests restart the demo, so the destructor must not return while the
            // process may still hold the port or write to the folder.
            process.terminate();
            if (!process.waitForFinished(30000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }
    // The banner is printed once the port is bound; it may arrive in pieces.
    bool waitUntilListening() {
        // Pieces are collected because the words looked for may be split: "Sign i" and "n with"
        // match only once joined.
        QByteArray output;
        QDeadlineTimer deadline(30000);
        // Reads before it waits, so output that is already there counts. This uses up the standard
        // output, which is why the banner test does not call this method.
        while (!(output += process.readAllStandardOutput()).contains("Sign in with")) {
            // One limit of 30 seconds for the whole banner, not for each piece. waitForReadyRead()
            // also returns false when the process ends, so a demo that refuses to start fails here
            // without waiting the time out.
            if (deadline.hasExpired() || !process.waitForReadyRead(int(deadline.remainingTime()))) {
                return false;
            }
        }
        return true;
    }
};

// What a call came to. Status stays 0 when no HTTP answer arrived, and body stays empty when the
// answer was not a JSON object, so a failed call shows up in the checks that follow.
struct Exchange {
    int status = 0;
    QJsonObject body;
    // The list most routes put under "data"; an empty array when the key is missing or holds
    // something else, so loops over it simply do not run. Tests that need rows check that there
    // are some.
    QJsonArray data() const { return body.value(u"data"_s).toArray(); }
};

// Waits for the reply: its status and JSON body.
Exchange exchanged(std::unique_ptr<QNetworkReply> reply) {
    // The reply finishes through the event loop, which has not run since the request was sent, so
    // a spy made here does not miss the signal.
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    finished.wait(10000);
    Exchange out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Text that is not JSON, or was cut off, gives an empty object instead of an error. The
    // partial-save check relies on this to recognise a reply that was cut.
    out.body = QJsonDocument::fromJson(reply->readAll()).object();
    return out;
}

// The request, sent; its reply comes later.
std::unique_ptr<QNetworkReply> sent(QNetworkAccessManager& network, quint16 port, const QByteArray& method,
                                    const QString& path, const QByteArray& token = {}, const QByteArray& body = {}) {
    // The port is filled in before the path. The path may hold escapes such as %20, which arg()
    // would take for a place marker if another arg() followed it. It must come percent-encoded,
    // with its query.
    QNetworkRequest request(QUrl(u"http://127.0.0.1:%1%2"_s.arg(port).arg(path)));
    request.setRawHeader("Content-Type", "application/json");
    // Without a token no Authorization header is sent. Sign-in, the checkout page and the
    // student's exam routes are called like this.
    if (!token.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + token);
    }
    // The caller owns the reply and has to drop it before the manager goes, which would delete it
    // as its child.
    return std::unique_ptr<QNetworkReply>(network.sendCustomRequest(request, method, body));
}

// Sends and waits, so calls written one after the other reach the demo in that order. Use sent()
// where two requests must be under way together.
Exchange call(QNetworkAccessManager& network, quint16 port, const QByteArray& method, const QString& path,
              const QByteArray& token = {}, const QByteArray& body = {}) {
    return exchanged(sent(network, port, method, path, token, body));
}

// Bodies for the sign-in route, kept as ready JSON so that signedIn() and the tests of the sign-in
// itself can send the same bytes.
const QByteArray kParent = R"({"phone":"08030000003","password":"parent123"})";
const QByteArray kBursar = R"({"phone":"08030000007","password":"bursar123"})";
const QByteArray kOwner = R"({"phone":"08030000004","password":"owner123"})";

// The session token, or an empty one when the sign-in was refused. Passed on, an empty token means
// a request without a session, so the status check of the next call fails.
QByteArray signedIn(QNetworkAccessManager& network, quint16 port, const QByteArray& account) {
    return call(network, port, "POST", u"/app-login"_s, {}, account).body.value(u"token"_s).toString().toUtf8();
}

// A parent's online payment for the student, completed on the checkout page or left pending: its reference.
QString paidOnline(QNetworkAccessManager& network, quint16 port, const QByteArray& parent, int studentId, double amount,
                   bool complete) {
    // Opens the payment as the parent. The reply carries the reference that the checkout page, the
    // status route and later the fee record share.
    const Exchange started =
        call(network, port, "POST", u"/admin/fee/paystack/init"_s, parent,
             QJsonDocument(QJsonObject{{u"student_id"_s, studentId}, {u"amount"_s, amount}}).toJson());
    const QString reference = started.body.value(u"reference"_s).toString();
    // With no reference there is nothing to complete; the empty string is returned and the callers
    // that care verify it. The completion itself goes without a token, like a page in a browser.
    if (complete && !reference.isEmpty()) {
        call(network, port, "POST", u"/demo/paystack/checkout/%1/complete"_s.arg(reference));
    }
    return reference;
}

// The rows of a list reply (fee records, account entries, proprietor tables) whose key has the value.
QList<QJsonObject> rowsWhere(const QJsonArray& rows, const QString& key, const QJsonValue& value) {
    QList<QJsonObject> found;
    for (const QJsonValue& row : rows) {
        const QJsonValue cell = row.toObject().value(key);
        // Numbers are compared as doubles, so 12 and 12.0 are the same id. The isDouble() test on
        // the cell matters for 0: a missing or textual cell also converts to 0 and would match by
        // accident. Other values must be equal in type as well.
        if (value.isDouble() ? cell.isDouble() && cell.toDouble() == value.toDouble() : cell == value) {
            found << row.toObject();
        }
    }
    return found;
}

// A multipart form: the text fields and one file under "file".
Exchange upload(QNetworkAccessManager& network, quint16 port, const QString& path, const QByteArray& token,
                const QList<QPair<QByteArray, QByteArray>>& fields, const QByteArray& fileName) {
    // Gets its owner further down, once the reply exists, and must stay alive until then since the
    // upload reads from it.
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + name + "\""));
        part.setBody(value);
        form->append(part);
    }
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"file\"; filename=\"" + fileName + "\""));
    // Placeholder bytes, whatever the file is called. The school data test reads the logo back and
    // compares it with exactly these, so change both together.
    file.setBody("PK-not-really-a-document");
    form->append(file);
    // No content type is set here: posting a QHttpMultiPart makes Qt write the header itself, with
    // the boundary it chose.
    QNetworkRequest request(QUrl(u"http://127.0.0.1:%1%2"_s.arg(port).arg(path)));
    request.setRawHeader("Authorization", "Bearer " + token);
    std::unique_ptr<QNetworkReply> reply(network.post(request, form));
    // The reply now deletes the form along with itself, after the upload has ended.
    form->setParent(reply.get());
    return exchanged(std::move(reply));
}

// A GET whose reply is not JSON: its status, media type and bytes.
struct Fetched {
    int status = 0;
    QByteArray type;
    QByteArray bytes;
};

// Like call(), but keeps the bytes and the media type, for documents and images that QJsonDocument
// would turn into nothing.
Fetched fetched(QNetworkAccessManager& network, quint16 port, const QString& path, const QByteArray& token = {}) {
    QNetworkRequest request(QUrl(u"http://127.0.0.1:%1%2"_s.arg(port).arg(path)));
    if (!token.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + token);
    }
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    finished.wait(10000);
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
}

// The whole activity log, newest first, page by page as the screen reads it.
QJsonArray wholeActivityLog(QNetworkAccessManager& network, quint16 port, const QByteArray& token) {
    QJsonArray all;
    QString cursor;
    // At most 100 pages of 200 entries, 20,000 in all. The bound ends the loop even if the cursor
    // stopped moving forward.
    for (int page = 0; page < 100; ++page) {
        const Exchange got = call(network, port, "GET", u"/admin/activity-log?limit=200"_s + cursor, token);
        for (const QJsonValue& entry : got.data()) {
            all.append(entry);
        }
        // A missing or null cursor marks the last page.
        const QJsonValue next = got.body.value(u"next_cursor"_s);
        if (!next.isDouble()) {
            break;
        }
        // Replaces the earlier cursor rather than adding to it, so the next request names a single
        // entry to continue below. The first page is asked for with no cursor at all.
        cursor = u"&before_id=%1"_s.arg(next.toInt());
    }
    return all;
}

// One line of JSON, used both as a request body and as the text shown when a check fails.
QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Whether the text is a real calendar date (yyyy-MM-dd) or date and time (ISO, "T" or a space between, "Z" or
// not).
bool isRealDateOrTime(QString text) {
    // Only validity is of interest, not the moment, so the zone mark is dropped. The text is a
    // copy and may be edited freely.
    if (text.endsWith(u'Z')) {
        text.chop(1);
    }
    // Ten characters are a date alone, yyyy-MM-dd; anything else has to parse as a date with a
    // time.
    if (text.size() == 10) {
        return QDate::fromString(text, Qt::ISODate).isValid();
    }
    // Brings both spellings of the separator to one before parsing. A day such as 30 February
    // still fails, since the calendar is checked as well.
    if (text.size() > 10 && text[10] == u' ') {
        text[10] = u'T';
    }
    return QDateTime::fromString(text, Qt::ISODate).isValid();
}

// The dates of replies: "where: value" for each that is not a real one, and how many were seen. A field named as a
// date holds a whole date or date and time (or nothing), and any text that starts like a date starts with a real
// one.
struct DateCheck {
    // Collects the offenders instead of stopping at the first, so one run shows them together. The
    // count beside it proves that dates were really met: replies without any would leave this list
    // empty too.
    QStringList bad;
    int seen = 0;
};

// Walks a reply recursively. "where" grows into the place of the value, such as
// "<route>.data[3].created_at", and is used in the message; "key" is the name of the field the
// value sits under and decides whether it has to be a date.
void checkDates(const QJsonValue& value, const QString& where, const QString& key, DateCheck& check) {
    // The word must be the whole key or follow an underscore: "submitted_at" and "date" match,
    // "format" does not, although it ends in "at".
    static const QRegularExpression dateKey(u"(^|_)(date|at|on|created|submitted|modified|updated|begins|birth)$"_s);
    static const QRegularExpression leadingDate(u"^(\\d{4})-(\\d{2})-(\\d{2})"_s);
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            checkDates(it.value(), where + u'.' + it.key(), it.key(), check);
        }
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // Elements have no name of their own, so they keep the key of their array: a list of
        // strings under "date" is held to the same rule as a single one.
        for (qsizetype i = 0; i < array.size(); ++i) {
            checkDates(array[i], where + u'[' + QString::number(i) + u']', key, check);
        }
    } else if (value.isString() && !value.toString().isEmpty()) {
        const QString text = value.toString();
        const QRegularExpressionMatch leading = leadingDate.match(text);
        const bool named = dateKey.match(key).hasMatch();
        // Counts a text once, even when both its key and its beginning look like a date. Empty
        // strings, nulls and numbers do not get here.
        check.seen += named || leading.hasMatch() ? 1 : 0;
        // A field named as a date must be one from end to end. Other text that opens with
        // yyyy-MM-dd may go on as it likes, but those three numbers have to exist in the calendar:
        // month 13 or 30 February is reported.
        if ((named && !isRealDateOrTime(text)) ||
            (leading.hasMatch() &&
             !QDate(leading.captured(1).toInt(), leading.captured(2).toInt(), leading.captured(3).toInt()).isValid())) {
            check.bad << where + u": "_s + text;
        }
    }
}

// A file's bytes; empty when it cannot be read. Bounded, since a book replaced by a device would never end.
QByteArray fileBytes(const QString& path) {
    // Reads up to 1 << 20 bytes, that is 1,048,576. A missing file and an empty one look the same
    // to the caller.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

// True once the whole text has been handed to the system. flush() is part of the check because
// write() alone may just fill Qt's buffer, and a demo started next has to find the complete file.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The lines the server wrote on stderr about kept books it could not read back; empty when it read them all.
QString unreadBooks(DemoServer& server) {
    // Takes what has arrived on standard error out of the buffer, so a second call returns just
    // the newer lines. Call it after waitUntilListening(); a message still on its way would not be
    // seen.
    QStringList lines;
    for (const QString& line : QString::fromUtf8(server.process.readAllStandardError()).split(u'\n')) {
        if (line.contains(u"Ignoring the kept book"_s)) {
            lines << line;
        }
    }
    return lines.join(u'\n');
}

// The seeded student Zainab Bello (JS1) and the seeded teacher and head.
constexpr int kStudent = 14;
const QByteArray kTeacher = R"({"phone":"08030000002","password":"teacher123"})";
const QByteArray kHead = R"({"phone":"08030000001","password":"admin123"})";

}  // namespace

// Runs the demo program as a process of its own and talks to it over HTTP, the way the app does. A
// typical test makes a temporary folder, picks a port, starts a DemoServer, waits for its banner
// and signs in for a token. A restart is a scope that closes: the destructor ends the first
// process, and a second DemoServer opens the same folder on the same port. What has to be compared
// across the restart is therefore declared outside that scope. Guard checks such as "more than 0"
// keep later comparisons from passing on empty data.
class TstDemoServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusesATakenPort() {
        // Declared before the servers so that it is destroyed after them: the folder must not
        // vanish under a running demo. The other tests keep this order too.
        QTemporaryDir data;
        const quint16 port = freePort();
        DemoServer first(port, data.path());
        // The first has to hold the port before the second starts, otherwise either of them could
        // be the one that is refused.
        QVERIFY(first.waitUntilListening());

        DemoServer second(port, data.path());
        // The second must end by itself; the destructor's terminate() has no part in it. Exit code
        // 1 stands apart from the 2 that the command line test expects for bad arguments.
        QVERIFY(second.process.waitForFinished(10000));
        QCOMPARE(second.process.exitCode(), 1);
        const QString said = QString::fromUtf8(second.process.readAllStandardError());
        QVERIFY2(said.contains(u"port %1 on 127.0.0.1 is already in use"_s.arg(port)), qPrintable(said));
        // The refusal must not disturb the server that had the port first.
        QVERIFY(first.process.state() == QProcess::Running);
    }

    void printsWhoMustChangeThePassword() {
        QTemporaryDir data;
        DemoServer server(freePort(), data.path());
        QByteArray banner;
        // Reads the banner itself, since waitUntilListening() would consume the lines wanted here.
        // An empty line ends it. The loop also ends when nothing comes for five seconds or the
        // process stops, and the checks below then fail on missing lines.
        while (!banner.contains("\n\n") && server.process.waitForReadyRead(5000)) {
            banner += server.process.readAllStandardOutput();
        }
        const QList<QByteArray> lines = banner.split('\n');
        // The first line that mentions the phone, or an empty text when none does.
        const auto lineOf = [&lines](const QByteArray& phone) {
            for (const QByteArray& line : lines) {
                if (line.contains(phone)) {
                    return line;
                }
            }
            return QByteArray();
        };
        QVERIFY(lineOf("08030000005").contains("must change this password"));
        // Checked before the next line, because a missing line would also "not contain" the
        // notice.
        QVERIFY(!lineOf("08030000001").isEmpty());
        QVERIFY(!lineOf("08030000001").contains("must change"));
    }

    void sessionsSurviveARestart() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        // Outlives the first server, so that the second can be asked about a session it did not
        // issue itself.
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
        // The manager keeps connections open for reuse. The ones to the first process are dead,
        // and since the port is the same, the next request could otherwise go out on one of them.
        // The other restarts do this for the same reason.
        network.clearConnectionCache();
        DemoServer again(port, data.path());
        QVERIFY(again.waitUntilListening());
        // No complaint about a kept book: what the first run wrote, the second could read back.
        QCOMPARE(unreadBooks(again), QString());
        QCOMPARE(call(network, port, "GET", u"/me/permissions"_s, token).status, 200);
        // The counter-check: a made-up token is refused, so the 200 above means that the old
        // session was recognised, not that the route is open.
        QCOMPARE(call(network, port, "GET", u"/me/permissions"_s, "not-a-token").status, 401);
    }

    // Stock moved, a factor added and permissions changed are there once after each of two restarts on the same
    // folder; the seed is not applied again, so stock levels stay where they were, and what is made next gets new
    // numbers.
    void administrationOutlivesRestarts() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        const auto get = [&](const QString& path, const QByteArray& token) {
            return call(network, port, "GET", path, token);
        };
        const auto post = [&](const QString& path, const QByteArray& token, const QByteArray& body) {
            return call(network, port, "POST", path, token, body);
        };
        // Stock by item name. Comparing two of these maps compares the names and quantities
        // together and does not depend on the order of the list.
        const auto levels = [&](const QByteArray& token) {
            QMap<QString, int> byName;
            for (const QJsonValue& item : get(u"/admin/inventory/all"_s, token).data()) {
                byName.insert(item[u"item_name"_s].toString(), item[u"quantity"_s].toInt());
            }
            return byName;
        };
        // Counts rows instead of looking for one, because a change applied twice after a restart
        // is as wrong as a lost one.
        const auto countOf = [](const QJsonArray& rows, const QString& key, const QJsonValue& value) {
            return std::count_if(rows.begin(), rows.end(), [&](const QJsonValue& row) { return row[key] == value; });
        };
        // Numbers and counts noted in the first run; after the restarts they are what the lists
        // are compared with. 0 means not found.
        int chalk = 0;
        int toner = 0;
        int lastItem = 0;
        int movement = 0;
        int factor = 0;
        qsizetype chalkMoves = 0;
        QMap<QString, int> kept;
        {
            DemoServer server(port, data.path());
            QVERIFY(server.waitUntilListening());
            const QByteArray head = signedIn(network, port, kHead);
            for (const QJsonValue& item : get(u"/admin/inventory/all"_s, head).data()) {
                const int id = item[u"id"_s].toInt();
                // The highest item number in use, against which the number of an item made after
                // the restarts is held.
                lastItem = std::max(lastItem, id);
                chalk = item[u"item_name"_s] == u"Chalk (white)"_s ? id : chalk;
                toner = item[u"item_name"_s] == u"Printer toner"_s ? id : toner;
            }
            QVERIFY(chalk != 0 && toner != 0);
            // The seed's last days used the only toner left.
            QCOMPARE(levels(head).value(u"Printer toner"_s), 0);
            // A movement with a reason of its own, so that it can be found again among the seeded
            // ones.
            QCOMPARE(post(u"/admin/inventory/remove-stock"_s, head,
                          json({{u"item_id"_s, chalk},
                                {u"quantity"_s, 3},
                                {u"reason"_s, u"Science fair"_s},
                                {u"performed_by"_s, u"Adaeze Okafor"_s}}))
                         .status,
                     200);
            const QJsonArray history = get(u"/admin/inventory/history/%1"_s.arg(chalk), head).data();
            // The history lists the newest movement first, so the one just made is at the front
            // and its number can be noted.
            QCOMPARE(history.first()[u"reason"_s].toString(), u"Science fair"_s);
            movement = history.first()[u"id"_s].toInt();
            QVERIFY(movement > 0);
            chalkMoves = history.size();

            const Exchange added = post(u"/admin/staff/appraisal/factors"_s, head,
                                        R"({"factor":"Keeps the laboratory safe","category":"General Appraisal"})");
            QCOMPARE(added.status, 200);
            // The number under which the factor has to be found exactly once after each restart.
            factor = added.body[u"data"_s][u"id"_s].toInt();
            QVERIFY(factor > 0);

            // The reply counts the permissions that were newly given: 1 means the member did not
            // have this one before.
            QCOMPARE(post(u"/admin/permissions/grant"_s, head, R"({"staff_id":5,"permissions":["qr.manage"]})")
                         .body[u"granted"_s]
                         .toInt(),
                     1);
            // Takes one permission from a member who has others; after the restart the others must
            // still be there.
            QCOMPARE(post(u"/admin/permissions/revoke"_s, head, R"({"staff_id":2,"permissions":["cbt.manage"]})")
                         .body[u"revoked"_s]
                         .toInt(),
                     1);
            QCOMPARE(
                post(u"/admin/permissions/scope"_s, head, R"({"staff_id":7,"grantable_scope":["fee.manage"]})").status,
                200);
            // Taken after the movement above, so it holds the reduced level and not the seeded
            // one.
            kept = levels(head);
        }
        // Twice on purpose: the first restart reads what the first run wrote, the second reads
        // what a restarted demo wrote. Something doubled or dropped on rewriting would come to
        // light in the second pass.
        for (int restart = 1; restart <= 2; ++restart) {
            network.clearConnectionCache();
            DemoServer again(port, data.path());
            QVERIFY(again.waitUntilListening());
            QCOMPARE(unreadBooks(again), QString());
            const QByteArray head = signedIn(network, port, kHead);
            QCOMPARE(levels(head), kept);
            const QJsonArray history = get(u"/admin/inventory/history/%1"_s.arg(chalk), head).data();
            // The same number of movements as before. Together with the counts below it shows that
            // nothing was lost and that the seed did not run again over the kept book.
            QCOMPARE(history.size(), chalkMoves);
            QCOMPARE(countOf(history, u"reason"_s, u"Science fair"_s), 1);
            // The seeded movement of the toner is there once; a seed applied at each start would
            // leave two or three.
            QCOMPARE(countOf(get(u"/admin/inventory/history/%1"_s.arg(toner), head).data(), u"reason"_s,
                             u"Used in the office"_s),
                     1);
            QCOMPARE(countOf(get(u"/admin/staff/appraisal/factors"_s, head).data(), u"id"_s, factor), 1);

            const auto member = [&](int staffId) {
                return get(u"/admin/permissions/staff/%1"_s.arg(staffId), head).body;
            };
            // Member 5 keeps what was granted. Member 2 has lost the one permission that was
            // revoked and still holds another, so the revocation did not empty the list.
            QVERIFY(member(5)[u"permissions"_s].toArray().contains(u"qr.manage"_s));
            QVERIFY(!member(2)[u"permissions"_s].toArray().contains(u"cbt.manage"_s));
            QVERIFY(member(2)[u"permissions"_s].toArray().contains(u"result.edit"_s));
            // The whole list is compared: the scope was set to this one permission and must not
            // have gained another.
            QCOMPARE(member(7)[u"grantable_scope"_s].toArray(), QJsonArray{u"fee.manage"_s});
            // New changes are made in the last pass alone. Made earlier, they would alter the
            // levels and counts that the next pass compares with the first run.
            if (restart < 2) {
                continue;
            }
            QCOMPARE(
                post(u"/admin/inventory/add-stock"_s, head, json({{u"item_id"_s, chalk}, {u"quantity"_s, 5}})).status,
                200);
            // Numbers go on after the kept ones. A counter that began again would give a new
            // movement the number of an old one; the same is asked of the new item and the new
            // factor below.
            QVERIFY(get(u"/admin/inventory/history/%1"_s.arg(chalk), head).data().first()[u"id"_s].toInt() > movement);
            QVERIFY(
                post(u"/admin/inventory/create"_s, head,
                     R"({"item_name":"Globes","category":"Geography","quantity":4,"minimum_threshold":1,"unit":null})")
                    .body[u"id"_s]
                    .toInt() > lastItem);
            QVERIFY(post(u"/admin/staff/appraisal/factors"_s, head,
                         R"({"factor":"Keeps the stores tidy","category":"General Appraisal"})")
                        .body[u"data"_s][u"id"_s]
                        .toInt() > factor);
        }
    }

    // What staff do shows in the activity log, newest first, with who did it and how it went; sign-ins too, a
    // refused one under the phone typed and never with a password. After a restart the log is whole: nothing lost,
    // the seed not made again.
    void theActivityLogShowsWhatStaffDo() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        // Sent by two people on purpose: the head is allowed to and the teacher is not, and both
        // attempts have to be logged.
        const QByteArray grant = R"({"staff_id":5,"permissions":["qr.manage"]})";
        // Strictly falling, so a repeated number counts as a fault as well. A log of one entry or
        // none passes, which is why the size is checked apart from this.
        const auto idsFall = [](const QJsonArray& log) {
            for (qsizetype i = 1; i < log.size(); ++i) {
                if (log[i][u"id"_s].toInt() >= log[i - 1][u"id"_s].toInt()) {
                    return false;
                }
            }
            return true;
        };
        QJsonArray before;
        {
            DemoServer server(port, data.path());
            QVERIFY(server.waitUntilListening());
            // A known phone with a wrong password: the entry is expected to show the phone but no
            // name.
            QCOMPARE(call(network, port, "POST", u"/app-login"_s, {},
                          R"({"phone":"08030000002","password":"not-the-password"})")
                         .status,
                     401);
            // Something that is not a phone number was typed in the phone field. The entry must
            // leave the field empty, in case it was a password typed in the wrong place.
            QCOMPARE(
                call(network, port, "POST", u"/app-login"_s, {}, R"({"phone":"typed-secret","password":"x"})").status,
                401);
            // From here on the order of the calls matters: the list of expected entries below is
            // this sequence read backwards.
            const QByteArray teacher = signedIn(network, port, kTeacher);
            const QByteArray head = signedIn(network, port, kHead);
            QCOMPARE(call(network, port, "POST", u"/admin/permissions/grant"_s, head, grant).status, 200);
            QCOMPARE(call(network, port, "POST", u"/admin/permissions/grant"_s, teacher, grant).status, 403);
            before = wholeActivityLog(network, port, head);
            // At 200 entries a page, more than 1000 means that the cursor was followed through
            // several pages, not just one.
            QVERIFY(before.size() > 1000);
            QVERIFY(idsFall(before));

            // In UTC, because the stamps in the log are compared with it by their first ten
            // characters.
            const QString today = demoNow().toUTC().toString(u"yyyy-MM-dd"_s);
            // action, actor, phone, status code
            const QList<std::tuple<QString, QString, QString, int>> expected{
                {u"permission.assign"_s, u"Musa Bello"_s, u"08030000002"_s, 403},
                {u"permission.assign"_s, u"Adaeze Okafor"_s, u"08030000001"_s, 200},
                {u"auth.login"_s, u"Adaeze Okafor"_s, u"08030000001"_s, 200},
                {u"auth.login"_s, u"Musa Bello"_s, u"08030000002"_s, 200},
                {u"auth.login_failed"_s, {}, {}, 401},
                {u"auth.login_failed"_s, {}, u"08030000002"_s, 401}};
            for (qsizetype i = 0; i < expected.size(); ++i) {
                const auto& [action, actor, phone, code] = expected[i];
                const QJsonObject entry = before[i].toObject();
                // The entry as text goes with each check, so a failure shows the whole entry and
                // not just the field.
                const QString seen = QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
                QVERIFY2(entry[u"action"_s] == action, qPrintable(seen));
                QVERIFY2(entry[u"actor_name"_s].toString() == actor, qPrintable(seen));
                QVERIFY2(entry[u"actor_phone"_s].toString() == phone, qPrintable(seen));
                QVERIFY2(entry[u"status_code"_s].toInt() == code, qPrintable(seen));
                // Codes below 400 count as a success; both 401 and 403 must be listed as failed.
                QVERIFY2(entry[u"status"_s].toString() == (code < 400 ? u"success"_s : u"failed"_s), qPrintable(seen));
                QVERIFY2(entry[u"occurred_at"_s].toString().startsWith(today), qPrintable(seen));
            }
            // The summary is the method and the route. Entry 0 is the refused grant and entry 2
            // the head's sign-in, going by the order above.
            QCOMPARE(before[0][u"summary"_s].toString(), u"POST /admin/permissions/grant"_s);
            QCOMPARE(before[2][u"summary"_s].toString(), u"POST /app-login"_s);
            QCOMPARE(before[0][u"shell"_s].toString(), u"staff"_s);

            // Reading the log, filtered or not, adds nothing to it.
            for (const QString& filter : {u"&status=failed"_s, u"&phone=0803000000"_s,
                                          u"&date_from=%1T00:00:00Z&date_to=%1T23:59:59Z"_s.arg(today)}) {
                // Three reads with a filter each: by outcome, by the beginning of a phone number
                // and by a span of time.
                QCOMPARE(call(network, port, "GET", u"/admin/activity-log?limit=20"_s + filter, head).status, 200);
            }
            // The log read again in full must be identical, which also covers the page reads made
            // just before.
            QCOMPARE(wholeActivityLog(network, port, head), before);

            // Searches the complete log as text, so a password or token would be found in
            // whichever field it had ended up.
            const QByteArray written = QJsonDocument(before).toJson();
            for (const QByteArray& secret : {QByteArray("not-the-password"), QByteArray("typed-secret"),
                                             QByteArray("admin123"), QByteArray("teacher123"), head, teacher}) {
                QVERIFY2(!written.contains(secret), secret.constData());
            }
        }
        network.clearConnectionCache();
        DemoServer again(port, data.path());
        QVERIFY(again.waitUntilListening());
        QCOMPARE(unreadBooks(again), QString());
        const QByteArray head = signedIn(network, port, kHead);
        const QJsonArray after = wholeActivityLog(network, port, head);
        QVERIFY(idsFall(after));
        // Numbers rise with time, so this one separates what was there before the restart from
        // what came after it.
        const int lastBefore = before.first()[u"id"_s].toInt();
        QJsonArray kept;
        for (const QJsonValue& entry : after) {
            if (entry[u"id"_s].toInt() <= lastBefore) {
                kept.append(entry);
            }
        }
        // The old entries must come back unchanged and in the same order, not merely in the same
        // number.
        QCOMPARE(kept, before);
        // Exactly one more: the sign-in made a few lines up. A seed made again would add many.
        QCOMPARE(after.size(), before.size() + 1);
        QCOMPARE(after[0][u"action"_s].toString(), u"auth.login"_s);
    }

    // A parent's payment stays pending until someone completes it on the demo's own checkout page, which records
    // the fee; a child of another parent is refused.
    void aParentPaysOnTheCheckoutPage() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const QByteArray token = signedIn(network, port, kParent);
        // Student 14 is not one of this parent's children; the payments below are made for 12, who
        // is.
        QCOMPARE(call(network, port, "GET", u"/admin/fee/balance/14"_s, token).status, 403);
        // Asks the demo again on each use, so it can be called before and after the payment.
        const auto owed = [&] {
            return call(network, port, "GET", u"/admin/fee/balance/12"_s, token).body.value(u"current_balance"_s);
        };
        QCOMPARE(owed().toDouble(), 35000.0);

        const Exchange started = call(network, port, "POST", u"/admin/fee/paystack/init"_s, token,
                                      R"({"student_id":12,"amount":5000.0,"payment_purpose":"PTA Levy"})");
        QCOMPARE(started.status, 200);
        // The address the app would open in a browser. Its port shows that the page is served by
        // the demo itself, so its path can be used with call().
        const QUrl checkout(started.body.value(u"authorization_url"_s).toString());
        QCOMPARE(checkout.port(), int(port));
        const QString statusPath = u"/admin/fee/paystack/status/"_s + started.body.value(u"reference"_s).toString();
        // Follows the payment by its reference, as the app does while the person is on the
        // checkout page.
        const auto status = [&] {
            return call(network, port, "GET", statusPath, token).body.value(u"data"_s).toObject();
        };
        QCOMPARE(status().value(u"status"_s).toString(), u"pending"_s);
        // Opening the page is a GET and must not settle anything; the status is still pending
        // afterwards.
        QCOMPARE(call(network, port, "GET", checkout.path()).status, 200);
        QCOMPARE(status().value(u"status"_s).toString(), u"pending"_s);

        // The page's form posts here and comes back to the page.
        QCOMPARE(call(network, port, "POST", checkout.path() + u"/complete"_s).status, 200);
        QCOMPARE(status().value(u"status"_s).toString(), u"completed"_s);
        QVERIFY(status().value(u"fee_id"_s).toInt() > 0);
        // 35,000 owed less the 5,000 paid leaves 30,000.
        QCOMPARE(owed().toDouble(), 30000.0);
        // A second answer changes nothing.
        call(network, port, "POST", checkout.path() + u"/decline"_s);
        // Once completed, a payment stays so even if the page is answered a second time with
        // "decline".
        QCOMPARE(status().value(u"status"_s).toString(), u"completed"_s);
    }

    // A parent pays one payment online and leaves another pending; the bursar records a payment and an income.
    // After a restart on the same folder each is there once, the pending one can still be paid under its
    // reference, and what is made next gets numbers after the old ones.
    void theFinanceBookOutlivesARestart() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        // The demo's day, not the real one: the income is dated by it and the records are stamped
        // with it.
        const QString today = demoNow().date().toString(Qt::ISODate);
        const QByteArray income = json(
            {{u"date"_s, today}, {u"category"_s, u"Donations"_s}, {u"amount"_s, 7000}, {u"description"_s, u"Gift"_s}});
        // Taken on an earlier day, written today.
        const QByteArray fee = R"({"student_id":14,"term":"Second Term","session":"2025/2026","amount_paid":1000,)"
                               R"("payment_date":"2026-02-10"})";
        QString paid;
        QString pending;
        // Filled in the first run and used after the restart, both to find the records again and
        // to check that later numbers are higher.
        int onlineFeeId = 0;
        int feeId = 0;
        int incomeId = 0;
        {
            DemoServer server(port, data.path());
            QVERIFY(server.waitUntilListening());
            const QByteArray parent = signedIn(network, port, kParent);
            // One payment is completed and the other left open, for two children of the same
            // parent, so that both states have to survive the restart.
            paid = paidOnline(network, port, parent, 12, 5000, true);
            pending = paidOnline(network, port, parent, 15, 2500, false);
            QVERIFY(!paid.isEmpty() && !pending.isEmpty());
            // The completed payment names the fee record it made. That number ties the parent's
            // view to the bursar's list further down.
            onlineFeeId = call(network, port, "GET", u"/admin/fee/paystack/status/"_s + paid, parent)
                              .body.value(u"data"_s)
                              .toObject()
                              .value(u"fee_id"_s)
                              .toInt();
            QVERIFY(onlineFeeId > 0);

            const QByteArray bursar = signedIn(network, port, kBursar);
            feeId = call(network, port, "POST", u"/admin/fee/create"_s, bursar, fee).body.value(u"id"_s).toInt();
            incomeId = call(network, port, "POST", u"/admin/account/income/create"_s, bursar, income)
                           .body.value(u"id"_s)
                           .toInt();
            QVERIFY(feeId > 0 && incomeId > 0);
        }
        network.clearConnectionCache();
        DemoServer again(port, data.path());
        QVERIFY(again.waitUntilListening());
        QCOMPARE(unreadBooks(again), QString());
        const QByteArray parent = signedIn(network, port, kParent);
        const QByteArray bursar = signedIn(network, port, kBursar);

        // The online payment is a fee record the bursar sees, once, under its reference.
        const QList<QJsonObject> online =
            rowsWhere(call(network, port, "GET", u"/admin/fee/student/12"_s, bursar).data(), u"id"_s, onlineFeeId);
        // Also guards the first() calls below, which need a row to be there.
        QCOMPARE(online.size(), 1);
        // The reference of the payment becomes the receipt number of the record, so parent and
        // bursar can speak of the same thing.
        QCOMPARE(online.first().value(u"receipt_number"_s).toString(), paid);
        QCOMPARE(online.first().value(u"payment_method"_s).toString(), u"Online (Paystack)"_s);
        QCOMPARE(online.first().value(u"amount_paid"_s).toDouble(), 5000.0);
        // A record says when it was written, not when the money was taken.
        const QList<QJsonObject> recorded =
            rowsWhere(call(network, port, "GET", u"/admin/fee/?student_id=14"_s, bursar).data(), u"id"_s, feeId);
        // One record for the payment the bursar took, looked up by the number the demo gave it.
        QCOMPARE(recorded.size(), 1);
        QVERIFY2(recorded.first().value(u"created_at"_s).toString().startsWith(today + u'T'),
                 qPrintable(recorded.first().value(u"created_at"_s).toString()));
        const QJsonArray entries =
            call(network, port, "GET", u"/admin/account/income/all?start_date=%1&limit=100000"_s.arg(today), bursar)
                .data();
        // Asked for with a start date and a very large limit, so the entry cannot be missing
        // merely because it fell off a page.
        QCOMPARE(rowsWhere(entries, u"id"_s, incomeId).size(), 1);

        const auto status = [&](const QString& reference) {
            return call(network, port, "GET", u"/admin/fee/paystack/status/"_s + reference, parent)
                .body.value(u"data"_s)
                .toObject();
        };
        QCOMPARE(status(paid).value(u"status"_s).toString(), u"completed"_s);
        QCOMPARE(status(paid).value(u"fee_id"_s).toInt(), onlineFeeId);
        // A payment nobody had finished is not dropped or settled by the restart.
        QCOMPARE(status(pending).value(u"status"_s).toString(), u"pending"_s);
        QCOMPARE(status(pending).value(u"reference"_s).toString(), pending);
        // Completed after the restart under the old reference, as someone would who had left the
        // checkout page open.
        QCOMPARE(call(network, port, "POST", u"/demo/paystack/checkout/%1/complete"_s.arg(pending)).status, 200);
        QCOMPARE(status(pending).value(u"status"_s).toString(), u"completed"_s);
        // Its fee record is made now, so it gets a higher number than the one from before the
        // restart.
        QVERIFY(status(pending).value(u"fee_id"_s).toInt() > onlineFeeId);

        // The part after the last hyphen as a number: a reference of the form "ZA-12-1001" gives
        // 1001. Text that is not a number gives 0, and the comparison below then fails.
        const auto numberOf = [](const QString& reference) { return reference.section(u'-', -1).toInt(); };
        const QString next = paidOnline(network, port, parent, 12, 1000, false);
        QVERIFY2(numberOf(next) > std::max(numberOf(paid), numberOf(pending)), qPrintable(next));
        // Records made by the bursar and by online payments are numbered in one list, so the new
        // number has to exceed both.
        QVERIFY(call(network, port, "POST", u"/admin/fee/create"_s, bursar, fee).body.value(u"id"_s).toInt() >
                std::max(feeId, onlineFeeId));
        QVERIFY(
            call(network, port, "POST", u"/admin/account/income/create"_s, bursar, income).body.value(u"id"_s).toInt() >
            incomeId);
    }

    // A finance file that is not whole is passed over with a message; the demo starts on the seeded book.
    void aDamagedFinanceFileIsPassedOver_data() {
        // Each row is the whole content of the finance file; the server is started on it
        // afterwards.
        QTest::addColumn<QByteArray>("saved");
        // Cut off in the middle, as after an interrupted write.
        QTest::newRow("not JSON") << QByteArray("{\"fees\": [");
        // Valid JSON with the expected lists; the fault is the id, which is quoted and so is text
        // and not a number.
        QTest::newRow("a fee id as text") << QByteArray(
            R"({"fees":[{"id":"7","student_id":12,"term":"Second Term","session":"2025/2026","term_total":1.0,)"
            R"("old_balance":1.0,"new_balance":1.0,"amount_paid":0.0}],"incomes":[],"expenses":[],"reports":[],)"
            R"("online_payments":[]})");
        // The state is a text as it should be, but not one the demo has; the rest of the payment
        // is filled in.
        QTest::newRow("a payment of unknown state") << QByteArray(
            R"({"fees":[],"incomes":[],"expenses":[],"reports":[],"online_payments":[{"reference":"ZA-12-1001",)"
            R"("parent_user_id":3,"student_id":12,"amount":100.0,"purpose":"x","term":"t","session":"s",)"
            R"("status":"lost"}]})");
        // One of the lists is left out altogether, while the four others are there and empty.
        QTest::newRow("no expense book") << QByteArray(R"({"fees":[],"incomes":[],"reports":[],"online_payments":[]})");
    }
    void aDamagedFinanceFileIsPassedOver() {
        QFETCH(QByteArray, saved);
        QTemporaryDir data;
        QFile file(data.filePath(u"finance.json"_s));
        // Written and closed before the demo starts, since it reads its books on starting.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(saved);
        file.close();
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        // Read directly, because the name of the book matters here as well as the fact that
        // something was ignored.
        const QString said = QString::fromUtf8(server.process.readAllStandardError());
        QVERIFY2(said.contains(u"Ignoring"_s) && said.contains(u"finance"_s), qPrintable(said));
        const Exchange balance =
            call(network, port, "GET", u"/admin/fee/balance/12"_s, signedIn(network, port, kBursar));
        QCOMPARE(balance.status, 200);
        // The balance the seeds give this student, the same 35,000 the checkout test begins with.
        // An empty book would give another figure.
        QCOMPARE(balance.body.value(u"current_balance"_s).toDouble(), 35000.0);
    }

    // A kept book the demo cannot read (not JSON, or JSON of another shape) is named on stderr and set aside, never
    // over a file set aside before; the demo starts that book from its seeds and serves it as a new demo does. The
    // damage is made to the book a new demo wrote, so that it is the book's only fault.
    void aDamagedBookIsSetAsideAndSeeded_data() {
        // The damage is described in one of two ways: a pointer into the book a new demo wrote,
        // with a value to put there or none to remove the field, or a complete text that takes the
        // place of the book.
        QTest::addColumn<QString>("book");
        QTest::addColumn<QByteArray>("pointer");  // where the written book is damaged
        QTest::addColumn<QByteArray>("value");    // the JSON put there; none: the field is removed
        QTest::addColumn<QByteArray>("text");     // or the file's whole text
        QTest::addColumn<QString>("path");        // a route that reads the book
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<bool>("setAsideBefore");
        QTest::newRow("not JSON") << u"records"_s << QByteArray() << QByteArray() << QByteArray(R"({"students": [)")
                                  << u"/admin/students/"_s << kHead << false;
        // The element exists but is a bare number where the book has an object.
        QTest::newRow("an exam that is not an object") << u"teaching"_s << QByteArray("/exams/0") << QByteArray("7")
                                                       << QByteArray() << u"/admin/cbt/exams"_s << kTeacher << false;
        QTest::newRow("an amount paid as text")
            << u"finance"_s << QByteArray("/fees/0/amount_paid") << QByteArray(R"("lots")") << QByteArray()
            << u"/admin/fee/balance/12"_s << kBursar << false;
        // Pointer without value: the field is taken out, and the plan around it stays as the demo
        // wrote it.
        QTest::newRow("a lesson plan without its id")
            << u"teaching"_s << QByteArray("/plans/0/id") << QByteArray() << QByteArray()
            << u"/admin/lesson-plans/teacher/2"_s << kTeacher << false;
        QTest::newRow("an approved plan without its subject")
            << u"teaching"_s << QByteArray("/plans/0/subject") << QByteArray() << QByteArray()
            << u"/admin/lesson-plans/teacher/2"_s << kTeacher << false;
        // The one row with an older file already set aside; the new one must get another name.
        QTest::newRow("an attempt that is a number")
            << u"student_attempts"_s << QByteArray() << QByteArray() << QByteArray(R"({"attempts":{"5001":1}})")
            << u"/admin/cbt/student/exams?student_id=14"_s << kTeacher << true;
    }
    void aDamagedBookIsSetAsideAndSeeded() {
        QFETCH(QString, book);
        QFETCH(QByteArray, pointer);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, text);
        QFETCH(QString, path);
        QFETCH(QByteArray, account);
        QFETCH(bool, setAsideBefore);
        QNetworkAccessManager network;
        QTemporaryDir freshData;
        const quint16 freshPort = freePort();
        // A second demo on a folder of its own serves two ends: it writes a sound copy of the book
        // to damage, and its answer is the model for what the seeds should give.
        DemoServer fresh(freshPort, freshData.path());
        QVERIFY(fresh.waitUntilListening());
        // The sign-in is a write: every book is written.
        const Exchange expected = call(network, freshPort, "GET", path, signedIn(network, freshPort, account));
        // Makes sure that the model answer is real. Two refusals would also be equal to each
        // other.
        QCOMPARE(expected.status, 200);
        // Rows that bring a whole text skip this; the others have their text built here from the
        // sound book.
        if (text.isEmpty()) {
            nlohmann::json saved =
                nlohmann::json::parse(fileBytes(freshData.filePath(book + u".json"_s)).toStdString());
            // A JSON pointer names a place by its path: "/plans/0/id" is the field "id" of the
            // first plan.
            const nlohmann::json::json_pointer at(pointer.toStdString());
            if (value.isEmpty()) {
                // The field is removed through its parent: for "/plans/0/id" that is "/plans/0",
                // with "id" as the key. erase() returns how many it removed, so 1 proves that the
                // field was there and that the book is now really damaged.
                QCOMPARE(saved.at(at.parent_pointer()).erase(at.back()), std::size_t(1));
            } else {
                // at() throws when the place does not exist, so a value is replaced and never
                // quietly added somewhere new.
                saved.at(at) = nlohmann::json::parse(value.toStdString());
            }
            text = QByteArray::fromStdString(saved.dump(1));
        }

        QTemporaryDir data;
        const QString file = data.filePath(book + u".json"_s);
        // The damaged book alone goes into the second folder. The other books are missing there
        // and are seeded in the ordinary way.
        QVERIFY(writeBytes(file, text));
        if (setAsideBefore) {
            // Occupies the first name, so the demo has to find a free one.
            QVERIFY(writeBytes(file + u".unreadable"_s, "set aside before"));
        }
        const quint16 port = freePort();
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const QString said = unreadBooks(server);
        // The message must give the full path, so that a person can find the file it speaks of.
        QVERIFY2(said.contains(file) && said.contains(u"set aside"_s), qPrintable(said));
        // The damaged text is kept byte for byte under the new name: ".unreadable", or
        // ".unreadable.2" when the first is taken.
        QCOMPARE(fileBytes(file + (setAsideBefore ? u".unreadable.2"_s : u".unreadable"_s)), text);
        if (setAsideBefore) {
            QCOMPARE(fileBytes(file + u".unreadable"_s), QByteArray("set aside before"));
        }
        // Must be checked before the sign-in below, because that writes the book again under this
        // name.
        QVERIFY(!QFile::exists(file));
        const Exchange got = call(network, port, "GET", path, signedIn(network, port, account));
        QCOMPARE(got.status, 200);
        // The whole body is compared with the answer of the new demo, so the book was seeded
        // completely and not patched up.
        QCOMPARE(got.body, expected.body);
        // The sign-in wrote the book again, from its seeds.
        QVERIFY(!QJsonDocument::fromJson(fileBytes(file)).isNull());
    }

    // A sign-in whose session cannot be kept (the disk is full) is refused with a message the app shows, and the
    // book keeps its earlier file; the next sign-in tries again.
    void aBookThatCannotBeWrittenKeepsItsFile() {
        // A device on Linux whose writes fail as on a full disk. Elsewhere the test is skipped.
        if (!QFile::exists(u"/dev/full"_s)) {
            QSKIP("needs /dev/full to stand for a full disk");
        }
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const QString sessions = data.filePath(u"sessions.json"_s);
        const QByteArray first = signedIn(network, port, kParent);
        // The session is on disk as soon as the sign-in has been answered; this is the state that
        // the failed write must leave behind.
        QVERIFY(fileBytes(sessions).contains(first));

        // The book is written through "<book>.json.part": here a file on a full disk.
        QVERIFY(QFile::link(u"/dev/full"_s, sessions + u".part"_s));
        // Sent with call() and not signedIn(), because the status and the message of the refusal
        // are wanted.
        const Exchange refused = call(network, port, "POST", u"/app-login"_s, {}, kParent);
        QCOMPARE(refused.status, 503);
        QVERIFY(!refused.body.value(u"message"_s).toString().isEmpty());
        // The app must not be handed a token for a session that was not kept.
        QVERIFY(!refused.body.contains(u"token"_s));
        QByteArray said;
        QDeadlineTimer deadline(10000);
        // The message may arrive a little after the reply and in pieces, so it is collected for up
        // to ten seconds. The loop also ends when the process does.
        while (!(said += server.process.readAllStandardError()).contains("sessions.json") &&
               server.process.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        QVERIFY2(said.contains(QByteArray("Could not write the kept book " + sessions.toUtf8())), said.constData());
        const QByteArray kept = fileBytes(sessions);
        QVERIFY(kept.contains(first));
        // One session, the first. The refused one is neither in the file nor has it displaced the
        // other.
        QCOMPARE(QJsonDocument::fromJson(kept).object().size(), 1);

        // Nothing is cleared away by the test in between: the demo itself has to get past the
        // temporary file that failed.
        const QByteArray second = signedIn(network, port, kParent);
        QVERIFY(!second.isEmpty());
        QVERIFY(fileBytes(sessions).contains(second));
    }

    // A monthly statement opens with what the books held before its first day and closes where the next month
    // opens; a term report over the same days agrees. The proprietor's enrolment adds up to the roll on the
    // dashboard, both follow the school's term, and a parent's online payment counts in the fees figures.
    void statementsAndTheProprietorsFiguresAddUp() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const QByteArray bursar = signedIn(network, port, kBursar);

        const QDate today = demoNow().date();
        // The first day of last month. From 10 March, one month back is 10 February, and 1 - 10 =
        // -9 days leads to 1 February. On the 31st, addMonths() falls back to the last day of a
        // shorter month, and the same date is used in both places, so the sum still comes out at
        // the 1st.
        const QDate first = today.addMonths(-1).addDays(1 - today.addMonths(-1).day());
        // One month on and one day back is the last day of that month, whatever its length.
        const QDate last = first.addMonths(1).addDays(-1);
        const auto monthly = [&](const QDate& month) {
            return call(network, port, "POST", u"/admin/account/report/monthly"_s, bursar,
                        json({{u"month"_s, month.month()}, {u"year"_s, month.year()}}))
                .body;
        };
        // The month before the one under test; where it closes, the next has to open.
        const QJsonObject before = monthly(first.addMonths(-1));
        const QJsonObject month = monthly(first);
        const auto figure = [](const QJsonObject& report, const char* key) {
            return report.value(QLatin1String(key)).toDouble();
        };
        // Adds up, from the entries themselves, what was booked up to the day before the month.
        // This gives the opening balance by a second way, independent of the report.
        const auto booked = [&](const QString& kind) {
            double total = 0;
            const QString path =
                u"/admin/account/%1/all?end_date=%2&limit=100000"_s.arg(kind, first.addDays(-1).toString(Qt::ISODate));
            for (const QJsonValue& entry : call(network, port, "GET", path, bursar).data()) {
                total += entry.toObject().value(u"amount"_s).toDouble();
            }
            return total;
        };
        // With no income the balances could agree without saying much.
        QVERIFY(figure(month, "total_income") > 0);
        QCOMPARE(figure(month, "opening_balance"), booked(u"income"_s) - booked(u"expense"_s));
        QCOMPARE(figure(month, "opening_balance"), figure(before, "closing_balance"));
        // The statement must add up in itself: opening plus income less expense is the closing
        // figure.
        QCOMPARE(figure(month, "closing_balance"),
                 figure(month, "opening_balance") + figure(month, "total_income") - figure(month, "total_expense"));
        const QJsonObject term = call(network, port, "POST", u"/admin/account/report/term"_s, bursar,
                                      json({{u"term"_s, u"Second Term"_s},
                                            {u"session"_s, u"2025/2026"_s},
                                            {u"start_date"_s, first.toString(Qt::ISODate)},
                                            {u"end_date"_s, last.toString(Qt::ISODate)}}))
                                     .body;
        // The term report was asked for with the same first and last day, so the four figures have
        // to match those of the month.
        for (const char* key : {"opening_balance", "total_income", "total_expense", "closing_balance"}) {
            QCOMPARE(figure(term, key), figure(month, key));
        }

        const QByteArray owner = signedIn(network, port, kOwner);
        // The school's own term and session, against which the proprietor's three reports are
        // checked next.
        const QJsonObject settings =
            call(network, port, "GET", u"/admin/settings/all"_s, bursar).body.value(u"settings"_s).toObject();
        const auto proprietor = [&](const QString& what) {
            return call(network, port, "GET", u"/admin/proprietor/"_s + what, owner).body;
        };
        const QJsonObject dashboard = proprietor(u"dashboard"_s);
        for (const QJsonObject& report : {dashboard, proprietor(u"fees-summary"_s), proprietor(u"results-summary"_s)}) {
            QCOMPARE(report.value(u"term"_s).toString(), settings.value(u"current_term"_s).toString());
            QCOMPARE(report.value(u"session"_s).toString(), settings.value(u"current_session"_s).toString());
        }
        // Adds up the classes to compare them with the total, which the dashboard gives as one
        // number.
        int enrolled = 0;
        for (const QJsonValue& row : proprietor(u"enrolment"_s).value(u"by_class"_s).toArray()) {
            enrolled += row.toObject().value(u"count"_s).toInt();
        }
        const int roll = dashboard.value(u"enrolment"_s).toObject().value(u"total"_s).toInt();
        // Keeps the two comparisons below from passing on 0 = 0.
        QVERIFY(roll > 0);
        QCOMPARE(enrolled, roll);
        QCOMPARE(dashboard.value(u"attendance"_s).toObject().value(u"total_students"_s).toInt(), roll);

        // Chidi Eze (JS2) pays online; every fees figure of the term moves by exactly that.
        const auto collected = [&] {
            const QJsonObject fees = proprietor(u"fees-summary"_s);
            // A class or method with no payment yet may have no row; it counts as 0, so the first
            // online payment still shows as a difference.
            const auto total = [](const QList<QJsonObject>& rows, const QString& key) {
                return rows.isEmpty() ? 0.0 : rows.first().value(key).toDouble();
            };
            // The same money seen in three places: the term's total, the row of the student's
            // class and the row of the payment method.
            return QList<double>{
                proprietor(u"dashboard"_s).value(u"fees"_s).toObject().value(u"collected"_s).toDouble(),
                total(rowsWhere(fees.value(u"by_class"_s).toArray(), u"class_name"_s, u"JS2"_s), u"collected"_s),
                total(rowsWhere(fees.value(u"by_method"_s).toArray(), u"method"_s, u"Online (Paystack)"_s),
                      u"total"_s)};
        };
        // Taken before and after the payment. Comparing the differences spares the test from
        // knowing the seeded totals.
        const QList<double> was = collected();
        const QString reference = paidOnline(network, port, signedIn(network, port, kParent), 12, 4500, true);
        QVERIFY(!reference.isEmpty());
        const QList<double> now = collected();
        for (qsizetype i = 0; i < was.size(); ++i) {
            // Each of the three has moved by 4,500, no more and no less; a payment counted twice
            // would give 9,000.
            QCOMPARE(now[i] - was[i], 4500.0);
        }
        const QList<QJsonObject> recent = rowsWhere(proprietor(u"fees-summary"_s).value(u"recent_payments"_s).toArray(),
                                                    u"student_name"_s, u"Chidi Eze"_s);
        QVERIFY(!recent.isEmpty());
        // Payments are listed newest first, so this student's first row is the one just made.
        QCOMPARE(recent.first().value(u"amount_paid"_s).toDouble(), 4500.0);
        QCOMPARE(recent.first().value(u"payment_method"_s).toString(), u"Online (Paystack)"_s);
    }

    // A teacher marks a register, saves a score and submits a report card, reads a notification; the student
    // submits an exam. After a restart on the same data folder all of it is still there, and the exam list says
    // the exam was submitted.
    void whatPeopleChangeOutlivesARestart() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        // A day before the demo's own, within the term. After the restart the register of this day
        // must hold the one mark made below.
        const QString date = u"2026-02-03"_s;
        const QString scores = u"/results/class/JS1/scores?subject=Mathematics&term=Second%20Term&session=2025/2026"_s;
        // The number of the notification to be read; 0 until an unread one has been found.
        int readId = 0;
        {
            DemoServer server(port, data.path());
            QVERIFY(server.waitUntilListening());
            const QByteArray teacher = signedIn(network, port, kTeacher);
            QVERIFY(!teacher.isEmpty());
            // A mark for one student on one day, with a status that is neither of the plain ones,
            // so it can be recognised later.
            QCOMPARE(call(network, port, "POST", u"/attendance/mark"_s, teacher,
                          json({{u"date"_s, date},
                                {u"records"_s, QJsonArray{QJsonObject{{u"student_id"_s, kStudent},
                                                                      {u"status"_s, u"Late"_s},
                                                                      {u"check_in_time"_s, u"08:20:00"_s}}}}}))
                         .status,
                     200);
            // The exam mark of 33 is what the score is recognised by after the restart.
            QCOMPARE(call(network, port, "POST", u"/results/batch"_s, teacher,
                          R"({"entries":[{"student_id":14,"subject":"Mathematics","term":"Second Term",)"
                          R"("session":"2025/2026","ca1":9,"ca2":8,"ca3":7,"project":6,"assignment":5,)"
                          R"("attendance_score":4,"exam":33}]})")
                         .status,
                     200);
            // A card of the first term, not of the current one; its term is how the pending list
            // is searched below.
            QCOMPARE(call(network, port, "POST", u"/results/report-card/submit"_s, teacher,
                          R"({"student_id":31,"term":"First Term","session":"2025/2026",)"
                          R"("teacher_comment":"A steady term.","skills_ratings":{"Neatness":4}})")
                         .status,
                     200);
            const Exchange list = call(network, port, "GET", u"/admin/push/notifications"_s, teacher);
            for (const QJsonValue& n : list.data()) {
                // Takes the first one that is still unread. Reading one that had been read already
                // would prove nothing.
                if (!n.toObject().value(u"is_read"_s).toBool()) {
                    readId = n.toObject().value(u"id"_s).toInt();
                    break;
                }
            }
            QVERIFY(readId != 0);
            QCOMPARE(call(network, port, "POST", u"/admin/push/notifications/%1/read"_s.arg(readId), teacher).status,
                     200);

            // The student's exam routes are called without a token; the student is named in the
            // body. The client_request_id identifies this start as one request.
            const Exchange started = call(network, port, "POST", u"/admin/cbt/attempts/start"_s, {},
                                          R"({"student_id":14,"exam_id":901,"client_request_id":"r-1"})");
            const int attempt = started.body.value(u"attempt_id"_s).toInt();
            QVERIFY(attempt != 0);
            QCOMPARE(call(network, port, "POST", u"/admin/cbt/attempts/%1/answer"_s.arg(attempt), {},
                          R"({"question_id":5,"chosen_option":"B"})")
                         .status,
                     200);
            // The answer goes in before the submission, as in a real sitting.
            QCOMPARE(call(network, port, "POST", u"/admin/cbt/attempts/%1/submit"_s.arg(attempt)).status, 200);
        }
        network.clearConnectionCache();
        DemoServer again(port, data.path());
        QVERIFY(again.waitUntilListening());
        QCOMPARE(unreadBooks(again), QString());
        const QByteArray teacher = signedIn(network, port, kTeacher);

        const QJsonArray marked = call(network, port, "GET", u"/attendance/all?date=%1"_s.arg(date), teacher)
                                      .body.value(u"records"_s)
                                      .toArray();
        // One record and no more: the mark was neither lost nor doubled, and the demo has no
        // others for this day.
        QCOMPARE(marked.size(), 1);
        QCOMPARE(marked.first().toObject().value(u"status"_s).toString(), u"Late"_s);

        // Looks through the class for the row of this student with the mark entered above.
        bool scored = false;
        for (const QJsonValue& row : call(network, port, "GET", scores, teacher).body.value(u"scores"_s).toArray()) {
            scored = scored || (row.toObject().value(u"student_id"_s).toInt() == kStudent &&
                                row.toObject().value(u"exam"_s).toDouble() == 33);
        }
        QVERIFY(scored);

        const QByteArray head = signedIn(network, port, kHead);
        QStringList pending;
        for (const QJsonValue& card : call(network, port, "GET", u"/results/report-card/pending"_s, head).data()) {
            pending << card.toObject().value(u"term"_s).toString();
        }
        // The list of the head's pending cards must include the one the teacher submitted before
        // the restart.
        QVERIFY2(pending.contains(u"First Term"_s), qPrintable(pending.join(u", "_s)));

        bool stillRead = false;
        for (const QJsonValue& n : call(network, port, "GET", u"/admin/push/notifications"_s, teacher).data()) {
            // The same notification must be found, and still be marked as read.
            stillRead = stillRead ||
                        (n.toObject().value(u"id"_s).toInt() == readId && n.toObject().value(u"is_read"_s).toBool());
        }
        QVERIFY(stillRead);

        // The list carries the state of an exam in the text of its session, so the text is kept by
        // exam number.
        QMap<int, QString> sessions;
        for (const QJsonValue& exam :
             call(network, port, "GET", u"/admin/cbt/student/exams?student_id=%1"_s.arg(kStudent)).data()) {
            sessions.insert(exam.toObject().value(u"id"_s).toInt(), exam.toObject().value(u"session"_s).toString());
        }
        // The submitted exam has a middle dot and "Submitted" after the session; the other exam,
        // which was not sat, shows the session alone.
        QCOMPARE(sessions.value(901), u"2025/2026 \u00B7 Submitted"_s);
        QCOMPARE(sessions.value(902), u"2025/2026"_s);
        // Another client_request_id makes this a new start and not a repeat of the first, so it
        // has to be refused because the exam was submitted.
        QCOMPARE(call(network, port, "POST", u"/admin/cbt/attempts/start"_s, {},
                      R"({"student_id":14,"exam_id":901,"client_request_id":"r-2"})")
                     .status,
                 409);
    }

    // The head changes the settings and the logo, uploads and deletes documents, writes a note and makes, links
    // and deactivates students in School Data. After a restart on the same folder each is there once; the made
    // student is the one the fee pages list for the class, a promotion moves it there, and the next student made
    // gets a new number.
    void schoolDataOutlivesARestart() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        // Two shelves with different readers. What is put on each is looked for after the restart,
        // with and without a session.
        const QString publicShelf = u"/admin/settings/documents/parent-students"_s;
        const QString staffShelf = u"/admin/settings/documents/staff"_s;
        // Sent again after the restart with the same client_request_id, to see that a repeat is
        // recognised even then.
        const QByteArray note =
            R"({"student_id":14,"teacher_name":"Musa Bello","teacher_comment":"Kept note.","client_request_id":"n-1"})";
        // The class list the fee pages use. It comes from another route than the student records,
        // and the two have to agree.
        const auto roster = [&](const QString& className, const QByteArray& token) {
            return call(network, port, "GET", u"/attendance/students?class_name="_s + className, token)
                .body.value(u"students"_s)
                .toArray();
        };
        // Gives back complete rows, so that a student can be compared with his or her row from
        // before the restart and not by name alone.
        const auto studentsNamed = [&](const QString& name, const QByteArray& token, const QString& list) {
            QJsonArray found;
            for (const QJsonValue& s : call(network, port, "GET", list, token).body.value(u"students"_s).toArray()) {
                if (s.toObject().value(u"name"_s).toString() == name) {
                    found.append(s);
                }
            }
            return found;
        };
        // The whole row of the student who stays, and the numbers of the one who leaves and of the
        // parent who is linked.
        QJsonObject made;
        int left = 0;
        int parent = 0;
        {
            DemoServer server(port, data.path());
            QVERIFY(server.waitUntilListening());
            const QByteArray head = signedIn(network, port, kHead);
            QCOMPARE(call(network, port, "POST", u"/admin/settings/update"_s, head,
                          R"({"school_name":"Zorvi Academy Annex","resumption_date":"2026-04-20"})")
                         .status,
                     200);
            QCOMPARE(upload(network, port, u"/admin/settings/logo"_s, head, {}, "logo.png").status, 200);
            QCOMPARE(upload(network, port, publicShelf, head, {}, "Term letter.pdf").status, 200);
            QCOMPARE(upload(network, port, staffShelf, head, {}, "Duty roster.pdf").status, 200);
            // A seeded document is deleted. If the seed were applied again on the restart, it
            // would be back.
            QCOMPARE(call(network, port, "DELETE", publicShelf + u"/Uniform%20guide.pdf"_s, head).status, 200);
            QCOMPARE(call(network, port, "POST", u"/admin/communication/"_s, head, note).status, 200);

            QCOMPARE(call(network, port, "POST", u"/admin/students/create"_s, head,
                          R"({"name":"Ifeoma Kept","class_name":"JS1","admission_number":"ZA/2026/7001"})")
                         .status,
                     200);
            // A second student, who is deactivated further down and must then be missing from the
            // class while the record is kept.
            QCOMPARE(call(network, port, "POST", u"/admin/students/create"_s, head,
                          R"({"name":"Dayo Leaving","class_name":"JS1"})")
                         .status,
                     200);
            const QJsonArray found = studentsNamed(u"Ifeoma Kept"_s, head, u"/admin/students/"_s);
            QCOMPARE(found.size(), 1);
            made = found.first().toObject();
            left =
                studentsNamed(u"Dayo Leaving"_s, head, u"/admin/students/"_s).first().toObject().value(u"id"_s).toInt();
            // Numbers rise in the order in which students are made. It also shows that the second
            // student was found, since a missing one would give 0.
            QVERIFY(left > made.value(u"id"_s).toInt());
            // Already offered by the fee pages before any restart.
            QCOMPARE(rowsWhere(roster(u"JS1"_s, head), u"id"_s, made.value(u"id"_s)).size(), 1);
            QCOMPARE(call(network, port, "POST", u"/admin/students/deactivate"_s, head, json({{u"student_id"_s, left}}))
                         .status,
                     200);
            // Whichever parent comes first will do; the test needs just a link that it made
            // itself.
            parent = call(network, port, "GET", u"/admin/parents/"_s, head)
                         .body.value(u"parents"_s)
                         .toArray()
                         .first()
                         .toObject()
                         .value(u"id"_s)
                         .toInt();
            QCOMPARE(call(network, port, "POST", u"/admin/students/assign-parent"_s, head,
                          json({{u"parent_id"_s, parent}, {u"student_id"_s, made.value(u"id"_s)}}))
                         .status,
                     200);
        }
        network.clearConnectionCache();
        DemoServer again(port, data.path());
        QVERIFY(again.waitUntilListening());
        QCOMPARE(unreadBooks(again), QString());
        const QByteArray head = signedIn(network, port, kHead);

        const QJsonObject settings =
            call(network, port, "GET", u"/admin/settings/all"_s, head).body.value(u"settings"_s).toObject();
        QCOMPARE(settings.value(u"school_name"_s).toString(), u"Zorvi Academy Annex"_s);
        QCOMPARE(settings.value(u"resumption_date"_s).toString(), u"2026-04-20"_s);
        // Byte for byte what upload() sent as the file, so the logo survived as data and not
        // merely as a name.
        QCOMPARE(fetched(network, port, u"/admin/settings/logo"_s, head).bytes, QByteArray("PK-not-really-a-document"));

        const QJsonArray publicDocuments = call(network, port, "GET", publicShelf, head).data();
        // The uploaded one is there once, the deleted one stays away and another seeded one has
        // been left alone.
        QCOMPARE(rowsWhere(publicDocuments, u"name"_s, u"Term letter.pdf"_s).size(), 1);
        QCOMPARE(rowsWhere(publicDocuments, u"name"_s, u"Uniform guide.pdf"_s).size(), 0);
        QCOMPARE(rowsWhere(publicDocuments, u"name"_s, u"School calendar 2025-2026.pdf"_s).size(), 1);
        QCOMPARE(rowsWhere(call(network, port, "GET", staffShelf, head).data(), u"name"_s, u"Duty roster.pdf"_s).size(),
                 1);
        // The same kind of address on both shelves: the parents' document opens without a session,
        // the staff one answers 401 without and 200 with one.
        QCOMPARE(fetched(network, port, publicShelf + u"/view/Term%20letter.pdf"_s).status, 200);
        QCOMPARE(fetched(network, port, staffShelf + u"/view/Duty%20roster.pdf"_s).status, 401);
        QCOMPARE(fetched(network, port, staffShelf + u"/view/Duty%20roster.pdf"_s, head).status, 200);

        // The note is there once, and its replay is not applied again.
        const auto notes = [&] {
            return rowsWhere(call(network, port, "GET", u"/admin/communication/14"_s, head)
                                 .body.value(u"communications"_s)
                                 .toArray(),
                             u"teacher_comment"_s, u"Kept note."_s)
                .size();
        };
        QCOMPARE(notes(), 1);
        // The repeat is answered as a success, so that an app that lost the first reply can stop
        // trying, but the count of notes stays at 1.
        QCOMPARE(call(network, port, "POST", u"/admin/communication/"_s, head, note).status, 200);
        QCOMPARE(notes(), 1);

        // The records and the fee pages' class list show the same student; the one who left is in neither list of
        // the class, the link is still there.
        QCOMPARE(studentsNamed(u"Ifeoma Kept"_s, head, u"/admin/students/"_s), QJsonArray{made});
        QJsonObject offered;
        for (const QJsonValue& s : roster(u"JS1"_s, head)) {
            if (s.toObject().value(u"id"_s) == made.value(u"id"_s)) {
                // A second row with the same number would find the first already stored, and the
                // test fails.
                QVERIFY(offered.isEmpty());
                offered = s.toObject();
            }
        }
        QCOMPARE(offered.value(u"name"_s), made.value(u"name"_s));
        QCOMPARE(offered.value(u"admission_number"_s).toString(), u"ZA/2026/7001"_s);
        QCOMPARE(offered.value(u"class_name"_s).toString(), u"JS1"_s);
        // A deactivated student is no longer offered for the class, but is listed among the
        // inactive ones.
        QCOMPARE(rowsWhere(roster(u"JS1"_s, head), u"id"_s, left).size(), 0);
        QCOMPARE(studentsNamed(u"Dayo Leaving"_s, head, u"/admin/students/inactive"_s).size(), 1);
        // Counted rather than looked for, so a link written twice would be noticed.
        int links = 0;
        for (const QJsonValue& link : call(network, port, "GET", u"/admin/parents/links"_s, head).data()) {
            if (link.toObject().value(u"parent_id"_s).toInt() == parent &&
                link.toObject().value(u"student_id"_s) == made.value(u"id"_s)) {
                ++links;
            }
        }
        QCOMPARE(links, 1);

        // After the promotion the student must have left one class list and entered the other.
        QCOMPARE(call(network, port, "POST", u"/admin/students/promote"_s, head,
                      json({{u"student_id"_s, made.value(u"id"_s)}, {u"new_class"_s, u"JS2"_s}}))
                     .status,
                 200);
        QCOMPARE(rowsWhere(roster(u"JS1"_s, head), u"id"_s, made.value(u"id"_s)).size(), 0);
        QCOMPARE(rowsWhere(roster(u"JS2"_s, head), u"id"_s, made.value(u"id"_s)).size(), 1);

        QCOMPARE(call(network, port, "POST", u"/admin/students/create"_s, head,
                      R"({"name":"Nneka After","class_name":"JS1"})")
                     .status,
                 200);
        const QJsonArray after = studentsNamed(u"Nneka After"_s, head, u"/admin/students/"_s);
        QCOMPARE(after.size(), 1);
        // Compared with the highest number given so far. That student is inactive, but the number
        // must not be handed out again.
        QVERIFY(after.first().toObject().value(u"id"_s).toInt() > left);
        QCOMPARE(rowsWhere(roster(u"JS1"_s, head), u"id"_s, after.first().toObject().value(u"id"_s)).size(), 1);
    }

    // A parents' and students' document opens in the system browser, which sends no session; a staff document
    // needs a staff session; only a document on the shelf is served, by its exact name.
    void documentViewsAndTheSession_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("signIn");
        QTest::addColumn<int>("status");
        const QString shelf = u"/admin/settings/documents/"_s;
        // An empty value stands for no sign-in; the test then sends its request without a token.
        const QByteArray none;
        const QByteArray parent = R"({"phone":"08030000003","password":"parent123"})";
        QTest::newRow("public, no session") << shelf + u"parent-students/view/Uniform%20guide.pdf"_s << none << 200;
        QTest::newRow("public, parent") << shelf + u"parent-students/view/Uniform%20guide.pdf"_s << parent << 200;
        QTest::newRow("public, unknown") << shelf + u"parent-students/view/Nothing.pdf"_s << none << 404;
        // %2F is an escaped slash, so the name decodes to a path that leads out of the shelf. It
        // is not the name of a document on it and must be answered like an unknown one.
        QTest::newRow("public, a path") << shelf + u"parent-students/view/..%2F..%2Fdemo_accounts.json"_s << none
                                        << 404;
        // The three staff rows tell two refusals apart: 401 when there is no session, 403 when
        // there is one of the wrong kind.
        QTest::newRow("staff, no session") << shelf + u"staff/view/Staff%20handbook.pdf"_s << none << 401;
        QTest::newRow("staff, parent") << shelf + u"staff/view/Staff%20handbook.pdf"_s << parent << 403;
        QTest::newRow("staff, staff") << shelf + u"staff/view/Staff%20handbook.pdf"_s << kTeacher << 200;
    }

    void documentViewsAndTheSession() {
        QFETCH(QString, path);
        QFETCH(QByteArray, signIn);
        QFETCH(int, status);
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const QByteArray token = signIn.isEmpty() ? QByteArray() : signedIn(network, port, signIn);
        const Fetched got = fetched(network, port, path, token);
        QCOMPARE(got.status, status);
        // Refusals have no document to look at; for the others both the declared type and the
        // first bytes must say PDF.
        if (status == 200) {
            QCOMPARE(got.type, QByteArray("application/pdf"));
            QVERIFY(got.bytes.startsWith("%PDF"));
        }
    }

    // A teacher makes and publishes an exam and uploads a lesson plan; a student sits the exam. The teacher sees
    // the submission, cannot reopen the exam, and after a restart on the same folder finds the exam, the attempt
    // and the plan once each; what is made next gets new numbers, and a reset lets the student sit the exam again.
    void teachingOutlivesARestartAndTheExamLoopCloses() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        int exam = 0;
        int attempt = 0;
        int plan = 0;
        // The fields of a lesson plan. The two uploads differ in week and client_request_id, so
        // the second is a new plan and not a repeat of the first.
        const auto planFields = [](const QByteArray& week, const QByteArray& requestId) {
            return QList<QPair<QByteArray, QByteArray>>{{"class_name", "JS1"},
                                                        {"subject", "Civic Education"},
                                                        {"term", "Second Term"},
                                                        {"session", "2025/2026"},
                                                        {"start_date", "2026-03-09"},
                                                        {"end_date", "2026-03-13"},
                                                        {"staff_id", "2"},
                                                        {"week", week},
                                                        {"period", "1"},
                                                        {"client_request_id", requestId}};
        };
        // 60 marks in total, of which the questions carry 60 and the essay none. The mark worked
        // out below depends on these shares.
        const QByteArray newExam =
            R"({"subject":"Civic Education","class_name":"JS1","term":"Second Term","session":"2025/2026",)"
            R"("duration_minutes":30,"total_obtainable":60.0,"cbt_share":60.0,"essay_share":0.0,"essay_max":0.0})";
        {
            DemoServer server(port, data.path());
            QVERIFY(server.waitUntilListening());
            const QByteArray teacher = signedIn(network, port, kTeacher);
            const Exchange created = call(network, port, "POST", u"/admin/cbt/exams/create"_s, teacher, newExam);
            QCOMPARE(created.status, 200);
            exam = created.body.value(u"exam_id"_s).toInt();
            QVERIFY(exam > 0);
            // The exam gets its questions before it is published. The file holds placeholder
            // bytes, so the questions it ends up with do not come from its content.
            QCOMPARE(upload(network, port, u"/admin/cbt/exams/%1/questions/upload"_s.arg(exam), teacher, {},
                            "questions.docx")
                         .status,
                     200);
            QCOMPARE(call(network, port, "POST", u"/admin/cbt/exams/%1/publish"_s.arg(exam), teacher).status, 200);
            // The teacher's view of the questions tells the right option, which the student's
            // answer below makes use of.
            const QJsonObject first = call(network, port, "GET", u"/admin/cbt/exams/%1/questions"_s.arg(exam), teacher)
                                          .data()
                                          .first()
                                          .toObject();

            const Exchange started = call(network, port, "POST", u"/admin/cbt/attempts/start"_s, {},
                                          QByteArray(R"({"student_id":14,"exam_id":)" + QByteArray::number(exam) +
                                                     R"(,"client_request_id":"loop-1"})"));
            QCOMPARE(started.status, 200);
            attempt = started.body.value(u"attempt_id"_s).toInt();
            // One question is answered, and correctly; the others are left open on purpose.
            const QJsonObject answer{{u"question_id"_s, first.value(u"id"_s)},
                                     {u"chosen_option"_s, first.value(u"correct_option"_s)}};
            QCOMPARE(
                call(network, port, "POST", u"/admin/cbt/attempts/%1/answer"_s.arg(attempt), {}, json(answer)).status,
                200);
            QCOMPARE(call(network, port, "POST", u"/admin/cbt/attempts/%1/submit"_s.arg(attempt)).status, 200);

            const QJsonArray attempts =
                call(network, port, "GET", u"/admin/cbt/exams/%1/attempts"_s.arg(exam), teacher).data();
            QCOMPARE(attempts.size(), 1);
            const QJsonObject sat = attempts.first().toObject();
            QCOMPARE(sat.value(u"id"_s).toInt(), attempt);
            QCOMPARE(sat.value(u"student_id"_s).toInt(), kStudent);
            QCOMPARE(sat.value(u"status"_s).toString(), u"submitted"_s);
            // One right out of 8. The share of 60 marks gives 1 / 8 * 60 = 7.5.
            QCOMPARE(sat.value(u"cbt_correct"_s).toInt(), 1);
            QCOMPARE(sat.value(u"cbt_total"_s).toInt(), 8);
            QCOMPARE(sat.value(u"cbt_derived"_s).toDouble(), 7.5);
            const QJsonObject corrections =
                call(network, port, "GET", u"/admin/cbt/attempts/%1/analysis"_s.arg(attempt), teacher)
                    .body.value(u"analysis"_s)
                    .toObject();
            QCOMPARE(corrections.value(u"exam_id"_s).toInt(), exam);
            // Questions that were not answered count as missed: 8 - 1 = 7.
            QCOMPARE(corrections.value(u"missed"_s).toArray().size(), 7);
            const Exchange reopened = call(network, port, "POST", u"/admin/cbt/exams/%1/reopen"_s.arg(exam), teacher);
            // Refused because of the submission above. The wording is compared too, since the app
            // shows it.
            QCOMPARE(reopened.status, 409);
            QCOMPARE(reopened.body.value(u"message"_s).toString(),
                     u"Cannot reopen: students have already submitted this exam."_s);

            const Exchange uploaded =
                upload(network, port, u"/admin/lesson-plans/upload"_s, teacher, planFields("9", "plan-1"), "plan.docx");
            QCOMPARE(uploaded.status, 200);
            // Used after the restart to find the plan, and later as the plan that receives the
            // attachments.
            plan = uploaded.body.value(u"plan_id"_s).toInt();
            QVERIFY(plan > 0);
        }
        network.clearConnectionCache();
        DemoServer again(port, data.path());
        QVERIFY(again.waitUntilListening());
        QCOMPARE(unreadBooks(again), QString());
        const QByteArray teacher = signedIn(network, port, kTeacher);

        // The number of rows with this id, used to show that exam, attempt and plan are there
        // exactly once.
        const auto countWithId = [](const QJsonArray& rows, int id) {
            return std::count_if(rows.begin(), rows.end(),
                                 [id](const QJsonValue& row) { return row.toObject().value(u"id"_s).toInt() == id; });
        };
        QCOMPARE(countWithId(call(network, port, "GET", u"/admin/cbt/exams"_s, teacher).data(), exam), 1);
        QCOMPARE(countWithId(call(network, port, "GET", u"/admin/cbt/exams/%1/attempts"_s.arg(exam), teacher).data(),
                             attempt),
                 1);
        QCOMPARE(countWithId(call(network, port, "GET", u"/admin/lesson-plans/teacher/2"_s, teacher)
                                 .body.value(u"plans"_s)
                                 .toArray(),
                             plan),
                 1);
        const QJsonArray studentExams =
            call(network, port, "GET", u"/admin/cbt/student/exams?student_id=%1"_s.arg(kStudent)).data();
        QCOMPARE(countWithId(studentExams, exam), 1);
        // The student's list must show the exam as submitted as well; the teacher's list alone
        // would not prove it.
        for (const QJsonValue& row : studentExams) {
            if (row.toObject().value(u"id"_s).toInt() == exam) {
                QCOMPARE(row.toObject().value(u"session"_s).toString(), u"2025/2026 \u00B7 Submitted"_s);
            }
        }

        // New numbers after the kept ones: no new exam takes the submitted one's place.
        QVERIFY(call(network, port, "POST", u"/admin/cbt/exams/create"_s, teacher, newExam)
                    .body.value(u"exam_id"_s)
                    .toInt() > exam);
        // Another week and another request id: a plan of its own, with a number after the kept
        // one.
        QVERIFY(upload(network, port, u"/admin/lesson-plans/upload"_s, teacher, planFields("10", "plan-2"), "plan.docx")
                    .body.value(u"plan_id"_s)
                    .toInt() > plan);

        // The same body is sent twice, first when it must be refused and then after the reset when
        // it must succeed. A refused start must therefore not be remembered as done under its
        // request id.
        const QByteArray sitAgain =
            R"({"student_id":14,"exam_id":)" + QByteArray::number(exam) + R"(,"client_request_id":"loop-2"})";
        QCOMPARE(call(network, port, "POST", u"/admin/cbt/attempts/start"_s, {}, sitAgain).status, 409);
        QCOMPARE(call(network, port, "POST", u"/admin/cbt/attempts/%1/reset"_s.arg(attempt), teacher).status, 200);
        const Exchange restarted = call(network, port, "POST", u"/admin/cbt/attempts/start"_s, {}, sitAgain);
        QCOMPARE(restarted.status, 200);
        // The new sitting has a number of its own; the one that was reset is not used again.
        QVERIFY(restarted.body.value(u"attempt_id"_s).toInt() > attempt);

        // The partial-save switch: the file is stored, the reply is cut, and the switch is used up.
        QFile dropSwitch(data.filePath(u"drop_next_attachment"_s));
        // An empty file with this name in the data folder is the switch. It must exist before the
        // upload it is meant for.
        QVERIFY(dropSwitch.open(QIODevice::WriteOnly));
        dropSwitch.close();
        const QString attachments = u"/admin/lesson-plans/%1/attachments"_s.arg(plan);
        // The reply breaks off, so exchanged() finds no JSON and gives an empty body. That is how
        // the app would meet a save whose outcome it cannot know.
        QVERIFY(upload(network, port, attachments, teacher, {}, "cut.pdf").body.isEmpty());
        // The demo has removed the file: the next upload is answered normally.
        QVERIFY(!dropSwitch.exists());
        QCOMPARE(upload(network, port, attachments, teacher, {}, "whole.pdf").body.value(u"success"_s).toBool(), true);
        QStringList names;
        for (const QJsonValue& file : call(network, port, "GET", u"/admin/lesson-plans/%1"_s.arg(plan), teacher)
                                          .body.value(u"data"_s)
                                          .toObject()
                                          .value(u"attachments"_s)
                                          .toArray()) {
            names << file.toObject().value(u"filename"_s).toString();
        }
        // Both names are listed: the first was stored although its reply was cut.
        QVERIFY2(names.contains(u"cut.pdf"_s) && names.contains(u"whole.pdf"_s), qPrintable(names.join(u", "_s)));
    }

    // The seeded plan that has no teacher's name, once approved, goes into its term's archive like the others.
    void aPlanWithoutItsTeachersNameIsArchived() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const QByteArray head = signedIn(network, port, kHead);
        int unnamed = 0;
        for (const QJsonValue& plan :
             call(network, port, "GET", u"/admin/lesson-plans/pending"_s, head).body.value(u"plans"_s).toArray()) {
            // Asks whether the field exists at all; an empty name would not count as missing.
            if (!plan.toObject().contains(u"teacher_name"_s)) {
                unnamed = plan.toObject().value(u"id"_s).toInt();
            }
        }
        // Without such a plan among those waiting, the test would have nothing to show.
        QVERIFY(unnamed > 0);
        // Approval comes first, because the archive made next is expected to take in approved
        // plans.
        QCOMPARE(call(network, port, "POST", u"/admin/lesson-plans/approve/%1"_s.arg(unnamed), head, "{}").status, 200);
        QCOMPARE(call(network, port, "POST", u"/admin/lesson-plans/bulk-download"_s, head,
                      R"({"session":"2025/2026","term":"Second Term"})")
                     .status,
                 200);
        // The newest entry of the history must be the archive just made, known by its term.
        QCOMPARE(call(network, port, "GET", u"/admin/lesson-plans/bulk-download/history"_s, head)
                     .body.value(u"logs"_s)
                     .toArray()
                     .first()
                     .toObject()
                     .value(u"term"_s)
                     .toString(),
                 u"Second Term"_s);
    }

    // Every seeded question and option uses only the entities the student's question renderer turns into
    // characters (the named few and numeric ones); anything else would show on screen as written.
    void questionsUseOnlyEntitiesTheClientShows() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        // Three ways to get questions: the real exam, practice with a given exam and practice by
        // subject and class. Each start has its own request id.
        const QList<QByteArray> starts{
            R"({"student_id":14,"exam_id":901,"client_request_id":"e-1"})",
            R"({"student_id":14,"exam_id":903,"mode":"practice","client_request_id":"p-1"})",
            R"({"student_id":14,"mode":"practice","subject":"Computer Studies","class_name":"JS1",)"
            R"("client_request_id":"p-2"})"};
        // Finds an entity that is not on the list. "&amp;" and "&#176;" are passed over by the
        // lookahead; "&eacute;" is found, and so is a hexadecimal one such as "&#x41;", because
        // the list allows decimal digits alone after the "#".
        static const QRegularExpression entity(uR"(&(?!(?:amp|lt|gt|quot|apos|nbsp|#\d+);)[A-Za-z0-9#]+;)"_s);
        int checked = 0;
        for (const QByteArray& start : starts) {
            const int attempt = call(network, port, "POST", u"/admin/cbt/attempts/start"_s, {}, start)
                                    .body.value(u"attempt_id"_s)
                                    .toInt();
            QVERIFY2(attempt != 0, start.constData());
            const QJsonArray questions = call(network, port, "GET", u"/admin/cbt/attempts/%1/questions"_s.arg(attempt))
                                             .body.value(u"questions"_s)
                                             .toArray();
            QVERIFY(!questions.isEmpty());
            for (const QJsonValue& q : questions) {
                // The question and its options go through the same check, since both are drawn by
                // the same renderer.
                QStringList texts{q.toObject().value(u"question_text"_s).toString()};
                for (const QJsonValue& option : q.toObject().value(u"options"_s).toObject()) {
                    texts << option.toString();
                }
                for (const QString& text : texts) {
                    QVERIFY2(!entity.match(text).hasMatch(), qPrintable(text));
                    ++checked;
                }
            }
        }
        // Makes sure that a fair number of texts were really looked at.
        QVERIFY(checked > 20);
    }

    // Every date the demo sends, over the main routes of each workspace, is a real calendar date; a lesson plan of
    // a late week has real days, and one submitted (or resubmitted) now says so.
    void everyDateIsARealDate() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const QByteArray teacher = signedIn(network, port, kTeacher);
        const QByteArray head = signedIn(network, port, kHead);
        // Unlike the plans of the teaching test these carry "submit", so they are sent in at once
        // and get a submission time.
        const auto planFields = [](const QByteArray& subject, const QByteArray& week, const QByteArray& period,
                                   const QByteArray& requestId) {
            return QList<QPair<QByteArray, QByteArray>>{{"class_name", "JS1"},
                                                        {"subject", subject},
                                                        {"term", "Second Term"},
                                                        {"session", "2025/2026"},
                                                        {"start_date", "2026-02-16"},
                                                        {"end_date", "2026-02-20"},
                                                        {"staff_id", "2"},
                                                        {"week", week},
                                                        {"period", period},
                                                        {"submit", "true"},
                                                        {"client_request_id", requestId}};
        };
        const Exchange sixth = upload(network, port, u"/admin/lesson-plans/upload"_s, teacher,
                                      planFields("Mathematics", "6", "1", "dates-1"), "week6.docx");
        QCOMPARE(sixth.status, 200);
        // The seeded rejected plan (English Language, week 1, period 2), sent again.
        const Exchange again = upload(network, port, u"/admin/lesson-plans/upload"_s, teacher,
                                      planFields("English Language", "1", "2", "dates-2"), "again.docx");
        QCOMPARE(again.status, 200);
        // The demo must recognise the rejected plan by its subject, week and period and say that
        // it was sent again, not store it as a new one.
        QVERIFY2(again.body.value(u"message"_s).toString().contains(u"resubmitted"_s), json(again.body).constData());
        // The new and the resubmitted plan have to meet the same condition, so they are read back
        // in one loop.
        for (const Exchange* sent : {&sixth, &again}) {
            const QJsonObject plan = call(network, port, "GET",
                                          u"/admin/lesson-plans/%1"_s.arg(sent->body.value(u"plan_id"_s).toInt()), head)
                                         .body.value(u"data"_s)
                                         .toObject();
            const QDateTime submitted = QDateTime::fromString(plan.value(u"submitted_at"_s).toString(), Qt::ISODate);
            // Within ten minutes of the demo's present moment, in either direction. A slow machine
            // stays inside that; a seeded or fixed date does not.
            QVERIFY2(submitted.isValid() && qAbs(submitted.secsTo(demoNow())) < 600, json(plan).constData());
        }
        const QJsonObject weekSix =
            call(network, port, "GET", u"/admin/lesson-plans/%1"_s.arg(sixth.body.value(u"plan_id"_s).toInt()), head)
                .body.value(u"data"_s)
                .toObject();
        // The lesson's date is the first day of the week that was sent with the plan.
        QCOMPARE(weekSix.value(u"lesson_date"_s).toString(), u"2026-02-16"_s);
        // Adds a movement made now, so that the histories read below hold a fresh time stamp
        // beside the seeded ones.
        QCOMPARE(call(network, port, "POST", u"/admin/inventory/add-stock"_s, head,
                      R"({"item_id":1,"quantity":5,"reason":"Delivery","performed_by":"Adaeze Okafor"})")
                     .status,
                 200);

        // Kept apart because several addresses need it. Its %20 is why it is joined with + and not
        // put through arg().
        const QString term = u"term=Second%20Term&session=2025/2026"_s;
        // Pairs a session with the routes that it may read. The last group has an empty token, for
        // the student's routes that take none.
        const QList<QPair<QByteArray, QStringList>> routes{
            {head,
             {u"/me/permissions"_s,
              u"/app/school-contact"_s,
              u"/admin/push/notifications"_s,
              u"/admin/settings/all"_s,
              u"/results/admin/settings/all"_s,
              u"/attendance/classes"_s,
              u"/attendance/students?class_name=JS1"_s,
              u"/attendance/all"_s,
              u"/admin/communication/14"_s,
              u"/admin/communication/announcement/all"_s,
              u"/admin/settings/documents/parent-students"_s,
              u"/admin/settings/documents/staff"_s,
              u"/admin/cbt/exams"_s,
              u"/admin/cbt/exams/1/attempts"_s,
              u"/admin/lesson-plans/teacher/2"_s,
              u"/admin/lesson-plans/pending"_s,
              u"/admin/lesson-plans/approved"_s,
              u"/admin/lesson-plans/bulk-download/history"_s,
              u"/admin/motivational/"_s,
              u"/admin/activity-log?limit=200"_s,
              u"/admin/inventory/all"_s,
              u"/admin/inventory/history/1"_s,
              u"/admin/inventory/history/2"_s,
              u"/admin/inventory/report?kind=activity&period=all"_s,
              u"/admin/qr/status?student_id=14"_s,
              u"/admin/qr/failed"_s,
              u"/admin/students/"_s,
              u"/admin/staff/"_s,
              u"/admin/parents/"_s,
              u"/admin/fee/"_s,
              u"/admin/fee/student/14"_s,
              u"/admin/account/income/all"_s,
              u"/admin/account/expense/all"_s,
              u"/results/admin/assessment/freezes"_s,
              u"/results/report-card/pending"_s,
              u"/results/student/14?"_s + term,
              u"/admin/staff/appraisal/active-staff"_s}},
            {teacher, {u"/admin/push/notifications"_s, u"/attendance/my-classes"_s, u"/admin/cbt/exams/1/attempts"_s}},
            {signedIn(network, port, kOwner),
             {u"/admin/proprietor/dashboard"_s, u"/admin/proprietor/attendance-summary"_s,
              u"/admin/proprietor/results-summary"_s, u"/admin/proprietor/enrolment"_s,
              u"/admin/proprietor/fees-summary"_s, u"/admin/proprietor/statements/list"_s,
              u"/admin/proprietor/documents/list"_s, u"/admin/push/notifications"_s}},
            {signedIn(network, port, kParent),
             {u"/attendance/student/15?"_s + term, u"/attendance/analytics/15?"_s + term, u"/results/student/15/pdfs"_s,
              u"/admin/communication/announcement/latest"_s, u"/admin/communication/12"_s, u"/admin/fee/student/12"_s,
              u"/admin/push/notifications"_s, u"/results/admin/settings/all"_s}},
            {{},
             {u"/admin/cbt/student/exams?student_id=14"_s, u"/admin/cbt/student/practice-options?student_id=14"_s}}};
        DateCheck check;
        for (const auto& [token, paths] : routes) {
            for (const QString& path : paths) {
                const Exchange got = call(network, port, "GET", path, token);
                // A refusal holds no dates and would pass the check below unnoticed, so each route
                // has to answer 200.
                QVERIFY2(got.status == 200, qPrintable(path + u" -> "_s + QString::number(got.status)));
                checkDates(got.body, path, {}, check);
            }
        }
        // The message lists the bad dates with the route and field of each.
        QVERIFY2(check.bad.isEmpty(), qPrintable(check.bad.join(u'\n')));
        // The walk must have come across more than 1000 dates, otherwise the empty list above
        // would mean little.
        QVERIFY(check.seen > 1000);
    }

    // An essay paper a teacher uploads reaches the student's exam while it is shown to students: the exam list
    // marks it, its view lists the pages and each page is an image; hidden again, it is gone.
    void aTeachersEssayPaperReachesTheStudent() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const QByteArray teacher = signedIn(network, port, kTeacher);
        // This exam has an essay part: 40 marks for the questions and 20 for the essay, whose
        // paper is marked out of 40, make the total of 60.
        const Exchange created = call(
            network, port, "POST", u"/admin/cbt/exams/create"_s, teacher,
            R"({"subject":"Civic Education","class_name":"JS1","term":"Second Term","session":"2025/2026",)"
            R"("duration_minutes":30,"total_obtainable":60.0,"cbt_share":40.0,"essay_share":20.0,"essay_max":40.0})");
        QCOMPARE(created.status, 200);
        const int exam = created.body.value(u"exam_id"_s).toInt();
        QCOMPARE(
            upload(network, port, u"/admin/cbt/exams/%1/questions/upload"_s.arg(exam), teacher, {}, "questions.docx")
                .status,
            200);
        QCOMPARE(upload(network, port, u"/admin/cbt/exams/%1/essay/upload"_s.arg(exam), teacher, {}, "civic_essay.pdf")
                     .status,
                 200);
        const QString view = u"/admin/cbt/exams/%1/essay/view"_s.arg(exam);
        QCOMPARE(call(network, port, "GET", view).status, 404);  // not before the exam is published
        QCOMPARE(call(network, port, "POST", u"/admin/cbt/exams/%1/publish"_s.arg(exam), teacher).status, 200);
        // value(0) gives an empty object when the exam is not listed, and the check below fails on
        // it without reading past the end.
        const QJsonObject staffSide =
            rowsWhere(call(network, port, "GET", u"/admin/cbt/exams"_s, teacher).data(), u"id"_s, exam).value(0);
        QVERIFY(staffSide.value(u"essay_enabled"_s).toBool());

        // Reads the exam from the student's list anew, because its mark for the paper changes
        // during the test.
        const auto studentsExam = [&] {
            return rowsWhere(
                       call(network, port, "GET", u"/admin/cbt/student/exams?student_id=%1"_s.arg(kStudent)).data(),
                       u"id"_s, exam)
                .value(0);
        };
        // Compared as a JSON value and not with toBool(): a missing field would read as false and
        // could not be told from one that says so.
        QCOMPARE(studentsExam().value(u"essay_visible"_s), QJsonValue(true));
        const Exchange paper = call(network, port, "GET", view);
        QCOMPARE(paper.status, 200);
        const QJsonObject shown = paper.body.value(u"data"_s).toObject();
        QCOMPARE(shown.value(u"original_filename"_s).toString(), u"civic_essay.pdf"_s);
        const QJsonArray pages = shown.value(u"page_urls"_s).toArray();
        QVERIFY(!pages.isEmpty());
        for (const QJsonValue& page : pages) {
            // Fetched without a session, like the view itself; both are meant for the student's
            // exam.
            const Fetched image = fetched(network, port, page.toString());
            QCOMPARE(image.status, 200);
            QCOMPARE(image.type, QByteArray("image/png"));
            // The first bytes of a PNG file. The hexadecimal escape ends before the "P", which is
            // not a hexadecimal digit.
            QVERIFY(image.bytes.startsWith("\x89PNG"));
        }

        QCOMPARE(call(network, port, "POST", u"/admin/cbt/exams/%1/essay-visibility"_s.arg(exam), teacher,
                      R"({"enabled":false})")
                     .status,
                 200);
        QCOMPARE(studentsExam().value(u"essay_visible"_s), QJsonValue(false));
        QCOMPARE(call(network, port, "GET", view).status, 404);
        // The pages must go with the view: an address that the student had kept no longer opens
        // either.
        QCOMPARE(fetched(network, port, pages.first().toString()).status, 404);
        QCOMPARE(call(network, port, "POST", u"/admin/cbt/exams/%1/essay-visibility"_s.arg(exam), teacher,
                      R"({"enabled":true})")
                     .status,
                 200);
        // Shown once more, the paper is back without another upload.
        QCOMPARE(studentsExam().value(u"essay_visible"_s), QJsonValue(true));
        QCOMPARE(call(network, port, "GET", view).status, 200);
        // The seeded paper is still there, with its two pages.
        QCOMPARE(call(network, port, "GET", u"/admin/cbt/exams/901/essay/view"_s)
                     .body.value(u"data"_s)[u"page_urls"_s]
                     .toArray()
                     .size(),
                 2);
    }

    // A newcomer's first save of the settings, only the address changed, passes the settings form's checks: the
    // school has a QR token, a folder kept before it had one gets it, and parents never receive it.
    void aFirstSettingsSaveOfTheAddressPasses() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        {
            DemoServer server(port, data.path());
            QVERIFY(server.waitUntilListening());
            const QByteArray head = signedIn(network, port, kHead);
            // Goes from Qt's JSON through text to the JSON type of the app's own rules, so the
            // checks run here are those of the settings form.
            const zorvi::Json stored = zorvi::Json::parse(
                json(call(network, port, "GET", u"/admin/settings/all"_s, head).body.value(u"settings"_s).toObject())
                    .toStdString());
            // Fills the form with the stored values and then changes one text, which is what a
            // person does who corrects the address.
            zorvi::SettingsFormValues form = zorvi::settingsFormFill(stored);
            form.texts[u"school_address"_s] = u"12 Palm Avenue, Ikeja"_s;
            const zorvi::Json changes = zorvi::settingsChanges(stored, form);
            // Just the changed field is sent. A field that came out of the form different from how
            // it went in would appear here as well.
            QCOMPARE(QByteArray::fromStdString(changes.dump()),
                     QByteArray(R"({"school_address":"12 Palm Avenue, Ikeja"})"));
            // The form's own check must have nothing to say; its message is shown if it does.
            const std::optional<zorvi::SettingsProblem> problem = zorvi::findSettingsProblem(changes, form);
            QVERIFY2(!problem, problem ? qPrintable(problem->message) : "");
            // What the form found in order, the demo has to accept too.
            QCOMPARE(call(network, port, "POST", u"/admin/settings/update"_s, head,
                          QByteArray::fromStdString(changes.dump()))
                         .status,
                     200);
            // The same settings as a parent gets them, through another route: the school's name is
            // there, the token is not.
            const QJsonObject parents =
                call(network, port, "GET", u"/results/admin/settings/all"_s, signedIn(network, port, kParent))
                    .body.value(u"settings"_s)
                    .toObject();
            QCOMPARE(parents.value(u"school_name"_s).toString(), u"Zorvi Academy"_s);
            QVERIFY(!parents.contains(u"school_token"_s));
        }
        // The staff school as a demo kept it before the school had a token.
        QFile kept(data.filePath(u"staff_school.json"_s));
        // Read after the scope above has closed. The demo has ended, so it cannot write the book
        // again over the change made here.
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QJsonObject book = QJsonDocument::fromJson(kept.readAll()).object();
        kept.close();
        QJsonObject settings = book.value(u"settings"_s).toObject();
        // The token must have been in the file; taking out what was not there would make the
        // second half pointless.
        QVERIFY(settings.contains(u"school_token"_s));
        settings.remove(u"school_token"_s);
        book[u"settings"_s] = settings;
        // Truncated, because the shorter book would otherwise leave the end of the old one behind
        // it.
        QVERIFY(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
        kept.write(QJsonDocument(book).toJson());
        kept.close();

        network.clearConnectionCache();
        DemoServer again(port, data.path());
        QVERIFY(again.waitUntilListening());
        const QJsonObject restored =
            call(network, port, "GET", u"/admin/settings/all"_s, signedIn(network, port, kHead))
                .body.value(u"settings"_s)
                .toObject();
        // The kept address is still there, so the demo added the token to the old book and did not
        // start a new one.
        QCOMPARE(restored.value(u"school_address"_s).toString(), u"12 Palm Avenue, Ikeja"_s);
        // validateSetting() returns a problem or nothing; nothing means that the token passes the
        // form's rule.
        QVERIFY(!zorvi::validateSetting(u"school_token"_s, restored.value(u"school_token"_s).toString()));
    }

    // "--help" prints the options and exits; anything else it does not know is refused with a message, and the
    // server does not start.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");  // on standard output when it exits 0, otherwise on standard error
        QTest::newRow("help") << QStringList{u"--help"_s} << 0 << u"--data DIR"_s;
        QTest::newRow("short help") << QStringList{u"-h"_s} << 0 << u"-h, --help"_s;
        QTest::newRow("help lists the day") << QStringList{u"-h"_s} << 0 << u"--today DAY"_s;
        // Looks like a date but is not in the calendar, so checking the pattern alone would let it
        // through.
        QTest::newRow("no day") << QStringList{u"--today"_s, u"2026-02-30"_s} << 2 << u"Not a day: 2026-02-30"_s;
        // A sound option before it does not keep the help from being printed.
        QTest::newRow("help after an option") << QStringList{u"--port"_s, u"9"_s, u"--help"_s} << 0 << u"--port N"_s;
        QTest::newRow("unknown") << QStringList{u"--verbose"_s} << 2 << u"Unknown option: --verbose"_s;
        QTest::newRow("no value") << QStringList{u"--data"_s} << 2 << u"The option --data needs a value."_s;
        // Begins with a number. The whole argument has to be one, so the 80 must not be taken on
        // its own.
        QTest::newRow("bad port") << QStringList{u"--port"_s, u"80x"_s} << 2 << u"Not a port number: 80x"_s;
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QProcess program;
        // Started without DemoServer, which would add a port, a folder and a day of its own to the
        // arguments.
        program.start(demoServerProgram(), arguments);
        QVERIFY(program.waitForFinished(30000));
        // Tells an exit from a crash, after which the exit code would mean nothing.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        // Help belongs on standard output and complaints on standard error; text on the wrong one
        // fails the row.
        QVERIFY2((exitCode == 0 ? out : err).contains(said), qPrintable(out + err));
        // The banner is printed once the port is bound, so its absence shows that no server was
        // started.
        QVERIFY2(!out.contains(u"Sign in with"_s), qPrintable(out));
    }

    // Today's seeded stock movements are stamped before the demo started, even when it starts early in the day, so a
    // change made in the demo is listed above them with a later time.
    void todaysSeededStockMovesComeBeforeTheStart() {
        // A zone where the time is now a little after six, earlier than the school day's usual hours.
        int ahead = (6 - QDateTime::currentDateTimeUtc().time().hour() + 24) % 24;
        // Brings the hours into the range -11 to 12. At 20 hours UTC the line above gives 10, a
        // zone ten hours ahead, where it is 6. At 15 hours it gives 15, which becomes -9: again 6
        // o'clock.
        ahead = ahead > 12 ? ahead - 24 : ahead;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The sign in a POSIX TZ value is reversed: "DMO-10" is ten hours ahead of UTC. Hence the
        // minus for a positive number.
        environment.insert(u"TZ"_s, u"DMO%1%2"_s.arg(ahead > 0 ? u"-"_s : u"+"_s).arg(qAbs(ahead)));
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path(), environment);
        QVERIFY(server.waitUntilListening());
        const QByteArray head = signedIn(network, port, kHead);
        int chalk = 0;
        for (const QJsonValue& item : call(network, port, "GET", u"/admin/inventory/all"_s, head).data()) {
            if (item[u"item_name"_s].toString() == u"Chalk (white)"_s) {
                chalk = item[u"id"_s].toInt();
            }
        }
        QVERIFY(chalk > 0);
        // A change made now, which has to stand above the seeded movements of the same day.
        QCOMPARE(call(network, port, "POST", u"/admin/inventory/add-stock"_s, head,
                      QByteArray(R"({"item_id":)" + QByteArray::number(chalk) +
                                 R"(,"quantity":10,"reason":"Delivery","performed_by":"Adaeze Okafor"})"))
                     .status,
                 200);
        const QJsonArray history =
            call(network, port, "GET", u"/admin/inventory/history/%1"_s.arg(chalk), head).data();  // newest first
        // There must be seeded movements below the new one, or the loop at the end would compare
        // nothing.
        QVERIFY(history.size() > 2);
        // The newest entry is the delivery just made.
        QCOMPARE(history[0][u"quantity_changed"_s].toInt(), 10);
        // A sum the count cannot hold is refused, and changes nothing.
        const Exchange tooMuch = call(network, port, "POST", u"/admin/inventory/add-stock"_s, head,
                                      R"({"item_id":)" + QByteArray::number(chalk) + R"(,"quantity":2147483647})");
        // 2147483647 is the largest signed 32-bit number. The stock is above 0 after the delivery,
        // so the sum would go past it.
        QCOMPARE(tooMuch.status, 400);
        // The refused delivery has left no entry behind.
        QCOMPARE(call(network, port, "GET", u"/admin/inventory/history/%1"_s.arg(chalk), head).data().size(),
                 history.size());
        const QString now = history[0][u"created_at"_s].toString();
        // The date takes ten characters and its separator one, so the time starts at 11. The hour
        // is 6 in the zone set above, which shows that the demo really ran in it and stamps stock
        // in local time.
        QVERIFY2(QTime::fromString(now.mid(11), u"HH:mm:ss"_s).hour() == 6, qPrintable(now));
        // The seed issued chalk today, before the start.
        QVERIFY2(history[1][u"created_at"_s].toString().startsWith(now.left(10)),
                 json(history[1].toObject()).constData());
        // Two things hold between neighbours: the older one is not later, and what it left in
        // stock is what the newer one started from. Stamps of one format sort as text in the order
        // of time.
        for (qsizetype i = 1; i < history.size(); ++i) {
            const QString newer = history[i - 1][u"created_at"_s].toString();
            const QString older = history[i][u"created_at"_s].toString();
            QVERIFY2(older <= newer, qPrintable(older + u" listed below "_s + newer));
            QVERIFY2(history[i - 1][u"previous_quantity"_s] == history[i][u"new_quantity"_s],
                     json(history[i].toObject()).constData());
        }
    }

    // A change the demo cannot write (a full disk, a folder it may not write in) is answered 503 (not served, so the
    // app does not add that it may have been made) with a message and taken back: neither the running demo nor a
    // restart shows it.
    void aChangeThatCannotBeWrittenIsNotKept_data() {
        QTest::addColumn<bool>("fullDisk");  // else the temporary file cannot be made at all
        QTest::newRow("a full disk") << true;
        QTest::newRow("a folder that cannot be written") << false;
    }
    void aChangeThatCannotBeWrittenIsNotKept() {
        QFETCH(bool, fullDisk);
        // Only the row with the full disk needs the device; the other one runs without it.
        if (fullDisk && !QFile::exists(u"/dev/full"_s)) {
            QSKIP("needs /dev/full to stand for a full disk");
        }
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        // Read from the demo each time, to compare the name before the change, after the refusal
        // and after the restart.
        const auto schoolName = [&](const QByteArray& token) {
            return call(network, port, "GET", u"/admin/settings/all"_s, token)
                .body[u"settings"_s][u"school_name"_s]
                .toString();
        };
        QString before;
        {
            DemoServer server(port, data.path());
            QVERIFY(server.waitUntilListening());
            const QByteArray head = signedIn(network, port, kHead);
            before = schoolName(head);
            QVERIFY(!before.isEmpty());
            // Root may write anywhere, so the book's temporary file is put out of reach instead.
            const QString part = data.filePath(u"staff_school.json.part"_s);
            // Two ways to fail: a link to the full device can be opened but not written, and a
            // directory with the name of the temporary file cannot even be opened for writing. The
            // sign-in comes before this, so the change alone is hit.
            QVERIFY(fullDisk ? QFile::link(u"/dev/full"_s, part) : QDir(data.path()).mkdir(part));
            const Exchange changed = call(network, port, "POST", u"/admin/settings/update"_s, head,
                                          json({{u"school_name"_s, u"Renamed School"_s}}));
            QCOMPARE(changed.status, 503);
            QVERIFY(!changed.body.value(u"message"_s).toString().isEmpty());
            // The running demo must have gone back to the old name. Keeping the new one in memory
            // would show something that a restart then loses.
            QCOMPARE(schoolName(head), before);
            // Nor may the file hold a trace of the change.
            QVERIFY(!fileBytes(data.filePath(u"staff_school.json"_s)).contains("Renamed School"));
        }
        DemoServer again(port, data.path());
        QVERIFY(again.waitUntilListening());
        // The restart reads the old book; the sign-in for it must work although the obstacle is
        // still in the folder.
        QCOMPARE(schoolName(signedIn(network, port, kHead)), before);
    }

    // Damage the demo never wrote is named and survived: a directory in a book's place is set aside, and a session
    // of a user beyond a 32-bit number is refused with its book rather than read as another user. A route that
    // meets a field it cannot take answers 503 with a message (what it changed is taken back), and the demo serves on.
    void damageOfAnyKindIsSurvived() {
        QTemporaryDir data;
        // A directory where a file is expected: it exists, but cannot be read as a book.
        QVERIFY(QDir(data.path()).mkdir(u"records.json"_s));
        const QByteArray forged = "forged-token";
        // 4294967297 is 2^32 + 1. Cut down to 32 bits it would be 1, the very user whose
        // notifications are written below, so the token would open another person's session.
        QVERIFY(writeBytes(data.filePath(u"sessions.json"_s),
                           R"({")" + forged + R"(": {"user_id": 4294967297, "shell": "staff"}})"));
        // Sound in shape, so the book is accepted. The fault is deeper: the name of the report
        // file is a number, which comes to light when the report is asked for.
        QVERIFY(writeBytes(data.filePath(u"notifications.json"_s),
                           R"([{"user_id": 1, "shell": "staff", "notifications": [)"
                           R"({"id": 5, "is_read": false, "payload": {"report_file": 7}}]}])"));
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const QString said = unreadBooks(server);
        // Both damaged books are named, each by its full path.
        QVERIFY2(said.contains(data.filePath(u"records.json"_s)) && said.contains(data.filePath(u"sessions.json"_s)),
                 qPrintable(said));
        // The session went with its book: the token opens nothing.
        QCOMPARE(call(network, port, "GET", u"/admin/settings/all"_s, forged).status, 401);
        const QByteArray head = signedIn(network, port, kHead);
        const Exchange report = call(network, port, "GET", u"/admin/push/notifications/5/report"_s, head);
        // A field of the wrong kind must end in an answer and not in a lost connection.
        QCOMPARE(report.status, 503);
        QVERIFY2(report.body.value(u"message"_s).toString().contains(u"could not"_s), json(report.body).constData());
        // The demo serves on after that failure, and the book that was a directory has been filled
        // from the seeds.
        const Exchange students = call(network, port, "GET", u"/admin/students/"_s, head);
        QCOMPARE(students.status, 200);
        QVERIFY(!students.body.value(u"students"_s).toArray().isEmpty());
    }

    // One exam book: every exam a student is offered is the staff side's exam of the same id, subject, class, term
    // and session; every exam the staff side has published for her class is offered; what she submits of each is
    // in the teacher's results of that exam.
    void aStudentsExamIsTheTeachersExam() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const QByteArray teacher = signedIn(network, port, kTeacher);
        // The staff's exams by number, so that each one offered to the student can be looked up in
        // them.
        QMap<int, QJsonObject> staffExams;
        for (const QJsonValue& exam : call(network, port, "GET", u"/admin/cbt/exams"_s, teacher).data()) {
            staffExams.insert(exam[u"id"_s].toInt(), exam.toObject());
        }
        const QJsonArray offered =
            call(network, port, "GET", u"/admin/cbt/student/exams?student_id=%1"_s.arg(kStudent)).data();
        QSet<int> offeredIds;
        for (const QJsonValue& exam : offered) {
            const int id = exam[u"id"_s].toInt();
            offeredIds.insert(id);
            // An exam that the teacher does not know would be a second book of exams.
            QVERIFY2(staffExams.contains(id), json(exam.toObject()).constData());
            // The four fields that say which exam it is. The number alone could match by chance.
            for (const QString& key : {u"subject"_s, u"class_name"_s, u"term"_s, u"session"_s}) {
                QCOMPARE(exam[key], staffExams[id].value(key));
            }
        }
        // The other direction: nothing published for her class may be held back from her.
        for (const QJsonObject& exam : staffExams) {
            if (exam[u"class_name"_s] == u"JS1"_s && exam[u"status"_s] == u"published"_s) {
                QVERIFY2(offeredIds.contains(exam[u"id"_s].toInt()), json(exam).constData());
            }
        }
        // At least two, so the loop below covers more than a single exam.
        QVERIFY(offeredIds.size() >= 2);
        for (const int id : offeredIds) {
            // The request id carries the exam's number, "one-901" for instance, so no start is
            // taken for a repeat of another.
            const Exchange started = call(
                network, port, "POST", u"/admin/cbt/attempts/start"_s, {},
                json({{u"student_id"_s, kStudent}, {u"exam_id"_s, id}, {u"client_request_id"_s, u"one-%1"_s.arg(id)}}));
            QCOMPARE(started.status, 200);
            const int attempt = started.body[u"attempt_id"_s].toInt();
            const QJsonArray questions = call(network, port, "GET", u"/admin/cbt/attempts/%1/questions"_s.arg(attempt))
                                             .body[u"questions"_s]
                                             .toArray();
            QVERIFY(!questions.isEmpty());
            // It does not matter whether "A" is right: what the student is told is compared with
            // what the teacher sees.
            QCOMPARE(call(network, port, "POST", u"/admin/cbt/attempts/%1/answer"_s.arg(attempt), {},
                          json({{u"question_id"_s, questions[0][u"id"_s]}, {u"chosen_option"_s, u"A"_s}}))
                         .status,
                     200);
            const Exchange submitted = call(network, port, "POST", u"/admin/cbt/attempts/%1/submit"_s.arg(attempt));
            QCOMPARE(submitted.status, 200);
            const QList<QJsonObject> mine =
                rowsWhere(call(network, port, "GET", u"/admin/cbt/exams/%1/attempts"_s.arg(id), teacher).data(),
                          u"id"_s, attempt);
            // Her attempt appears once in the results of this exam, under the number she was given
            // at the start.
            QCOMPARE(mine.size(), 1);
            QCOMPARE(mine[0][u"student_id"_s].toInt(), kStudent);
            QCOMPARE(mine[0][u"cbt_correct"_s], submitted.body[u"cbt_correct"_s]);
            // The total the teacher sees is the number of questions the student was really given.
            QCOMPARE(mine[0][u"cbt_total"_s].toInt(), questions.size());
        }
    }

    // A new data folder's school is in the term and session of the day it is made (a holiday belongs to the term
    // just ended), and what it was seeded with happened in that calendar, at or before the day.
    void theSchoolYearContainsTheDay_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("resumption");
        // The first day counts as term time already; the school resumes on that same day.
        QTest::newRow("first day of the first term")
            << u"2026-09-14"_s << u"First Term"_s << u"2026/2027"_s << u"2026-09-14"_s;
        QTest::newRow("first term") << u"2026-12-17"_s << u"First Term"_s << u"2026/2027"_s << u"2026-09-14"_s;
        QTest::newRow("Christmas holiday") << u"2027-01-04"_s << u"First Term"_s << u"2026/2027"_s << u"2026-09-14"_s;
        QTest::newRow("second term") << u"2027-02-16"_s << u"Second Term"_s << u"2026/2027"_s << u"2027-01-11"_s;
        // In the holidays the term, the session and the resumption date are still those of the
        // term that has ended.
        QTest::newRow("Easter holiday") << u"2027-04-20"_s << u"Second Term"_s << u"2026/2027"_s << u"2027-01-11"_s;
        QTest::newRow("a Saturday of the third term")
            << u"2027-05-15"_s << u"Third Term"_s << u"2026/2027"_s << u"2027-05-03"_s;
        QTest::newRow("long vacation") << u"2027-08-20"_s << u"Third Term"_s << u"2026/2027"_s << u"2027-05-03"_s;
    }

    void theSchoolYearContainsTheDay() {
        QFETCH(QString, day);
        QFETCH(QString, term);
        QFETCH(QString, session);
        QFETCH(QString, resumption);
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        // Taken before the demo starts and set one second back, so that entries older than this
        // are seeded ones and the sign-ins of this test are not. In UTC, like the stamps of the
        // activity log.
        const QString started = demoNow(day).toUTC().addSecs(-1).toString(Qt::ISODate);
        DemoServer server(port, data.path(), QProcessEnvironment::systemEnvironment(), day);
        QVERIFY(server.waitUntilListening());
        const QByteArray head = signedIn(network, port, kHead);
        const QByteArray owner = signedIn(network, port, kOwner);
        const QJsonObject settings =
            call(network, port, "GET", u"/admin/settings/all"_s, head).body[u"settings"_s].toObject();
        QCOMPARE(settings[u"current_term"_s].toString(), term);
        QCOMPARE(settings[u"current_session"_s].toString(), session);
        QCOMPARE(settings[u"resumption_date"_s].toString(), resumption);
        const QJsonObject dashboard = call(network, port, "GET", u"/admin/proprietor/dashboard"_s, owner).body;
        QCOMPARE(dashboard[u"term"_s].toString(), term);
        QCOMPARE(dashboard[u"session"_s].toString(), session);

        // Worked out again at each use, because time goes on while the test runs and its own
        // sign-ins are stamped too.
        const auto now = [&day] { return demoNow(day).toUTC().toString(Qt::ISODate); };
        // Gathers the offenders from the lists below, so that one failure shows them together.
        QStringList wrong;
        const auto atOrBefore = [&](const QString& where, const QString& stamp, const QString& latest) {
            // The stamp is cut to the length of the limit: against a day of ten characters only
            // its date counts, against a full time it counts to the second. An empty stamp is
            // wrong as well.
            if (stamp.isEmpty() || stamp.left(latest.size()) > latest) {
                wrong << where + u": "_s + stamp;
            }
        };
        // A school day of this term, up to the day.
        const auto inTerm = [&](const QString& where, const QString& date) {
            // Dates of the form yyyy-MM-dd sort as text in calendar order, so the limits are
            // compared as they are. Day 6 and day 7 of the week are Saturday and Sunday.
            const QDate parsed = QDate::fromString(date.left(10), Qt::ISODate);
            if (date.left(10) < resumption || date.left(10) > day || parsed.dayOfWeek() > 5) {
                wrong << where + u": "_s + date;
            }
        };
        const QJsonArray register_ =
            call(network, port, "GET", u"/attendance/all"_s, head).body[u"records"_s].toArray();
        // An empty register would pass the loop below without a check.
        QVERIFY(!register_.isEmpty());
        for (const QJsonValue& row : register_) {
            inTerm(u"attendance"_s, row[u"attendance_date"_s].toString());
        }
        for (const QJsonValue& fee : call(network, port, "GET", u"/admin/fee/"_s, head).data()) {
            // Payments of earlier terms lie outside this one by nature; for them it is enough that
            // the record was not written after the day.
            if (fee[u"term"_s] == term && fee[u"session"_s] == session) {
                inTerm(u"fee payment"_s, fee[u"payment_date"_s].toString());
            }
            atOrBefore(u"fee record"_s, fee[u"created_at"_s].toString(), day);
        }
        for (const QJsonValue& attempt : call(network, port, "GET", u"/admin/cbt/exams/901/attempts"_s, head).data()) {
            inTerm(u"exam attempt"_s, attempt[u"submitted_at"_s].toString());
        }
        for (const QJsonValue& plan :
             call(network, port, "GET", u"/admin/lesson-plans/teacher/2"_s, head).body[u"plans"_s].toArray()) {
            // Plans of other terms are left out for the same reason.
            if (plan[u"term"_s] == term) {
                inTerm(u"lesson plan"_s, plan[u"start_date"_s].toString());
            }
        }
        // Three kinds of account, because the notifications are kept for each user.
        for (const QByteArray& token : {head, owner, signedIn(network, port, kParent)}) {
            for (const QJsonValue& notice : call(network, port, "GET", u"/admin/push/notifications"_s, token).data()) {
                atOrBefore(u"notification"_s, notice[u"created_at"_s].toString(), now());
            }
        }
        for (const QJsonValue& entry : call(network, port, "GET", u"/admin/activity-log?limit=200"_s, head).data()) {
            atOrBefore(u"activity"_s, entry[u"occurred_at"_s].toString(), now());
            // The seeded entries (those before this test's sign-ins) are of school days.
            const QString stamp = entry[u"occurred_at"_s].toString();
            if (stamp < started && QDate::fromString(stamp.left(10), Qt::ISODate).dayOfWeek() > 5) {
                wrong << u"activity on a weekend: "_s + entry[u"occurred_at"_s].toString();
            }
        }
        for (const QJsonValue& move : call(network, port, "GET", u"/admin/inventory/history/1"_s, head).data()) {
            // Compared with local time and not UTC, since stock movements are stamped in it.
            atOrBefore(u"stock movement"_s, move[u"created_at"_s].toString(), demoNow(day).toString(Qt::ISODate));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // A kept folder keeps its calendar: a restart on a day of another term shows the same school year.
    void aKeptFolderKeepsItsCalendar() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        QJsonObject first;
        {
            // The folder is made on a day near the end of the first term.
            DemoServer server(port, data.path(), QProcessEnvironment::systemEnvironment(), u"2026-12-17"_s);
            QVERIFY(server.waitUntilListening());
            // The complete settings are kept, to be compared as a whole later.
            first = call(network, port, "GET", u"/admin/settings/all"_s, signedIn(network, port, kHead))
                        .body[u"settings"_s]
                        .toObject();
        }
        QCOMPARE(first[u"current_term"_s].toString(), u"First Term"_s);
        // The staff school's book aside, the calendar alone still says which year the other books were seeded in.
        QVERIFY(QFile::remove(data.filePath(u"staff_school.json"_s)));
        // The same folder on a day that would make a new one start in the second term, as the row
        // for that day in the test above shows.
        DemoServer server(port, data.path(), QProcessEnvironment::systemEnvironment(), u"2027-02-16"_s);
        QVERIFY(server.waitUntilListening());
        const QByteArray head = signedIn(network, port, kHead);
        // The seeded settings come out the same as at first, though their book was removed: the
        // year was taken from the folder and not from the day.
        QCOMPARE(call(network, port, "GET", u"/admin/settings/all"_s, head).body[u"settings"_s].toObject(), first);
    }

    // The proprietor's attention list and week, and the notices, say what the attendance and fee books hold.
    void figuresFollowTheKeptBooks() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const QByteArray head = signedIn(network, port, kHead);
        const QByteArray owner = signedIn(network, port, kOwner);
        const QDate today = QDate::fromString(kSchoolDay, Qt::ISODate);
        // dayOfWeek() is 1 for Monday, so a Tuesday goes back 1 - 2 = -1 day and a Monday stays
        // where it is.
        const QString monday = today.addDays(1 - today.dayOfWeek()).toString(Qt::ISODate);
        // Works out from the attendance routes which classes have students but no mark today. This
        // is what the dashboard's line has to say.
        const auto unmarkedToday = [&] {
            QStringList unmarked;
            for (const QJsonValue& name :
                 call(network, port, "GET", u"/attendance/classes"_s, head).body[u"classes"_s].toArray()) {
                // A class without students has nobody to mark and must not be called for.
                const bool hasStudents =
                    !call(network, port, "GET", u"/attendance/students?class_name=%1"_s.arg(name.toString()), head)
                         .body[u"students"_s]
                         .toArray()
                         .isEmpty();
                const bool marked =
                    !call(network, port, "GET",
                          u"/attendance/all?class_name=%1&date=%2"_s.arg(name.toString(), kSchoolDay), head)
                         .body[u"records"_s]
                         .toArray()
                         .isEmpty();
                if (hasStudents && !marked) {
                    unmarked << name.toString();
                }
            }
            return unmarked;
        };
        // The text of the item about unmarked classes, or nothing when the dashboard has no such
        // item.
        const auto attentionDetail = [&] {
            for (const QJsonValue& item :
                 call(network, port, "GET", u"/admin/proprietor/dashboard"_s, owner).body[u"attention"_s].toArray()) {
                if (item[u"kind"_s] == u"attendance_unmarked"_s) {
                    return item[u"detail"_s].toString();
                }
            }
            return QString();
        };
        QStringList unmarked = unmarkedToday();
        QVERIFY(unmarked.contains(u"JS1"_s));
        // The names have to come in the order of the class list, joined with a comma and a space,
        // for the texts to be equal.
        QCOMPARE(attentionDetail(), unmarked.join(u", "_s));
        // Once JS1 is marked it is off the list.
        const QJsonArray js1 =
            call(network, port, "GET", u"/attendance/students?class_name=JS1"_s, head).body[u"students"_s].toArray();
        // Marks the whole class present, the one class that the first list was shown to contain.
        QJsonArray marks;
        for (const QJsonValue& s : js1) {
            marks.append(QJsonObject{{u"student_id"_s, s[u"id"_s]}, {u"status"_s, u"Present"_s}});
        }
        QCOMPARE(call(network, port, "POST", u"/attendance/mark"_s, head,
                      json({{u"date"_s, kSchoolDay}, {u"records"_s, marks}}))
                     .status,
                 200);
        unmarked = unmarkedToday();
        QVERIFY(!unmarked.contains(u"JS1"_s));
        // Both sides are worked out afresh, so the dashboard must have followed the marks and not
        // repeated its first answer.
        QCOMPARE(attentionDetail(), unmarked.join(u", "_s));

        // The week so far: each class's kept marks from Monday to today, no more than its roll on each day.
        const QJsonObject week = call(network, port, "GET", u"/admin/proprietor/attendance-summary"_s, owner).body;
        // The week starts on the Monday worked out above, also when the day is in the middle of
        // it.
        QCOMPARE(week[u"week_start"_s].toString(), monday);
        const QJsonArray all = call(network, port, "GET", u"/attendance/all"_s, head).body[u"records"_s].toArray();
        for (const QJsonValue& row : week[u"by_class"_s].toArray()) {
            const QString name = row[u"class_name"_s].toString();
            // Counts the marks of this class by status, from the attendance records themselves.
            QMap<QString, int> counted;
            for (const QJsonValue& mark : all) {
                const QString date = mark[u"attendance_date"_s].toString();
                if (mark[u"class_name"_s] == name && date >= monday && date <= kSchoolDay) {
                    ++counted[mark[u"status"_s].toString()];
                }
            }
            const int roll = call(network, port, "GET", u"/attendance/students?class_name=%1"_s.arg(name), head)
                                 .body[u"students"_s]
                                 .toArray()
                                 .size();
            QCOMPARE(row[u"present"_s].toInt(), counted.value(u"Present"_s));
            QCOMPARE(row[u"late"_s].toInt(), counted.value(u"Late"_s));
            QCOMPARE(row[u"absent"_s].toInt(), counted.value(u"Absent"_s));
            // A student has at most one mark a day. On a Tuesday, day 2, a class of 10 can
            // therefore have at most 20.
            QVERIFY(row[u"present"_s].toInt() + row[u"late"_s].toInt() + row[u"absent"_s].toInt() <=
                    roll * today.dayOfWeek());
            // Only the statuses the workspaces draw.
            QCOMPARE(counted.value(u"Present"_s) + counted.value(u"Late"_s) + counted.value(u"Absent"_s),
                     std::accumulate(counted.begin(), counted.end(), 0));
        }

        // An absence notice names exactly the children marked absent today.
        const QByteArray parent = signedIn(network, port, kParent);
        // Builds the notices that ought to exist, one for each child marked absent today, in the
        // order in which the children are listed here.
        QStringList absent;
        for (const auto& [id, name] : {std::pair{12, u"Chidi Eze"_s}, std::pair{15, u"Amaka Eze"_s}}) {
            for (const QJsonValue& row :
                 call(network, port, "GET", u"/attendance/student/%1"_s.arg(id), parent).body[u"records"_s].toArray()) {
                QVERIFY2(QStringList({u"Present"_s, u"Late"_s, u"Absent"_s}).contains(row[u"status"_s].toString()),
                         json(row.toObject()).constData());
                if (row[u"attendance_date"_s] == kSchoolDay && row[u"status"_s] == u"Absent"_s) {
                    absent << name + u" was marked absent today."_s;
                }
            }
        }
        // The notices that do exist, picked out by their wording.
        QStringList noticed;
        for (const QJsonValue& notice : call(network, port, "GET", u"/admin/push/notifications"_s, parent).data()) {
            if (notice[u"body"_s].toString().contains(u"absent today"_s)) {
                noticed << notice[u"body"_s].toString();
            }
        }
        // Compared in full: a notice for a child who was present is as wrong as a missing one.
        // When nobody was absent both lists are empty.
        QCOMPARE(noticed, absent);
        // The fees notice's share is the dashboard's.
        const double collected = call(network, port, "GET", u"/admin/proprietor/dashboard"_s, owner)
                                     .body[u"fees"_s][u"collected_percent"_s]
                                     .toDouble();
        const QJsonArray ownerNotices = call(network, port, "GET", u"/admin/push/notifications"_s, owner).data();
        const QList<QJsonObject> fees = rowsWhere(ownerNotices, u"title"_s, u"Term fees summary"_s);
        QCOMPARE(fees.size(), 1);
        // The notice gives the share as a whole number: 61.6 on the dashboard must read "62% "
        // here. The text around it is free.
        QVERIFY2(fees[0][u"body"_s].toString().startsWith(QString::number(qRound(collected)) + u"% "_s),
                 qPrintable(fees[0][u"body"_s].toString() + u" / "_s + QString::number(collected)));
    }

    // Seeded scores set students apart: within each class every average differs, so ranks run 1 to n; and report
    // cards are listed for each class that has them.
    void seededScoresRankStudentsApart() {
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const QByteArray head = signedIn(network, port, kHead);
        for (const QString& name : {u"Primary 5"_s, u"JS1"_s, u"JS2"_s}) {
            // arg() replaces the lowest place marker, here %1. The %20 in the query would be
            // marker 20 and so stays as it is, because there is just this one call.
            const QJsonObject performance =
                call(network, port, "GET",
                     u"/results/class/%1/performance?term=Second%20Term&session=2025/2026"_s.arg(name), head)
                    .body[u"data"_s]
                    .toObject();
            const QJsonArray ranking = performance[u"ranking"_s].toArray();
            // With one or two students a ranking without ties would be no achievement.
            QVERIFY2(ranking.size() > 3, qPrintable(name));
            QSet<double> averages;
            for (qsizetype i = 0; i < ranking.size(); ++i) {
                // The list is in the order of rank and has no gaps or shared places.
                QCOMPARE(ranking[i][u"rank"_s].toInt(), int(i) + 1);
                averages.insert(ranking[i][u"average_score"_s].toDouble());
            }
            // A set keeps equal numbers once, so it is as large as the ranking only if no two
            // averages are the same.
            QCOMPARE(averages.size(), ranking.size());
            QVERIFY(performance[u"highest_average"_s].toDouble() > performance[u"lowest_average"_s].toDouble());
        }
        // The classes that have cards waiting, collected from the head's list.
        QSet<QString> withCards;
        for (const QJsonValue& card : call(network, port, "GET", u"/results/report-card/pending"_s, head).data()) {
            withCards.insert(card[u"class_name"_s].toString());
        }
        QSet<QString> listed;
        for (const QJsonValue& row :
             call(network, port, "GET", u"/admin/proprietor/results-summary"_s, signedIn(network, port, kOwner))
                 .body[u"report_status"_s]
                 .toArray()) {
            listed.insert(row[u"class_name"_s].toString());
        }
        QVERIFY(!withCards.isEmpty());
        // Equal as sets: a class without cards must not be listed, and one with cards must not be
        // missing.
        QCOMPARE(listed, withCards);
    }

    // A client that sends its body slowly holds up no other request: a read and a write of another client are
    // answered while that body is still coming in, and the slow request is answered once it has come.
    void aSlowBodyHoldsUpNoOtherRequest_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // A read and a write are tried apart, since a server may let the one through and make the
        // other wait.
        QTest::newRow("a read") << QByteArray("GET") << u"/results/report-card/pending"_s << QByteArray();
        QTest::newRow("a write") << QByteArray("POST") << u"/app-login"_s << kTeacher;
    }
    void aSlowBodyHoldsUpNoOtherRequest() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        // Signed in before the slow client connects, so the other request needs no further call.
        const QByteArray head = signedIn(network, port, kHead);

        // A bare socket, because QNetworkAccessManager would send the body in one go.
        QTcpSocket slow;
        slow.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(slow.waitForConnected(10000));
        // The header promises the full length, so the server has to wait for the rest of the body.
        slow.write("POST /app-login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(kParent.size()) + "\r\n\r\n");
        // A byte at a time, well within the server's read time-out, for at most six seconds.
        constexpr qsizetype kMostTrickled = 20;
        // Some of the body must be left when the trickle ends; otherwise the slow request would be
        // complete and nobody would have had to wait.
        QVERIFY(kParent.size() > kMostTrickled);
        std::unique_ptr<QNetworkReply> other;
        qsizetype trickled = 0;
        // 20 bytes with 300 ms after each make six seconds at most. The loop ends sooner when the
        // other request has been answered.
        while (trickled < kMostTrickled && !(other && other->isFinished())) {
            slow.write(kParent.mid(trickled++, 1));
            slow.flush();
            // Sent after the second byte, when the server has had time to begin reading the slow
            // body.
            if (trickled == 2) {
                other = sent(network, port, method, path, head, body);
            }
            // Runs the event loop while it waits. A plain sleep would keep the other request from
            // being sent and its reply from being noticed.
            QTest::qWait(300);
        }
        QVERIFY2(other && other->isFinished(), "the other request waited for the slow client's body");
        QCOMPARE(other->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // The slow request has not been answered yet, so the other one did overtake it.
        QCOMPARE(slow.bytesAvailable(), 0);

        // The rest of the body, from the first byte not yet sent.
        slow.write(kParent.mid(trickled));
        slow.flush();
        QByteArray answer;
        QDeadlineTimer deadline(10000);
        // The answer may come in pieces. The loop ends with the token, with the ten seconds or
        // when the server closes the connection.
        while (!answer.contains("\"token\"") && slow.waitForReadyRead(int(deadline.remainingTime()))) {
            answer += slow.readAll();
        }
        // The body that came in bits was put together correctly: it led to a normal sign-in.
        QVERIFY2(answer.startsWith("HTTP/1.1 200") && answer.contains("\"token\""), answer.constData());
    }

    // Only the head of the school (or an administrator) lists the report cards that wait for approval; anyone else
    // is refused in words the Review tab recognises as access denied, so it explains who approves.
    void onlyTheHeadReviewsReportCards_data() {
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<bool>("mayReview");
        QTest::newRow("a teacher") << kTeacher << false;
        QTest::newRow("the bursar") << kBursar << false;
        QTest::newRow("the head") << kHead << true;
    }
    void onlyTheHeadReviewsReportCards() {
        QFETCH(QByteArray, account);
        QFETCH(bool, mayReview);
        QTemporaryDir data;
        const quint16 port = freePort();
        QNetworkAccessManager network;
        DemoServer server(port, data.path());
        QVERIFY(server.waitUntilListening());
        const Exchange pending =
            call(network, port, "GET", u"/results/report-card/pending"_s, signedIn(network, port, account));
        const QString message = pending.body.value(u"message"_s).toString();
        // Refused with 403, since these accounts have a session but not the right to review.
        QCOMPARE(pending.status, mayReview ? 200 : 403);
        // Uses the app's own test for such messages. It has to say yes to the refusal and no to
        // the head's answer, so a change of wording on either side is caught here.
        QVERIFY2(zorvi::looksLikeAccessDenied(message) == !mayReview, qPrintable(message));
        // The head's list must hold something, otherwise it would look the same as a refusal.
        QCOMPARE(pending.data().isEmpty(), !mayReview);
    }
};

// A QCoreApplication is enough: the processes, sockets and network replies need its event loop but
// no display.
QTEST_GUILESS_MAIN(TstDemoServer)
#include "tst_demo_server.moc"
