// Reading the session that the sign-in and the shell switch return: what is required, and how the
// loosely typed values are read.

#include <QtTest>

#include "core/auth/session_body.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

namespace {

// Builds small JSON replies and hands them to SessionBody::parse, which gives back either a
// SessionBody or a QString with the reason for refusal. Most cases start from one accepted reply
// and change a single member, so a different outcome can be put down to that member. A slot whose
// name ends in _data supplies the rows for the slot of the same name, which Qt Test runs once per
// row. The checks on optional members take the SessionBody out of the result, so their replies
// must keep the required members valid.
Json minimal() {
    return Json{{"success", true}, {"token", "a.b.c"}, {"shell", "staff"}, {"user_id", 7}};
}

// The reply with one member replaced (or removed, for a discarded value).
Json with(const char* key, const Json& value) {
    Json reply = minimal();
    // Removal needs its own marker because null is a case under test: with("token", nullptr) keeps
    // the key with a null value, while with("token", kRemove) drops the key.
    if (value.is_discarded()) {
        reply.erase(key);
    } else {
        reply[key] = value;
    }
    return reply;
}

// Malformed text makes Json::parse throw, so a typing error in a test literal shows up as an
// exception and not as a refused reply.
Json parse(const char* text) {
    return Json::parse(text);
}

const Json kRemove = Json(Json::value_t::discarded);

}  // namespace

class TstSessionBody : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requiredMembers_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("failure");  // empty: accepted
        // The rows use the constants themselves, so a reworded message needs no change here.
        const QString incomplete = SessionBody::kIncompleteSession.toString();
        const QString noUser = SessionBody::kNoUserId.toString();
        // QByteArray copies the characters, so the row stays valid after the temporary string from
        // dump() is gone.
        QTest::newRow("minimal") << QByteArray(minimal().dump().c_str()) << QString();
        QTest::newRow("no shell") << QByteArray(with("shell", kRemove).dump().c_str()) << incomplete;
        QTest::newRow("empty shell") << QByteArray(with("shell", "").dump().c_str()) << incomplete;
        QTest::newRow("null token") << QByteArray(with("token", nullptr).dump().c_str()) << incomplete;
        QTest::newRow("no token") << QByteArray(with("token", kRemove).dump().c_str()) << incomplete;
        QTest::newRow("incomplete before user id")
            << QByteArray(with("token", "").dump().c_str()) << incomplete;  // checked first
        QTest::newRow("no user id") << QByteArray(with("user_id", kRemove).dump().c_str()) << noUser;
        QTest::newRow("user id 0") << QByteArray(with("user_id", 0).dump().c_str()) << noUser;
        QTest::newRow("user id negative") << QByteArray(with("user_id", -3).dump().c_str()) << noUser;
        QTest::newRow("user id abc") << QByteArray(with("user_id", "abc").dump().c_str()) << noUser;
        // Refused although 3.7 is accepted below: the fraction is cut off, so 0.5 becomes 0, which
        // is no more valid than the plain 0 above.
        QTest::newRow("user id 0.5") << QByteArray(with("user_id", 0.5).dump().c_str()) << noUser;
        QTest::newRow("user id null") << QByteArray(with("user_id", nullptr).dump().c_str()) << noUser;
        // A boolean is not taken as the number 1, although the flags below do accept the number 1
        // as true.
        QTest::newRow("user id bool") << QByteArray(with("user_id", true).dump().c_str()) << noUser;
        QTest::newRow("user id text") << QByteArray(with("user_id", " 12 ").dump().c_str()) << QString();
        QTest::newRow("user id real") << QByteArray(with("user_id", 3.7).dump().c_str()) << QString();
        QTest::newRow("reply not an object") << QByteArray("[1,2]") << incomplete;
    }
    void requiredMembers() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, failure);
        const auto parsed = SessionBody::parse(Json::parse(reply.constData()));
        // An empty text marks acceptance, so this relies on both reason constants being non-empty.
        if (failure.isEmpty()) {
            QVERIFY(std::holds_alternative<SessionBody>(parsed));
        } else {
            // QVERIFY leaves the slot when it fails, so std::get below is not reached with the
            // wrong alternative, where it would throw.
            QVERIFY(std::holds_alternative<QString>(parsed));
            QCOMPARE(std::get<QString>(parsed), failure);
        }
    }

    void readsEveryMember() {
        // Each value tests a loose form: a number as text, padded or blank text, a number where
        // text is wanted. The token inside "data" must not replace the outer one.
        const auto parsed = SessionBody::parse(parse(R"({
            "success": true, "token": "t.o.k", "shell": "parent", "user_id": "42",
            "role": "  teacher ", "display_name": "  ", "school_phone": 803,
            "must_change_password": 1, "full_access": true,
            "accessible_shells": ["parent", " staff ", "", null, "parent", 5],
            "permissions": [" fee.manage", "fee.manage", "", null, "qr.manage"],
            "staff_id": "15", "parent_id": 3.9,
            "data": {"token": "inner"}
        })"));
        QVERIFY(std::holds_alternative<SessionBody>(parsed));
        const SessionBody& body = std::get<SessionBody>(parsed);
        QCOMPARE(body.token, u"t.o.k"_s);
        QCOMPARE(body.shell, u"parent"_s);
        QCOMPARE(body.userId, 42);
        QCOMPARE(body.role, std::optional<QString>(u"teacher"_s));
        QCOMPARE(body.displayName, std::nullopt);
        QCOMPARE(body.schoolPhone, std::optional<QString>(u"803"_s));
        QVERIFY(body.mustChangePassword);
        QVERIFY(body.fullAccess);
        // Entries are trimmed, null and empty ones go, and 5 becomes "5", but the second "parent"
        // stays: this list keeps repeats.
        QCOMPARE(body.accessibleShells, QStringList({u"parent"_s, u"staff"_s, u"parent"_s, u"5"_s}));
        // Unlike the shells, repeats go too, and trimming comes first: " fee.manage" becomes
        // "fee.manage", which makes the next entry a repeat.
        QCOMPARE(body.permissions, QStringList({u"fee.manage"_s, u"qr.manage"_s}));
        QCOMPARE(body.staffId, std::optional<qint64>(15));
        QCOMPARE(body.parentId, std::optional<qint64>(3));
        QVERIFY(body.children.isEmpty());
    }

    void flags_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("set");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("1.0") << QByteArray("1.0") << true;
        // Flags are stricter than ids: the text "1" does not set a flag, while an id may arrive as
        // text.
        QTest::newRow("text 1") << QByteArray(R"("1")") << false;
        QTest::newRow("text true") << QByteArray(R"("true")") << false;
        QTest::newRow("2") << QByteArray("2") << false;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void flags() {
        QFETCH(QByteArray, value);
        QFETCH(bool, set);
        Json reply = minimal();
        // Both flags get the same value, so a change in how only one of them is read fails here.
        reply["must_change_password"] = Json::parse(value.constData());
        reply["full_access"] = Json::parse(value.constData());
        const SessionBody body = std::get<SessionBody>(SessionBody::parse(reply));
        QCOMPARE(body.mustChangePassword, set);
        QCOMPARE(body.fullAccess, set);
    }

    void optionalIds_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("number") << QByteArray("4") << std::optional<qint64>(4);
        QTest::newRow("text") << QByteArray(R"("4")") << std::optional<qint64>(4);
        QTest::newRow("real") << QByteArray("4.99") << std::optional<qint64>(4);
        QTest::newRow("text not a number") << QByteArray(R"("x4")") << std::optional<qint64>();
        QTest::newRow("null") << QByteArray("null") << std::optional<qint64>();
        // This is 2^64 - 1, too large for qint64. It must give no id, not a wrapped -1, and the
        // reply as a whole is still accepted.
        QTest::newRow("beyond 64 bits") << QByteArray("18446744073709551615") << std::optional<qint64>();
    }
    void optionalIds() {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<qint64>, id);
        Json reply = minimal();
        reply["staff_id"] = Json::parse(value.constData());
        reply["parent_id"] = Json::parse(value.constData());
        const SessionBody body = std::get<SessionBody>(SessionBody::parse(reply));
        QCOMPARE(body.staffId, id);
        QCOMPARE(body.parentId, id);
    }

    void children() {
        Json reply = minimal();
        // Three of the seven entries survive. "id" goes before "student_id" (12, not 99), a null
        // "id" falls back to "student_id" (20), and an entry with no usable id is dropped, as are
        // the two that are not objects.
        reply["children"] = parse(R"([
            {"student_id": "15", "student_name": "Amaka Eze", "photo": "a.png"},
            {"id": 12.0, "name": "Chidi", "class_name": "JSS 2B", "student_id": 99},
            {"name": "No id at all"},
            {"id": "twelve", "name": "Bad id"},
            {"id": null, "student_id": 20, "name": 7, "class_name": null},
            "not an object",
            null
        ])");
        const SessionBody body = std::get<SessionBody>(SessionBody::parse(reply));
        QCOMPARE(body.children.size(), 3);
        // The original members stay, and the missing "id", "name" and "class_name" are filled in:
        // "15" gives id 15, the name comes from "student_name", and the class name becomes empty
        // text.
        QCOMPARE(body.children[0], parse(R"({"student_id":"15","student_name":"Amaka Eze","photo":"a.png","id":15,)"
                                         R"("name":"Amaka Eze","class_name":""})"));
        QCOMPARE(body.children[1], parse(R"({"id":12,"name":"Chidi","class_name":"JSS 2B","student_id":99})"));
        QCOMPARE(body.children[2], parse(R"({"id":20,"student_id":20,"name":"7","class_name":""})"));
        // The JSON library treats 15 and 15.0 as equal, so the comparison above cannot show that
        // the id is stored as an integer.
        QVERIFY(body.children[0]["id"].is_number_integer());
    }

    void childrenNotAnArrayGiveNone() {
        // A single object is not taken as a list of one child, and the wrong type does not cause
        // the reply to be refused.
        const SessionBody body = std::get<SessionBody>(SessionBody::parse(with("children", parse(R"({"id":1})"))));
        QVERIFY(body.children.isEmpty());
        QVERIFY(body.accessibleShells.isEmpty());
        QVERIFY(body.permissions.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstSessionBody)
#include "tst_session_body.moc"
