// The pure reply rules: byte replies, how failed exchanges map to errors, what counts as JSON, retries, and the
// lists read straight from their bytes.

#include <QtTest>
#include <optional>
#include <stdexcept>

#include "core/api/list_reply_reader.h"
#include "core/api/reply_classifier.h"
#include "core/format/json_fields.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using reply::Failure;

namespace {

// The elements a list reply gives once parsed whole: the objects of "data" when "success" is true.
std::optional<Json> listElementsOfTree(const QByteArray& bytes) {
    // The pointers taken below point into this tree, so it has to stay alive until the loop is
    // done.
    const std::optional<Json> tree = reply::parseJson(bytes);
    // Stays null when the bytes did not parse, so the next test covers both that case and a
    // missing field.
    const Json* success = tree ? presentField(*tree, "success") : nullptr;
    // The comparison is strict about type: the text "true" and the number 1 both give no result,
    // just as false does.
    if (!success || *success != Json(true)) {
        return std::nullopt;
    }
    Json elements = Json::array();
    // A "data" that is missing or not an array counts as an empty list, so the result is an empty
    // array and not nullopt.
    const Json* list = presentField(*tree, "data");
    // The conditional yields a temporary copy of the list, which the range-for keeps alive for the
    // whole loop.
    for (const Json& element : list && list->is_array() ? *list : Json::array()) {
        // Anything that is not an object is dropped silently: [1,"x",{"id":3}] gives [{"id":3}].
        if (element.is_object()) {
            elements.push_back(element);
        }
    }
    return elements;
}

}  // namespace

// Lets Failure be used as a test column type. The macro has to stand outside any namespace, hence
// the full name.
Q_DECLARE_METATYPE(zorvi::reply::Failure)

class TstReplyClassifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The message column is left empty in the success rows, because binaryReplies() returns before
    // it would compare it.
    void binaryReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");

        // The length is given because the data holds a zero byte: eight characters of text and
        // three raw bytes make 11. Without it the array would stop at the zero.
        const QByteArray pdf("%PDF-1.4\x00\xff\xfe", 11);
        QTest::newRow("200 keeps the bytes") << 200 << pdf << true << QString();
        QTest::newRow("204 without bytes") << 204 << QByteArray() << true << QString();
        // For byte replies the status alone decides; a body that says success is false is still
        // handed over as data.
        QTest::newRow("2xx JSON is not judged") << 201 << QByteArray(R"({"success":false})") << true << QString();
        QTest::newRow("403 detail text") << 403 << QByteArray(R"({"detail":"Not your file"})") << false
                                         << u"Not your file"_s;
        // A body that does not parse as JSON adds nothing, so the default text with the status
        // number is used.
        QTest::newRow("404 HTML keeps the default")
            << 404 << QByteArray("<html>Not found</html>") << false << u"Request rejected (status 404)."_s;
        QTest::newRow("detail wins over message")
            << 400 << QByteArray(R"({"message":"m","detail":"d"})") << false << u"d"_s;
        QTest::newRow("message when no detail") << 500 << QByteArray(R"({"message":"m"})") << false << u"m"_s;
        QTest::newRow("null detail is not present")
            << 500 << QByteArray(R"({"detail":null,"message":"m"})") << false << u"m"_s;
        // A detail that is not text is written out as JSON, so the number 5 reads "5" and an
        // object reads as its JSON text.
        QTest::newRow("number detail as text") << 422 << QByteArray(R"({"detail":5})") << false << u"5"_s;
        QTest::newRow("object detail as JSON text")
            << 422 << QByteArray(R"({"detail":{"a":[1]}})") << false << uR"({"a":[1]})"_s;
        // This body is valid JSON, but an array has no detail or message field to take.
        QTest::newRow("array body keeps the default")
            << 400 << QByteArray(R"(["x"])") << false << u"Request rejected (status 400)."_s;
        // The byte C3 opens a two-byte sequence and 28 cannot continue it, so the body is not
        // valid UTF-8 and its detail is not used.
        QTest::newRow("ill-formed UTF-8 keeps the default")
            << 400 << QByteArray("{\"detail\":\"\xc3\x28\"}") << false << u"Request rejected (status 400)."_s;
        // Status 0 lies outside 2xx, so it is a rejection like the others, and the 0 appears in
        // the message.
        QTest::newRow("no status") << 0 << QByteArray() << false << u"Request rejected (status 0)."_s;
    }

    void binaryReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);

        const ApiResult<QByteArray> result = reply::classifyBinaryReply(status, body);
        QCOMPARE(result.isSuccess(), success);
        // The result holds either data or an error, so each is read just on its own branch.
        if (success) {
            QCOMPARE(result.data(), body);
            return;
        }
        const ServerRejection* rejection = result.error().asServerRejection();
        // The pointer is null for another kind of error; QVERIFY leaves the test before it is used
        // below.
        QVERIFY(rejection);
        QCOMPARE(rejection->message, message);
        // The status is kept even when it is 0: the field then holds 0 and is not empty.
        QCOMPARE(rejection->statusCode, std::optional<int>(status));
        // A rejected byte reply carries no body, unlike the BadResponse error checked in
        // failureMapping().
        QVERIFY(!rejection->body.has_value());
    }

    // The kind column selects the branch taken in failureMapping(). The notSent value counts in
    // the transport rows alone; in the rejection and client rows it is a filler.
    void failureMapping_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("notSent");
        QTest::addColumn<QString>("message");

        // Three failures expect notSent to be true: connect time-out, bad certificate and
        // connection error. In each the exchange failed before the request went out. After a send
        // or receive time-out the server may already have the request, so the flag must be false
        // there.
        QTest::newRow("connect time-out") << Failure::ConnectTimeout << u"transport"_s << true
                                          << u"Connection timed out before reaching the server."_s;
        QTest::newRow("send time-out") << Failure::SendTimeout << u"transport"_s << false
                                       << u"The connection timed out while sending the request."_s;
        QTest::newRow("receive time-out")
            << Failure::ReceiveTimeout << u"transport"_s << false << u"The server took too long to respond."_s;
        QTest::newRow("bad certificate") << Failure::BadCertificate << u"transport"_s << true
                                         << u"Secure connection could not be verified."_s;
        // The 418 is the status that failureMapping() passes in with every row.
        QTest::newRow("bad response") << Failure::BadResponse << u"rejection"_s << false << u"Server returned 418."_s;
        QTest::newRow("cancelled") << Failure::Cancelled << u"client"_s << false << u"Request was cancelled."_s;
        QTest::newRow("connection error")
            << Failure::ConnectionError << u"transport"_s << true << u"Cannot reach the server."_s;
        // This is the one row whose message is the text passed in by the caller.
        QTest::newRow("unknown with text") << Failure::Unknown << u"transport"_s << false << u"Link broke."_s;
        QTest::newRow("decode time-out") << Failure::DecodeTimeout << u"transport"_s << false
                                         << u"The reply took too long to read."_s;
    }

    void failureMapping() {
        QFETCH(Failure, failure);
        QFETCH(QString, kind);
        QFETCH(bool, notSent);
        QFETCH(QString, message);

        // Every row gets the same status, body and text, so the test also shows which failures
        // ignore them: a time-out must keep its own message although "Link broke." is offered.
        const ApiError error = reply::failureError(failure, 418, Json{{"x", 1}}, u"Link broke."_s);
        QCOMPARE(error.message(), message);
        if (kind == u"transport"_s) {
            QVERIFY(error.asTransportError());
            QCOMPARE(error.asTransportError()->notSent, notSent);
        } else if (kind == u"rejection"_s) {
            QVERIFY(error.asServerRejection());
            QCOMPARE(error.statusCode(), std::optional<int>(418));
            // The rejection keeps the parsed body it was given, so callers can still read its
            // fields.
            QCOMPARE(error.asServerRejection()->body, std::optional<Json>(Json{{"x", 1}}));
        } else {
            QVERIFY(error.asClientError());
        }
    }

    // Covers the defaults when just the failure is passed. A missing status turns into 0 both in
    // the message and in the status code, so the code is never empty for BadResponse.
    void unknownFailureWithoutTextAndBadResponseWithoutStatus() {
        QCOMPARE(reply::failureError(Failure::Unknown).message(), u"Network error."_s);
        const ApiError error = reply::failureError(Failure::BadResponse);
        QCOMPARE(error.message(), u"Server returned 0."_s);
        QCOMPARE(error.statusCode(), std::optional<int>(0));
    }

    void retryable_data() {
        QTest::addColumn<int>("kind");    // 0 rejection, 1 transport, 2 client
        QTest::addColumn<int>("status");  // -1: none
        QTest::addColumn<bool>("retryable");

        // Among the 4xx rows 401 alone may be retried.
        QTest::newRow("401") << 0 << 401 << true;
        QTest::newRow("500") << 0 << 500 << true;
        QTest::newRow("503") << 0 << 503 << true;
        QTest::newRow("404") << 0 << 404 << false;
        // Together with the 500 row this pins the boundary: 499 is not retried and 500 is.
        QTest::newRow("499") << 0 << 499 << false;
        QTest::newRow("rejection without status") << 0 << -1 << false;
        // Even a request that may have reached the server counts as retryable here, because
        // notSent is set to false for this kind. Whoever retries has to allow for the request
        // being carried out twice.
        QTest::newRow("transport, sent") << 1 << -1 << true;
        QTest::newRow("client") << 2 << -1 << false;
    }

    void retryable() {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(bool, retryable);

        // Turns the table's -1 into an empty status, since a column of type int cannot hold
        // "none".
        const std::optional<int> code = status < 0 ? std::nullopt : std::optional<int>(status);
        // Each branch is wrapped in ApiError because the conditional operator needs one common
        // type, and the three error structs differ.
        const ApiError error = kind == 0   ? ApiError(ServerRejection{u"x"_s, code, std::nullopt})
                               : kind == 1 ? ApiError(TransportError{u"x"_s, false})
                                           : ApiError(ClientError{u"x"_s});
        QCOMPARE(isRetryable(error), retryable);
    }

    void jsonContentTypes_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("json");

        QTest::newRow("plain") << QByteArray("application/json") << true;
        // Parameters after the semicolon do not affect the answer.
        QTest::newRow("charset") << QByteArray("application/json; charset=utf-8") << true;
        QTest::newRow("upper case") << QByteArray("Application/JSON") << true;
        // The +json suffix counts as JSON whatever stands before it in this type.
        QTest::newRow("problem") << QByteArray("application/problem+json") << true;
        QTest::newRow("text/json") << QByteArray("text/json") << true;
        QTest::newRow("html") << QByteArray("text/html") << false;
        QTest::newRow("text") << QByteArray("text/plain") << false;
        // A plain search for "application/json" at the start would accept this type, so the whole
        // subtype has to match.
        QTest::newRow("jsonp is not json") << QByteArray("application/jsonp") << false;
        QTest::newRow("missing") << QByteArray() << false;
    }

    void jsonContentTypes() {
        QFETCH(QByteArray, contentType);
        QFETCH(bool, json);
        QCOMPARE(reply::isJsonContentType(contentType), json);
    }

    void contentTypeOfHeaders_data() {
        QTest::addColumn<reply::RawHeaders>("headers");
        QTest::addColumn<QByteArray>("contentType");

        // Header names are matched without regard to case: the lower-case name is found, and the
        // other header is passed over.
        QTest::newRow("one") << reply::RawHeaders{{"Content-Length", "2"}, {"content-type", "application/json"}}
                             << QByteArray("application/json");
        // As Qt reports a request it replayed after a redirect: both replies' values, joined.
        QTest::newRow("joined after a redirect")
            << reply::RawHeaders{{"Content-Type", "text/html, application/json; charset=utf-8"}}
            << QByteArray("application/json; charset=utf-8");
        // Without the header the result is empty, which isJsonContentType() answers with false.
        QTest::newRow("none") << reply::RawHeaders{{"Content-Length", "2"}} << QByteArray();
    }

    void contentTypeOfHeaders() {
        QFETCH(reply::RawHeaders, headers);
        QFETCH(QByteArray, contentType);
        QCOMPARE(reply::contentTypeOf(headers), contentType);
    }

    // Replies that would make the JSON library recurse without bound are kept as text.
    void deepNestingIsNotDecoded() {
        // Well-formed JSON, 100000 levels deep, so nothing but the depth can be the reason to
        // refuse it.
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        QVERIFY(!reply::parseJson(deep).has_value());
        // Status 200 and a JSON content type do not help: a body that cannot be decoded makes the
        // result an error.
        const ApiResult<Json> result = reply::classifyJsonReply(200, {{"Content-Type", "application/json"}}, deep);
        QVERIFY(result.hasError());
        // The undecoded reply is kept in the error as one JSON string, not as a tree.
        QVERIFY(result.error().asServerRejection()->body->is_string());

        // The limit is inclusive: exactly kMaxJsonDepth levels still parse.
        const QByteArray fine = QByteArray(reply::kMaxJsonDepth, '[') + QByteArray(reply::kMaxJsonDepth, ']');
        QVERIFY(reply::parseJson(fine).has_value());
        // Brackets inside strings do not count.
        QVERIFY(reply::parseJson("{\"a\":\"" + QByteArray(1000, '[') + "\"}").has_value());
    }

    // A list read from the bytes gives what the whole tree gives, or leaves the reply to it.
    void listElementsFromBytes_data() {
        // When read is false the elements column is not compared. These rows are used again by
        // listElementsInPieces_data().
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("read");
        QTest::addColumn<Json>("elements");

        // The values are picked to show lost precision: 5.0 must not turn into 5, and
        // 18446744073709551615 is the largest unsigned 64-bit number, which neither a signed
        // integer nor a double can hold.
        QTest::newRow("entries") << QByteArray(R"({"success":true,"data":[{"id":1,"date":"2026-01-02","amount":5.0,
            "description":null},{"id":2,"amount":7,"big":18446744073709551615,"text":"a\u00e9\\"}]})")
                                 << true
                                 << Json::parse(R"([{"id":1,"date":"2026-01-02","amount":5.0,"description":null},
            {"id":2,"amount":7,"big":18446744073709551615,"text":"a\u00e9\\"}])");
        // The "data" inside meta must not be taken for the list; just the key at the top level
        // counts. With success at the end, the reader cannot know while it passes the list whether
        // the reply will be accepted.
        QTest::newRow("other keys skipped, success after the list")
            << QByteArray(R"({"meta":{"data":[{"id":0}],"x":[1,{"b":2}]},"data":[{"id":1}],"total":3,"success":true})")
            << true << Json::parse(R"([{"id":1}])");
        // The object with id 9 sits in an inner array, so it is not an element of the list and is
        // skipped with that array.
        QTest::newRow("elements that are not objects skipped")
            << QByteArray(R"({"success":true,"data":[1,"x",null,[{"id":9}],{"id":3},true]})") << true
            << Json::parse(R"([{"id":3}])");
        QTest::newRow("values nested in an element kept")
            << QByteArray(R"({"success":true,"data":[{"id":1,"tags":["a",{"b":null},[]],"who":{"n":{"m":[2.5]}}}]})")
            << true << Json::parse(R"([{"id":1,"tags":["a",{"b":null},[]],"who":{"n":{"m":[2.5]}}}])");
        // The id is first 1, then an object, then 5, and the element ends up with 5. The object in
        // between must leave nothing behind.
        QTest::newRow("a repeated key keeps its place and its last value")
            << QByteArray(R"({"success":true,"data":[{"id":1,"amount":2,"id":{"a":1},"id":5},{"amount":1}]})") << true
            << Json::parse(R"([{"id":5,"amount":2},{"amount":1}])");
        // Success is false while the list goes by and true at the end. The row "success replaced"
        // is the reverse: true first, then 1, and the reply is declined.
        QTest::newRow("the last success counts") << QByteArray(R"({"success":false,"data":[{"id":1}],"success":true})")
                                                 << true << Json::parse(R"([{"id":1}])");
        QTest::newRow("escaped key names") << QByteArray(R"({"succ\u0065ss":true,"d\u0061ta":[{"\u0069d":1}]})") << true
                                           << Json::parse(R"([{"id":1}])");
        // A reply without a list is still read; it simply gives no elements. That differs from a
        // declined reply, which returns false.
        QTest::newRow("no list") << QByteArray(R"({"success":true})") << true << Json::array();
        QTest::newRow("list null") << QByteArray(R"({"success":true,"data":null})") << true << Json::array();
        QTest::newRow("list an object") << QByteArray(R"({"success":true,"data":{"id":1}})") << true << Json::array();
        QTest::newRow("empty list") << QByteArray(" {\"success\" : true , \"data\" : [ ] }\n") << true << Json::array();
        const int inside = reply::kMaxJsonDepth - 3;  // the reply object, the list and the element hold the rest
        // The brackets plus the three outer levels come to exactly kMaxJsonDepth, the deepest
        // reply that is still read.
        QTest::newRow("nested to the limit")
            << R"({"success":true,"data":[{"a":)" + QByteArray(inside, '[') + QByteArray(inside, ']') + "}]}" << true
            << Json::array({Json{{"a", Json::parse(std::string(inside, '[') + std::string(inside, ']'))}}});

        // Filler for the declined rows, whose elements are not compared.
        const Json none = Json::array();
        QTest::newRow("success false") << QByteArray(R"({"success":false,"data":[{"id":1}]})") << false << none;
        QTest::newRow("success as text") << QByteArray(R"({"success":"true","data":[{"id":1}]})") << false << none;
        QTest::newRow("success a list") << QByteArray(R"({"success":[true],"data":[]})") << false << none;
        QTest::newRow("no success") << QByteArray(R"({"status":"success","data":[{"id":1}]})") << false << none;
        QTest::newRow("success replaced") << QByteArray(R"({"success":true,"data":[],"success":1})") << false << none;
        // A parser that builds the tree keeps the last of two equal keys. A reader that hands out
        // elements as it goes could pass on both lists, so it declines instead.
        QTest::newRow("list named twice")
            << QByteArray(R"({"success":true,"data":[{"id":1}],"data":[{"id":2}]})") << false << none;
        QTest::newRow("a list reply") << QByteArray(R"([{"success":true}])") << false << none;
        QTest::newRow("a text reply") << QByteArray(R"("success")") << false << none;
        QTest::newRow("empty") << QByteArray() << false << none;
        QTest::newRow("not JSON") << QByteArray("<html>502</html>") << false << none;
        // The first element is complete, yet the reply as a whole is declined, since the bytes end
        // inside the second.
        QTest::newRow("cut short") << QByteArray(R"({"success":true,"data":[{"id":1},{"id")") << false << none;
        QTest::newRow("more after the object") << QByteArray(R"({"success":true,"data":[]} {})") << false << none;
        QTest::newRow("missing comma") << QByteArray(R"({"success":true,"data":[{"id":1} {"id":2}]})") << false << none;
        QTest::newRow("ill-formed UTF-8 in a text")
            << QByteArray("{\"success\":true,\"data\":[{\"id\":1,\"d\":\"\xc3\x28\"}]}") << false << none;
        // One bracket more than in the row "nested to the limit" is enough to decline the reply.
        QTest::newRow("nested beyond the limit")
            << R"({"success":true,"data":[{"a":)" + QByteArray(inside + 1, '[') + QByteArray(inside + 1, ']') + "}]}"
            << false << none;
    }
    void listElementsFromBytes() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, read);
        QFETCH(Json, elements);

        // Starts as an array so that a reply without elements dumps as [] and not as null.
        Json given = Json::array();
        // Elements can reach the callback before the reply turns out to be unreadable, so what was
        // collected counts only if the return value is true.
        const bool wasRead = reply::readListElements(reply, "data", [&given](const Json& e) { given.push_back(e); });
        QCOMPARE(wasRead, read);
        if (read) {
            // The dumped texts are compared because the JSON values would be equal for 5 and 5.0,
            // while their texts differ.
            QCOMPARE(given.dump(), elements.dump());
            // Checks the expected column as well: the whole-tree route must accept the same bytes
            // and give the same elements.
            const std::optional<Json> whole = listElementsOfTree(reply);
            QVERIFY(whole);
            QCOMPARE(given.dump(), whole->dump());
        }
    }

    // The same replies read in pieces as small as they can be cut: a reply is read as the whole-tree parser reads
    // it or declined, never read otherwise; a cut that falls inside a text may decline a readable reply.
    void listElementsInPieces_data() {
        // Has to come first: it adds the three columns as well as the rows, and the rows below
        // need those columns.
        listElementsFromBytes_data();
        const Json none = Json::array();
        // Written through the tree: moc misreads a raw string that holds an escaped quote.
        const Json seams =
            Json::array({Json{{"d", "},{"}}, Json{{"d", "x\"},{\"y"}}, Json{{"d", "},{\"a\":1},{"}}, Json{{"e", 1}}});
        // The texts contain "},{", which looks just like the border between two elements. A cut
        // placed there would split a text in the middle.
        QTest::newRow("seams inside texts")
            << QByteArray::fromStdString(Json{{"success", true}, {"data", seams}}.dump()) << true << seams;
        // The second list also holds objects, and none of them may be added to the elements of
        // "data".
        QTest::newRow("a list after the list")
            << QByteArray(R"({"success":true,"data":[{"id":1},{"id":2}],"more":[{"x":1},{"y":2}]})") << true
            << Json::parse(R"([{"id":1},{"id":2}])");
        // The note holds text that looks like the start of the list. Its element with id 0 must
        // not show up in the result.
        QTest::newRow("the list key inside a text before it")
            << QByteArray::fromStdString(Json{{"note", "\"data\":[{\"id\":0},{"},
                                              {"success", true},
                                              {"data", Json::parse(R"([{"id":1},{"id":2}])")}}
                                             .dump())
            << true << Json::parse(R"([{"id":1},{"id":2}])");
        // The elements on both sides are well-formed, so a piece holding one of them could succeed
        // alone. One bad piece must still decline the whole reply.
        QTest::newRow("a cut piece not well-formed")
            << QByteArray(R"({"success":true,"data":[{"id":1},{"id":},{"id":3}]})") << false << none;
    }
    void listElementsInPieces() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, read);
        QFETCH(Json, elements);

        // Runs from no split at all up to more pieces than many of these short lists have
        // elements.
        for (const int most : {1, 2, 3, 8}) {
            // One array per possible piece, created before the reading starts, so the callback can
            // index by piece number and keep each piece's elements apart.
            std::vector<Json> pieces(std::size_t(most), Json::array());
            const int count = reply::readListElementsInPieces(
                reply, "data", most, [&pieces](int piece, const Json& e) { pieces[std::size_t(piece)].push_back(e); },
                1);
            QVERIFY2(count <= most, qPrintable(QString::number(count)));
            // A reply that cannot be read must give 0 pieces however it is cut.
            if (!read) {
                QCOMPARE(count, 0);
            } else if (count > 0) {
                Json given = Json::array();
                // Joining the pieces by rising number must restore the order of the list.
                for (int piece = 0; piece < count; ++piece) {
                    given.insert(given.end(), pieces[std::size_t(piece)].begin(), pieces[std::size_t(piece)].end());
                }
                QCOMPARE(given.dump(), elements.dump());
            }
        }
    }

    // A big list of plain entries is read in as many pieces as asked, in the list's order.
    void bigListReadInPieces() {
        Json data = Json::array();
        for (int i = 0; i < 20000; ++i) {
            // Every fifth description, starting with the first, is null, so the list mixes texts
            // and nulls.
            data.push_back(Json{{"id", i}, {"description", i % 5 ? Json("Sale, lot " + std::to_string(i)) : Json()}});
        }
        const QByteArray reply = QByteArray::fromStdString(Json{{"success", true}, {"data", data}}.dump());
        std::vector<Json> pieces(4, Json::array());
        // The last argument is an eighth of the reply, while four equal pieces would hold about a
        // quarter each, which leaves room for uneven cuts.
        const int count = reply::readListElementsInPieces(
            reply, "data", 4, [&pieces](int piece, const Json& e) { pieces[std::size_t(piece)].push_back(e); },
            reply.size() / 8);
        // Here 0 is not accepted as it is for the short replies: the list has to be read in all
        // four pieces.
        QCOMPARE(count, 4);
        Json given = Json::array();
        for (const Json& piece : pieces) {
            // Without this check a single piece could hold the whole list and the joined result
            // would still match.
            QVERIFY(!piece.empty());
            given.insert(given.end(), piece.begin(), piece.end());
        }
        QCOMPARE(given.dump(), data.dump());
    }

    // A reader of the elements that throws leaves the reply to the usual decoding, and is given no more.
    void listElementThatCannotBeTakenDeclines() {
        int taken = 0;
        const bool read = reply::readListElements(R"({"success":true,"data":[{"id":1},{"id":2},{"id":3}]})", "data",
                                                  [&taken](const Json& element) {
                                                      // Counted before the throw, so the element that
                                                      // fails is included in the total.
                                                      ++taken;
                                                      if (element.at("id") == 2) {
                                                          throw std::runtime_error("unreadable");
                                                      }
                                                  });
        // The exception does not reach the caller; it comes back as false, the same answer as for
        // an unreadable reply.
        QVERIFY(!read);
        // Elements 1 and 2 were handed over and 3 was not. A caller that gets false must therefore
        // drop what it has already taken.
        QCOMPARE(taken, 2);
    }
};

// No test here needs a window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstReplyClassifier)
#include "tst_reply_classifier.moc"
