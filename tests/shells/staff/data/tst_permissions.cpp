// Permission administration without widgets: the records' reading rules, the repository's requests against the
// fake backend, the display groups, what a save sends, the scope rules, and the permission screen's controller
// (its loads, late answers, saves of permissions and of scopes, and the refresh of one's own session).

#include <QtTest>

#include "core/api/api_client.h"
#include "core/api/api_error.h"
#include "core/platform/platform_providers.h"
#include "shells/staff/data/admin/permission_controller.h"
#include "shells/staff/data/admin/permission_repository.h"
#include "shells/staff/data/admin/permission_rules.h"
#include "shells/staff/data/staff_repository.h"
#include "tests/shells/staff/data/fake_permission_book.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/memory_secure_storage.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Codes written as one text: "a b c"; "" for none.
QStringList permCodes(const QString& text) {
    // Splitting an empty text would give a list with one empty code rather than an empty list,
    // hence the separate case.
    return text.isEmpty() ? QStringList() : text.split(u' ');
}

// A scope written as text: "none" for unrestricted, else its codes.
std::optional<QStringList> permScope(const QString& text) {
    // "" and "none" differ here: "" gives a scope that is present but holds no codes, while "none"
    // gives no scope at all.
    return text == u"none"_s ? std::nullopt : std::optional<QStringList>(permCodes(text));
}

// "group: code code | group: code".
QString permGroupsText(const QList<PermissionModule>& groups) {
    // Writes back the notation that permModules reads, so expected groups can be compared as one
    // text. A group without codes still prints its name, as in "cbt: ".
    QStringList parts;
    for (const PermissionModule& group : groups) {
        parts.append(group.module + u": "_s + codesOf(group).join(u' '));
    }
    return parts.join(u" | "_s);
}

// Modules from "module: code code | module: code" (descriptions empty).
QList<PermissionModule> permModules(const QString& text) {
    QList<PermissionModule> modules;
    // Skipping empty parts makes an empty text give no modules instead of one without a name.
    for (const QString& part : text.split(u" | "_s, Qt::SkipEmptyParts)) {
        const QStringList halves = part.split(u": "_s);
        PermissionModule module{halves.at(0), {}};
        // value(1) yields an empty text when a part has no ": ", so such a module simply has no
        // codes, where at(1) would fail.
        for (const QString& code : permCodes(halves.value(1))) {
            module.permissions.append(PermissionLeaf{0, code, {}});
        }
        modules.append(module);
    }
    return modules;
}

// Builds a catalogue reply from the short notation. Each leaf gets the id 1, so tests using this
// reply have to tell permissions apart by name.
QByteArray permCatalogueReply(const QString& modules) {
    Json list = Json::array();
    for (const PermissionModule& module : permModules(modules)) {
        Json leaves = Json::array();
        for (const PermissionLeaf& leaf : module.permissions) {
            leaves.push_back(Json{{"id", 1}, {"name", leaf.name.toStdString()}, {"description", ""}});
        }
        list.push_back(Json{{"module", module.module.toStdString()}, {"permissions", leaves}});
    }
    return QByteArray::fromStdString(Json{{"success", true}, {"modules", list}}.dump());
}

// Builds a member's snapshot with its three keys present. The scope "none" is sent as null and ""
// as an empty list, so both spellings of an unrestricted scope can be produced.
QByteArray permSnapshotReply(const QString& codes, const QString& scope = u"none"_s, bool bypass = false) {
    Json list = Json::array();
    for (const QString& code : permCodes(codes)) {
        list.push_back(code.toStdString());
    }
    // Starts as JSON null and becomes a list only when there is a scope; pushing the codes needs
    // the array set first.
    Json limit = nullptr;
    if (const std::optional<QStringList> s = permScope(scope)) {
        limit = Json::array();
        for (const QString& code : *s) {
            limit.push_back(code.toStdString());
        }
    }
    return QByteArray::fromStdString(
        Json{{"success", true}, {"permissions", list}, {"is_bypass_role", bypass}, {"grantable_scope", limit}}.dump());
}

const QString kPermStaffList = u"/admin/staff/permission/active-staff"_s;
const QString kPermCatalogue = u"/admin/permissions/catalogue"_s;
const QString kPermGrant = u"/admin/permissions/grant"_s;
const QString kPermRevoke = u"/admin/permissions/revoke"_s;
const QString kPermScope = u"/admin/permissions/scope"_s;

QString permMemberPath(qint64 id) {
    return u"/admin/permissions/staff/"_s + QString::number(id);
}

// The signed-in manager is staff member 1; the backend lists members 1, 5 and 9 and a small catalogue, and
// keeps the members' permissions in its book.
struct PermRig {
    // Has to be declared before the book, whose initializer takes the backend that lives in this
    // session.
    SessionRig session;
    FakePermissionBook book{session.backend};
    // Held as a member so that the subscription lasts as long as the rig. Its callback does
    // nothing, because the tests read the state directly.
    Subscription watching;

    explicit PermRig(qint64 me = 1)
        : session(makeSession(u"staff"_s, {u"permission.assign"_s}, false, me),
                  {secureStorageProvider.overrideWithValue(
                      std::shared_ptr<SecureStorage>(std::make_shared<MemorySecureStorage>()))}) {
        // The three members differ on purpose: 1 has a department, 5 a role title and 9 neither,
        // which the search test relies on.
        backend().on("GET", kPermStaffList,
                     FakeReply::json(R"({"status":"success","data":[
                         {"id":1,"full_name":"Adaeze Okafor","department":"Administration"},
                         {"id":5,"full_name":"Kemi Alade","role_title":"Teacher"},
                         {"id":9,"full_name":"Ibrahim Yusuf"}]})"));
        // push.send is in the catalogue although the display groups hide it, so tests can check
        // that hidden codes survive edits and saves.
        backend().on("GET", kPermCatalogue,
                     FakeReply::json(permCatalogueReply(
                         u"fee: fee.manage fee.edit | cbt: cbt.manage cbt.edit | push: push.send | "
                         u"administration: permission.assign"_s)));
        // The controller reads the caller's own snapshot on start to learn their scope; the book
        // gives none here, so the caller is unrestricted unless a test replaces that reply.
        book.set(me, QStringList{u"permission.assign"_s});
        // Answers the session refresh that follows a save on one's own row; tests count requests
        // on this path.
        backend().on("GET", u"/me/permissions"_s, FakeReply::json(R"({"success":true,"permissions":[]})"));
        watching = session.container->listen(permissionControllerProvider, [](const PermissionScreenState&) {}, false);
    }

    FakeBackend& backend() { return session.backend; }
    std::shared_ptr<PermissionController> controller() {
        return session.container->read(permissionControllerProvider.controller());
    }
    const PermissionScreenState& state() { return controller()->state(); }
    // Returns only when the loads are done, so a test that needs other replies has to set them
    // before calling this.
    void start() { QCoro::waitFor(controller()->start()); }
    // Gives a copy of the loaded record. For an id not in the state's list it makes one up, such
    // as "Member 7" for 7, so a member can be selected before the staff list has arrived.
    ActiveStaff member(qint64 id) {
        for (const ActiveStaff& m : state().staff) {
            if (m.id == id) {
                return m;
            }
        }
        return ActiveStaff{id, std::nullopt, u"Member "_s + QString::number(id), std::nullopt, std::nullopt};
    }
    // Selects the member, whom the book holds as the snapshot has them.
    void select(qint64 id, const QByteArray& snapshot) {
        // The snapshot goes into the book rather than straight onto the backend, so that later
        // grants and revokes change the same record the next read returns.
        const Json json = Json::parse(snapshot.toStdString());
        const auto codes = [](const Json& list) {
            QStringList read;
            for (const Json& code : list) {
                read.append(QString::fromStdString(code.get<std::string>()));
            }
            return read;
        };
        // The parsed object is const, so reading does not add a missing key: the snapshot must
        // carry all three keys, as permSnapshotReply writes them.
        const Json& scope = json["grantable_scope"];
        book.set(
            id, {codes(json["permissions"]), scope.is_array() ? std::optional<QStringList>(codes(scope)) : std::nullopt,
                 json["is_bypass_role"].get<bool>()});
        // Comes after the book is filled, because selecting reads the member at once.
        QCoro::waitFor(controller()->selectStaff(member(id)));
    }
    // Parses the sent bodies so that comparisons do not depend on spacing or key order. Only POST
    // requests are looked at, oldest first.
    QList<Json> bodies(const QString& path) {
        QList<Json> sent;
        for (const RecordedRequest& request : backend().requests("POST", path)) {
            sent.append(Json::parse(request.body.toStdString()));
        }
        return sent;
    }
};

}  // namespace

class TstPermissions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueReading_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("modules");
        // Without a count the readable leaves are counted: 7 and the module 5 are skipped, which
        // leaves fee.manage and fee.edit, so 2. A module whose permissions are not a list stays,
        // with no codes.
        QTest::newRow("count from the leaves, odd elements skipped")
            << QByteArray(R"({"modules":[{"module":"fee","permissions":[{"id":1,"name":"fee.manage"},7,
                           {"id":"2","name":"fee.edit"}]},5,{"module":"cbt","permissions":"none"}]})")
            << qint64(2) << u"fee: fee.manage fee.edit | cbt: "_s;
        // A count written as text is read as a number and stands even though there are no modules.
        QTest::newRow("count as text") << QByteArray(R"({"count":"12","modules":[]})") << qint64(12) << QString();
        // A count that is given wins over the single leaf, and 3.9 is cut to 3 rather than rounded
        // to 4.
        QTest::newRow("count stands, a fraction cut")
            << QByteArray(R"({"count":3.9,"modules":[{"module":"fee","permissions":[{"name":"fee.manage"}]}]})")
            << qint64(3) << u"fee: fee.manage"_s;
        // A null count is treated as absent, and an object in place of the list gives no modules,
        // so the count falls to 0.
        QTest::newRow("modules not a list") << QByteArray(R"({"count":null,"modules":{}})") << qint64(0) << QString();
    }
    void catalogueReading() {
        QFETCH(QByteArray, reply);
        const PermissionCatalogue catalogue = PermissionCatalogue::fromJson(Json::parse(reply.toStdString()));
        QTEST(catalogue.count, "count");
        QTEST(permGroupsText(catalogue.modules), "modules");
    }

    void snapshotReading_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<bool>("bypass");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("scopedManager");
        // Codes are trimmed, null and blank ones dropped, and the number 5 becomes the text "5". A
        // repeated code is kept, so the list is not a set.
        QTest::newRow("code list rule")
            << QByteArray(R"({"permissions":["  fee.manage ",null,"",5,"fee.manage"]})") << u"fee.manage 5 fee.manage"_s
            << false << u"none"_s << false;
        QTest::newRow("empty scope is unrestricted")
            << QByteArray(R"({"permissions":["permission.assign"],"grantable_scope":[]})") << u"permission.assign"_s
            << false << u"none"_s << false;
        // Cleaning leaves no code in this list, and a scope left empty in that way is read as
        // unrestricted, just like an empty list.
        QTest::newRow("blank scope is unrestricted")
            << QByteArray(R"({"permissions":["permission.assign"],"grantable_scope":[" ","",null]})")
            << u"permission.assign"_s << false << u"none"_s << false;
        // The number 1 counts as true for the bypass flag. A scoped manager needs both the assign
        // code and a scope, and this row has the two.
        QTest::newRow("scoped manager, bypass as one")
            << QByteArray(R"({"permissions":["permission.assign"],"grantable_scope":[" fee.manage"],
                           "is_bypass_role":1})")
            << u"permission.assign"_s << true << u"fee.manage"_s << true;
        // The text "true" is not accepted as a flag, and permissions given as plain text are read
        // as none. The scope alone does not make a scoped manager.
        QTest::newRow("bypass as text is false, scope without the assign code")
            << QByteArray(R"({"permissions":"x","grantable_scope":["fee.manage"],"is_bypass_role":"true"})")
            << QString() << false << u"fee.manage"_s << false;
    }
    void snapshotReading() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, scope);
        const StaffPermissionsSnapshot snapshot = StaffPermissionsSnapshot::fromJson(Json::parse(reply.toStdString()));
        QTEST(snapshot.permissions.join(u' '), "codes");
        QTEST(snapshot.isBypassRole, "bypass");
        // The column holds the text notation, so it is converted first; QTEST would compare
        // against the raw column value.
        QCOMPARE(snapshot.grantableScope, permScope(scope));
        QTEST(snapshot.isScopedManager(), "scopedManager");
    }

    void repliesOfChanges() {
        const Json staff = Json::parse(R"({"staff":{"id":"4","full_name":"Ada","active_status":true}})");
        // The id "4" written as text is accepted here, and fields the reply leaves out become
        // empty strings.
        QCOMPARE(StaffPermissionsSnapshot::fromJson(staff).staff,
                 (PermissionStaff{4, u"Ada"_s, QString(), QString(), true}));
        // A staff value that is not an object gives the default record instead of failing the
        // whole snapshot.
        QCOMPARE(StaffPermissionsSnapshot::fromJson(Json::parse(R"({"staff":5})")).staff, PermissionStaff());
        const Json granted = Json::parse(R"({"granted":"2","revoked":9,"skipped":["a",null," b "],"message":"Done"})");
        // The second argument names the key the count is read from, so one reader serves both
        // grants and revokes. Skipped codes follow the same cleaning: null goes and " b " becomes
        // "b".
        QCOMPARE(PermissionMutationResult::fromJson(granted, "granted"),
                 (PermissionMutationResult{2, {u"a"_s, u"b"_s}, u"Done"_s}));
        QCOMPARE(PermissionMutationResult::fromJson(granted, "revoked").count, std::optional<qint64>(9));
        // An empty list in the reply means no limit, as it does when a snapshot is read.
        QVERIFY(!PermissionScopeResult::fromJson(Json::parse(R"({"grantable_scope":[]})")).grantableScope);
    }

    // Each operation's request as the server receives it; codes go in the order given.
    void repositoryRequests_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("catalogue") << u"catalogue"_s << QByteArray("GET") << kPermCatalogue << QByteArray();
        QTest::newRow("member") << u"member"_s << QByteArray("GET") << permMemberPath(42) << QByteArray();
        QTest::newRow("grant") << u"grant"_s << QByteArray("POST") << kPermGrant
                               << QByteArray(R"({"staff_id":42,"permissions":["fee.manage","cbt.edit"]})");
        QTest::newRow("revoke") << u"revoke"_s << QByteArray("POST") << kPermRevoke
                                << QByteArray(R"({"staff_id":42,"permissions":["fee.manage","cbt.edit"]})");
        QTest::newRow("scope") << u"scope"_s << QByteArray("POST") << kPermScope
                               << QByteArray(R"({"staff_id":42,"grantable_scope":["fee.manage","cbt.edit"]})");
        // The key is sent with an explicit null instead of being left out, so the request itself
        // says that the limit is to be lifted.
        QTest::newRow("unrestricted scope is null") << u"unrestricted"_s << QByteArray("POST") << kPermScope
                                                    << QByteArray(R"({"staff_id":42,"grantable_scope":null})");
    }
    void repositoryRequests() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        PermRig rig;
        // The reply carries no data of its own, so each operation also has to succeed on a bare
        // answer.
        rig.backend().on(method, path, FakeReply::ok());
        const PermissionRepository repository(rig.session.api);
        const QStringList codes{u"fee.manage"_s, u"cbt.edit"_s};
        bool ok = false;
        if (operation == u"catalogue"_s) {
            ok = QCoro::waitFor(repository.fetchCatalogue()).isSuccess();
        } else if (operation == u"member"_s) {
            ok = QCoro::waitFor(repository.fetchStaffPermissions(42)).isSuccess();
        } else if (operation == u"grant"_s) {
            ok = QCoro::waitFor(repository.grant(42, codes)).isSuccess();
        } else if (operation == u"revoke"_s) {
            ok = QCoro::waitFor(repository.revoke(42, codes)).isSuccess();
        } else {
            // Only the two scope operations reach this branch: "scope" passes the codes and
            // "unrestricted" passes nullopt.
            const std::optional<QStringList> scope = operation == u"scope"_s ? std::optional(codes) : std::nullopt;
            ok = QCoro::waitFor(repository.setScope(42, scope)).isSuccess();
        }
        QVERIFY(ok);
        const QList<RecordedRequest> sent = rig.backend().requests(method, path);
        QCOMPARE(sent.size(), 1);
        // Compares raw bytes, so the order of the keys and the order of the codes both count here.
        QTEST(sent.first().body, "body");
    }

    void repositoryPassesRefusalsOn() {
        PermRig rig;
        // A 403 comes back as an error result carrying the server's own words, not as an
        // exception, so callers have to check the result.
        rig.backend().on("POST", kPermGrant, FakeReply::json(403, R"({"success":false,"message":"Access denied."})"));
        const ApiResult<PermissionMutationResult> result =
            QCoro::waitFor(PermissionRepository(rig.session.api).grant(3, {u"fee.manage"_s}));
        QVERIFY(result.hasError());
        QCOMPARE(result.error().message(), u"Access denied."_s);
    }

    // An entry whose id is a number written as text fails the whole list as a result; 12.0 is the id 12.
    void permissionStaffListReadsIdsStrictly_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("id");
        // JSON 12.0 has no fraction to lose, so it is accepted as 12.
        QTest::newRow("real id") << QByteArray(R"({"status":"success","data":[{"id":12.0,"full_name":"Ada"}]})")
                                 << qint64(12);
        // The id 0 is not expected as a value; it marks the row in which the list has to fail.
        QTest::newRow("id as text") << QByteArray(R"({"status":"success","data":[{"id":"12"}]})") << qint64(0);
    }
    void permissionStaffListReadsIdsStrictly() {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, id);
        PermRig rig;
        // Replaces the rig's three-member list, which has to happen before the repository asks for
        // it.
        rig.backend().on("GET", kPermStaffList, FakeReply::json(reply));
        const ApiResult<QList<ActiveStaff>> result =
            QCoro::waitFor(StaffRepository(rig.session.api).listActiveStaffForPermissions());
        if (id == 0) {
            QVERIFY(result.hasError());
            // Only the start of the message is fixed; the full text is printed if the check fails.
            QVERIFY2(result.error().message().startsWith(u"The server sent "_s), qPrintable(result.error().message()));
        } else {
            QVERIFY(result.isSuccess());
            QCOMPARE(result.data().first().id, id);
        }
    }

    void uiGroups_data() {
        QTest::addColumn<QString>("modules");
        QTest::addColumn<QString>("groups");
        // The class_teacher module is divided: its view code moves to School Settings while its
        // assignments code stays under its own name. document.staff.list appears in no group.
        QTest::newRow("class_teacher split, School Settings first")
            << u"fee: fee.manage | class_teacher: class_teacher.view class_teacher.assignments | "
               u"settings: settings.logo school.settings | document: document.staff.list document.manage"_s
            << u"School Settings: document.manage school.settings class_teacher.view settings.logo | "
               u"class_teacher: class_teacher.assignments | fee: fee.manage"_s;
        // Codes with a fixed place come first in that order (supervision, bulkdownload, manage),
        // and the rest follow by name, alpha before zeta, whatever order the catalogue had.
        QTest::newRow("table order, then by name")
            << u"lesson_plan: lesson_plan.manage lesson_plan.zeta lesson_plan.bulkdownload lesson_plan.alpha "
               u"lesson_plan.supervision"_s
            << u"lesson_plan: lesson_plan.supervision lesson_plan.bulkdownload lesson_plan.manage lesson_plan.alpha "
               u"lesson_plan.zeta"_s;
        // Hiding matches the exact code: push.send is left out, but Push.send with a capital is
        // shown. Modules left without visible codes vanish.
        QTest::newRow("hidden codes form no group")
            << u"push: push.send | auth: auth.login | document: document.parent_student.list | "
               u"attendance: attendance.edit Push.send"_s
            << u"attendance: attendance.edit Push.send"_s;
        // Capitals sort before small letters, so Alpha precedes beta. The codes of misc go to the
        // result group by their own mapping, and no misc group remains.
        QTest::newRow("groups by character code, codes join their mapped group")
            << u"zeta: z.a | beta: b.a | Alpha: a.a | misc: result.edit result.assessment"_s
            << u"Alpha: a.a | beta: b.a | result: result.assessment result.edit | zeta: z.a"_s;
    }
    void uiGroups() {
        QFETCH(QString, modules);
        const QList<PermissionModule> groups = buildUiGroups(permModules(modules));
        QTEST(permGroupsText(groups), "groups");
        // The scope editor regroups groups that are already display groups.
        QCOMPARE(buildUiGroups(groups), groups);
    }

    // What a save sends, grants first.
    void savePlan_data() {
        QTest::addColumn<QString>("callerScope");
        QTest::addColumn<bool>("self");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("working");
        QTest::addColumn<QString>("grants");
        QTest::addColumn<QString>("revokes");
        QTest::newRow("one of each") << u"none"_s << false << u"cbt.edit result.edit"_s << u"result.edit fee.manage"_s
                                     << u"fee.manage"_s << u"cbt.edit"_s;
        // Grants follow the order of the working list, so d then e, and revokes the order of the
        // held list, so a then b. The shared code c is in neither.
        QTest::newRow("working order, held order")
            << u"none"_s << false << u"a b c"_s << u"d c e"_s << u"d e"_s << u"a b"_s;
        // On one's own row the added code c is silently left out of the grants, while the removal
        // of b is still sent.
        QTest::newRow("self revokes only") << u"none"_s << true << u"a b"_s << u"a c"_s << QString() << u"b"_s;
        // cbt.edit is ticked but lies outside the caller's scope, so it is left out instead of
        // being sent and refused.
        QTest::newRow("scoped caller grants inside the scope")
            << u"fee.manage"_s << false << QString() << u"fee.manage cbt.edit"_s << u"fee.manage"_s << QString();
        // push.send is in both lists and so counts as unchanged. This works only because the
        // working list keeps codes that the display groups do not show.
        QTest::newRow("hidden codes stay held") << u"none"_s << false << u"push.send fee.manage"_s << u"push.send"_s
                                                << QString() << u"fee.manage"_s;
        QTest::newRow("bypass-free no change") << u"none"_s << false << u"a"_s << u"a"_s << QString() << QString();
    }
    void savePlan() {
        QFETCH(QString, callerScope);
        QFETCH(bool, self);
        QFETCH(QString, held);
        QFETCH(QString, working);
        const PermissionChanges plan = planPermissionSave(permScope(callerScope), self, permCodes(held), permCodes(working));
        QTEST(plan.grants.join(u' '), "grants");
        QTEST(plan.revokes.join(u' '), "revokes");
    }

    // The bulk edits on the groups "cbt: cbt.manage cbt.edit | fee: fee.manage fee.edit". "Select all modules"
    // only adds, so the save after it revokes nothing: hidden codes and codes outside the caller's scope stay.
    void bulkEdits_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("callerScope");
        QTest::addColumn<bool>("self");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Codes already held keep their places and are not repeated; the missing ones follow in
        // group order, cbt before fee.
        QTest::newRow("select all") << u"select all"_s << u"none"_s << false << u"push.send fee.edit"_s
                                    << u"push.send fee.edit cbt.manage cbt.edit fee.manage"_s;
        // Only fee.manage is in the scope, so it is the one code added, and cbt.edit stays
        // although this caller could not grant it.
        QTest::newRow("select all, scoped caller")
            << u"select all"_s << u"fee.manage"_s << false << u"cbt.edit push.send"_s
            << u"cbt.edit push.send fee.manage"_s;
        // An unrestricted caller clears hidden codes too, so push.send goes as well and the next
        // save would revoke it.
        QTest::newRow("clear") << u"clear"_s << u"none"_s << false << u"push.send fee.manage"_s << QString();
        // A scoped caller clears only what lies in the scope, so cbt.edit remains held.
        QTest::newRow("clear, scoped caller keeps the rest")
            << u"clear"_s << u"fee.manage"_s << false << u"fee.manage cbt.edit"_s << u"cbt.edit"_s;
        QTest::newRow("tick a group, scoped caller")
            << u"tick fee"_s << u"fee.manage"_s << false << QString() << u"fee.manage"_s;
        // Ticking a group on one's own row adds nothing, so the list comes back as it was instead
        // of gaining fee.manage.
        QTest::newRow("tick a group, self") << u"tick fee"_s << u"none"_s << true << u"fee.edit"_s << u"fee.edit"_s;
        QTest::newRow("untick a group") << u"untick fee"_s << u"none"_s << false << u"fee.manage cbt.edit fee.edit"_s
                                        << u"cbt.edit"_s;
    }
    void bulkEdits() {
        QFETCH(QString, action);
        QFETCH(QString, callerScope);
        QFETCH(bool, self);
        QFETCH(QString, before);
        // The modules are given with fee first, but the display groups are sorted, so cbt is at 0
        // and fee at 1.
        const QList<PermissionModule> groups =
            buildUiGroups(permModules(u"fee: fee.manage fee.edit | cbt: cbt.manage cbt.edit"_s));
        const std::optional<QStringList> scope = permScope(callerScope);
        QStringList after;
        if (action == u"select all"_s) {
            after = withAllGrantable(permCodes(before), groups, scope);
            QCOMPARE(planPermissionSave(scope, self, permCodes(before), after).revokes, QStringList());
        } else if (action == u"clear"_s) {
            after = clearedCodes(permCodes(before), scope);
        } else {
            // Index 1 is the fee group. "untick fee" does not begin with "tick", so it passes
            // false and removes the codes.
            after = withGroup(permCodes(before), groups.at(1), action.startsWith(u"tick"_s), scope, self);
        }
        QTEST(after.join(u' '), "after");
    }

    void scopeNoChange_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("unrestricted stays") << u"none"_s << QString() << true;
        // A stored scope with no codes and one that is absent mean the same, so an empty pending
        // list changes neither.
        QTest::newRow("empty is unrestricted") << QString() << QString() << true;
        QTest::newRow("limiting") << u"none"_s << u"a"_s << false;
        // Scopes are compared as sets: the order of the codes does not matter, although it is kept
        // when they are sent.
        QTest::newRow("same codes, other order") << u"a b"_s << u"b a"_s << true;
        QTest::newRow("fewer codes") << u"a b"_s << u"a"_s << false;
        QTest::newRow("other codes") << u"a b"_s << u"a c"_s << false;
        // Emptying a real limit is a change even though nothing is pending, since it lifts the
        // restriction.
        QTest::newRow("back to unrestricted") << u"a"_s << QString() << false;
    }
    void scopeNoChange() {
        QFETCH(QString, current);
        QFETCH(QString, pending);
        QTEST(isScopeUnchanged(permScope(current), permCodes(pending)), "unchanged");
    }

    void scopeDraft() {
        const PermissionModule four{u"fee"_s, permModules(u"fee: a b c d"_s).first().permissions};
        // A draft made from no codes starts unlimited, which can be saved as it stands.
        ScopeDraft draft = ScopeDraft::from({});
        QVERIFY(!draft.limited);
        QVERIFY(draft.canSave());
        draft.setLimited(true);
        // Limited with no codes chosen cannot be saved, because an empty scope would be read as
        // unrestricted, the opposite of what was chosen.
        QVERIFY(!draft.canSave());
        draft.setCode(u"a"_s, true);
        draft.setCode(u"c"_s, true);
        QCOMPARE(draft.tickOf(four), GroupTick::Some);
        QCOMPARE(countIn(draft.scope, codesOf(four)), 2);
        // With two of the four codes ticked the group is at Some, and toggling fills it up instead
        // of clearing it; a second toggle from All empties it.
        draft.toggleGroup(four);
        QCOMPARE(draft.tickOf(four), GroupTick::All);
        draft.toggleGroup(four);
        QCOMPARE(draft.tickOf(four), GroupTick::None);
        draft.setCode(u"b"_s, true);
        // Switching the limit off gives an empty result and also forgets the chosen codes, so
        // switching it on again starts from nothing instead of bringing b back.
        draft.setLimited(false);
        QCOMPARE(draft.result(), QStringList());
        draft.setLimited(true);
        QVERIFY(draft.scope.isEmpty());
        // Codes no group offers stay chosen and are saved again.
        const ScopeDraft kept = ScopeDraft::from({u"push.send"_s, u"a"_s});
        QVERIFY(kept.limited);
        QCOMPARE(kept.result(), (QStringList{u"push.send"_s, u"a"_s}));
    }

    // The three loads: a failed staff list (also one the repository cannot read) is the pane's message; a failed
    // own snapshot counts as no limit.
    void startLoads_data() {
        QTest::addColumn<int>("staffStatus");
        QTest::addColumn<QByteArray>("staffBody");
        QTest::addColumn<int>("ownStatus");
        QTest::addColumn<QByteArray>("ownBody");
        QTest::addColumn<QString>("staffError");
        QTest::addColumn<QString>("callerScope");
        // The caller's limit comes from the reply for member 1, the signed-in manager, and not
        // from the staff list.
        QTest::newRow("scoped caller") << 200 << QByteArray(R"({"status":"success","data":[{"id":1}]})") << 200
                                       << permSnapshotReply(u"permission.assign"_s, u"fee.manage"_s) << QString()
                                       << u"fee.manage"_s;
        // Two loads fail here and are treated differently: the staff failure shows the server's
        // words, while the failed own snapshot leaves no message and no limit.
        QTest::newRow("staff refused, own snapshot failed")
            << 500 << QByteArray(R"({"status":"error","message":"Staff are unavailable."})") << 500 << QByteArray("{}")
            << u"Staff are unavailable."_s << u"none"_s;
        QTest::newRow("staff id as text") << 200 << QByteArray(R"({"status":"success","data":[{"id":"1"}]})") << 200
                                          << permSnapshotReply(QString()) << u"The server sent"_s << u"none"_s;
    }
    void startLoads() {
        QFETCH(int, staffStatus);
        QFETCH(QByteArray, staffBody);
        QFETCH(int, ownStatus);
        QFETCH(QByteArray, ownBody);
        QFETCH(QString, staffError);
        QFETCH(QString, callerScope);
        PermRig rig;
        rig.backend().on("GET", kPermStaffList, FakeReply::json(staffStatus, staffBody));
        rig.backend().on("GET", permMemberPath(1), FakeReply::json(ownStatus, ownBody));
        // The flag is up before start has run, so the screen does not take an unread scope for an
        // unrestricted one.
        QVERIFY(rig.state().callerScopeLoading);
        rig.start();
        const PermissionScreenState& s = rig.state();
        QVERIFY(!s.staffLoading && !s.catalogueLoading && !s.callerScopeLoading);
        // An empty expected text matches any start, so the next check is what proves that no error
        // was set in the first row.
        QVERIFY2(s.staffError.value_or(QString()).startsWith(staffError), qPrintable(s.staffError.value_or(QString())));
        QCOMPARE(s.staffError.has_value(), !staffError.isEmpty());
        QCOMPARE(s.callerScope, permScope(callerScope));
        // The catalogue arrives even when the staff list fails, so one failed load does not stop
        // the others.
        QVERIFY(s.catalogue.has_value());
    }

    // Two quick selections: the first one's answer, arriving last, is dropped.
    void lateSnapshotIsDropped() {
        PermRig rig;
        rig.start();
        FakeReply slow = FakeReply::json(permSnapshotReply(u"cbt.edit"_s));
        // A held reply is kept back by the backend until releaseHeld, which makes the order of the
        // two answers certain instead of a matter of timing.
        slow.held = true;
        rig.backend().on("GET", permMemberPath(5), slow);
        QCoro::Task<> first = rig.controller()->selectStaff(rig.member(5));
        // Waits until the first request has really reached the backend; otherwise the second
        // selection might overtake it before it was sent.
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        rig.select(9, permSnapshotReply(u"fee.manage"_s));
        rig.backend().releaseHeld();
        // Waiting for the first selection to finish makes sure its late answer has been handled
        // before the state is checked.
        QCoro::waitFor(std::move(first));
        QCOMPARE(rig.state().selectedId, std::optional<qint64>(9));
        QCOMPARE(rig.state().working, QStringList{u"fee.manage"_s});
    }

    void saveSendsGrantsThenRevokes() {
        PermRig rig;
        rig.start();
        rig.select(5, permSnapshotReply(u"cbt.edit push.send"_s));
        // The hidden push.send counts among the working codes from the moment the member is
        // loaded.
        QCOMPARE(rig.state().working.size(), 2);
        QVERIFY(rig.controller()->setCode(u"fee.manage"_s, true));
        QVERIFY(rig.controller()->setCode(u"cbt.edit"_s, false));
        // save returns whether the caller should be asked to limit a new manager, not whether it
        // succeeded; here there is nothing to ask.
        QVERIFY(!QCoro::waitFor(rig.controller()->save()));
        const QList<RecordedRequest> sent = rig.backend().requests();
        QStringList order;
        // Only the POST requests are compared, since the loads and the reading after the save are
        // recorded in the same list.
        for (const RecordedRequest& request : sent) {
            if (request.method == "POST") {
                order.append(request.path);
            }
        }
        QCOMPARE(order, (QStringList{kPermGrant, kPermRevoke}));
        QCOMPARE(rig.bodies(kPermGrant).first(), Json::parse(R"({"staff_id":5,"permissions":["fee.manage"]})"));
        QCOMPARE(rig.bodies(kPermRevoke).first(), Json::parse(R"({"staff_id":5,"permissions":["cbt.edit"]})"));
        QCOMPARE(rig.state().infoMessage, std::optional(u"Saved 1 grant(s) and 1 revoke(s)."_s));
        // The hidden code the member holds stays held.
        QVERIFY(rig.state().held.contains(u"push.send"_s));
        QCOMPARE(rig.state().held, rig.state().working);
        // Nothing the member was not asked to refresh: no session refresh for someone else.
        QCOMPARE(rig.session.count(u"/me/permissions"_s), 0);

        QCOMPARE(rig.session.count(permMemberPath(5)), 2);  // read again after the save

        // After the first save, held and working agree, so the plan is empty and the save ends
        // with a message before any request.
        QVERIFY(!QCoro::waitFor(rig.controller()->save()));
        QCOMPARE(rig.state().infoMessage, std::optional(u"No changes to save."_s));
        QCOMPARE(rig.backend().requests("POST", kPermGrant).size(), 1);
        QCOMPARE(rig.session.count(permMemberPath(5)), 2);  // nothing sent, nothing read
    }

    void failedGrantStopsBeforeRevokes() {
        PermRig rig;
        rig.start();
        rig.select(5, permSnapshotReply(u"cbt.edit"_s));
        // A 403 is a clear refusal, so the change is taken as not made: the message stands without
        // any added note and the held codes stay as they were.
        rig.backend().on("POST", kPermGrant,
                         FakeReply::json(403, R"({"success":false,"message":"Access denied."})"));
        rig.controller()->setCode(u"fee.manage"_s, true);
        rig.controller()->setCode(u"cbt.edit"_s, false);
        QCoro::waitFor(rig.controller()->save());
        QCOMPARE(rig.state().errorMessage, std::optional(u"Access denied."_s));
        QVERIFY(!rig.state().saving);
        QCOMPARE(rig.state().held, QStringList{u"cbt.edit"_s});
        // The revoke belongs to the same save but is not tried after a refused grant, so the
        // member does not end up with only the removal applied.
        QCOMPARE(rig.backend().requests("POST", kPermRevoke).size(), 0);
        // The same lists go again.
        rig.book.answerOn(rig.backend());
        QCoro::waitFor(rig.controller()->save());
        // Two grants are the refused one and its repeat. The ticks survived the failure, so no
        // edit had to be made again.
        QCOMPARE(rig.backend().requests("POST", kPermGrant).size(), 2);
        QCOMPARE(rig.backend().requests("POST", kPermRevoke).size(), 1);
        QVERIFY(!rig.state().errorMessage);
    }

    // A grant or revoke that may have been made (its reply cut, or a 500 or 502 after the server may have applied
    // it) reads the member's permissions again: the boxes keep their edits, and a second save sends only what the
    // server does not hold yet, never a grant it would answer "already held". Grants the server applied before a
    // failed revoke count as held.
    void changeThatMayHaveBeenMadeReadsTheMemberAgain_data() {
        QTest::addColumn<QString>("failing");  // the request that fails: "grant" or "revoke"
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("applied");  // the server applied it before failing
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("grantsAgain");   // the second save grants fee.manage again
        QTest::addColumn<bool>("revokesAgain");  // the second save revokes cbt.edit again
        // The server would report one grant, but the connection drops before the reply, so the
        // client cannot know whether the grant was made.
        FakeReply cut = FakeReply::json(R"({"success":true,"granted":1,"skipped":[]})");
        cut.drop = FakeReply::Drop::BeforeReply;
        const FakeReply failed = FakeReply::json(500, R"({"success":false,"message":"Try later."})");
        // Uses the words of a refusal with status 502. The status decides, so this still counts as
        // a change that may have been made.
        const FakeReply gateway = FakeReply::json(502, R"({"message":"Permission denied"})");
        const QString closed = u"The server closed the connection before the reply was complete."_s;
        // The member read again already holds fee.manage, so the second save sends only the revoke
        // that the first one did not reach.
        QTest::newRow("grant made, reply cut") << u"grant"_s << cut << true << closed << false << true;
        QTest::newRow("grant not made, 502 in a refusal's words")
            << u"grant"_s << gateway << false << u"Permission denied."_s << true << true;
        // The grant went through before the revoke failed and the revoke was applied too, so
        // nothing is left for the second save to send.
        QTest::newRow("revoke made, 500") << u"revoke"_s << failed << true << u"Try later."_s << false << false;
        QTest::newRow("revoke not made, 500") << u"revoke"_s << failed << false << u"Try later."_s << false << true;
    }
    void changeThatMayHaveBeenMadeReadsTheMemberAgain() {
        QFETCH(QString, failing);
        QFETCH(FakeReply, reply);
        QFETCH(bool, applied);
        QFETCH(QString, words);
        QFETCH(bool, grantsAgain);
        QFETCH(bool, revokesAgain);
        PermRig rig;
        rig.start();
        rig.select(5, permSnapshotReply(u"cbt.edit"_s));
        const bool granting = failing == u"grant";
        FakePermissionBook* book = &rig.book;
        // Only the failing request is replaced. In the revoke rows the grant before it is still
        // answered by the book, which records it.
        rig.backend().on(
            "POST", granting ? kPermGrant : kPermRevoke, [book, reply, applied, granting](const RecordedRequest&) {
                if (applied) {
                    // Sets what the server would hold at that point: after an applied grant
                    // cbt.edit is still there, because the revoke has not been sent; after an
                    // applied revoke only fee.manage remains.
                    book->set(5, granting ? QStringList{u"cbt.edit"_s, u"fee.manage"_s} : QStringList{u"fee.manage"_s});
                }
                return reply;
            });
        const QString memberPath = u"/admin/permissions/staff/5"_s;
        const qsizetype readsBefore = rig.backend().requests("GET", memberPath).size();
        rig.controller()->setCode(u"fee.manage"_s, true);
        rig.controller()->setCode(u"cbt.edit"_s, false);
        QCoro::waitFor(rig.controller()->save());

        // The server's words come first and the note that the change may have been made follows
        // after one blank.
        QCOMPARE(rig.state().errorMessage, std::optional(words + u' ' + kWriteMayHaveBeenMade));
        QVERIFY(!rig.state().saving);
        // One further read after the failed save, and not more, brings the held codes up to date.
        QCOMPARE(rig.backend().requests("GET", memberPath).size(), readsBefore + 1);
        QStringList held = rig.state().held;
        QStringList onServer = rig.book.codes(5);
        // Sorted on both sides, because only the set of codes matters here and not the order the
        // server gives them in.
        held.sort();
        onServer.sort();
        QCOMPARE(held, onServer);
        // The reading refreshes what is held but not the boxes, so the edits remain and the next
        // plan is their difference from the fresh state.
        QCOMPARE(rig.state().working, QStringList{u"fee.manage"_s});

        rig.book.answerOn(rig.backend());
        // Counted just before the second save, since the first one already sent one or both kinds
        // of request.
        const qsizetype grantsBefore = rig.backend().requests("POST", kPermGrant).size();
        const qsizetype revokesBefore = rig.backend().requests("POST", kPermRevoke).size();
        QCoro::waitFor(rig.controller()->save());
        QCOMPARE(rig.backend().requests("POST", kPermGrant).size(), grantsBefore + (grantsAgain ? 1 : 0));
        QCOMPARE(rig.backend().requests("POST", kPermRevoke).size(), revokesBefore + (revokesAgain ? 1 : 0));
        QVERIFY(!rig.state().errorMessage);
        QCOMPARE(rig.state().held, QStringList{u"fee.manage"_s});
        QCOMPARE(rig.book.codes(5), QStringList{u"fee.manage"_s});
    }

    // One's own row: ticks are refused, removals go in one revoke, and the session is refreshed.
    void ownSaveRefreshesTheSession() {
        PermRig rig;
        rig.start();
        rig.select(1, permSnapshotReply(u"permission.assign fee.manage cbt.edit"_s));
        QVERIFY(rig.state().selectedIsSelf);
        QVERIFY(!rig.controller()->canEditScope());
        QVERIFY(!rig.controller()->setCode(u"fee.edit"_s, true));
        QVERIFY(!rig.controller()->isCodeEnabled(u"fee.edit"_s));
        // Ticking the cbt group would add cbt.manage, but on one's own row it changes nothing, so
        // the three codes loaded stay three.
        rig.controller()->setGroup(u"cbt"_s, true);
        QCOMPARE(rig.state().working.size(), 3);
        QCoro::waitFor(rig.controller()->save());
        // An empty plan on one's own row gives this text instead of the usual "No changes to
        // save."
        QCOMPARE(rig.state().infoMessage, std::optional(u"You cannot grant permissions to yourself."_s));
        QVERIFY(rig.controller()->setCode(u"fee.manage"_s, false));
        QVERIFY(rig.controller()->setCode(u"cbt.edit"_s, false));
        QCoro::waitFor(rig.controller()->save());
        QCOMPARE(rig.backend().requests("POST", kPermRevoke).size(), 1);
        // The codes go in the order they were held, and both removals travel in a single request.
        QCOMPARE(rig.bodies(kPermRevoke).first()["permissions"], Json::parse(R"(["fee.manage","cbt.edit"])"));
        QCOMPARE(rig.state().infoMessage, std::optional(u"Saved 2 revoke(s). Self-grants are not allowed."_s));
        // One refresh in total: the earlier save without changes did not cause one.
        QCOMPARE(rig.session.count(u"/me/permissions"_s), 1);
    }

    void bypassMemberIsReadOnly() {
        PermRig rig;
        rig.start();
        rig.select(9, permSnapshotReply(u"fee.manage"_s, u"none"_s, true));
        QVERIFY(rig.state().selectedIsBypass);
        QVERIFY(!rig.controller()->setCode(u"fee.manage"_s, false));
        QVERIFY(!rig.controller()->setGroup(u"fee"_s, false));
        // Gives no result to check, so the unchanged working list below shows that it did nothing
        // for a bypass member.
        rig.controller()->selectAll();
        QCOMPARE(rig.state().working, QStringList{u"fee.manage"_s});
        QVERIFY(!QCoro::waitFor(rig.controller()->save()));
        QVERIFY(rig.backend().requests("POST", kPermGrant).isEmpty());
        QVERIFY(!rig.controller()->canEditScope());
    }

    // After a save that makes the member a manager, only an unrestricted caller is asked to limit them.
    void limitQuestion_data() {
        QTest::addColumn<QString>("callerScope");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("asked");
        QTest::newRow("new manager") << u"none"_s << QString() << true;
        // The scope contains the assign code itself, so this caller may grant it and the save goes
        // through, but without the question.
        QTest::newRow("scoped caller") << u"permission.assign"_s << QString() << false;
        // The member was a manager before the save, so the question does not come up again.
        // Removing fee.manage gives the save something to send.
        QTest::newRow("already a manager") << u"none"_s << u"permission.assign fee.manage"_s << false;
    }
    void limitQuestion() {
        QFETCH(QString, callerScope);
        QFETCH(QString, held);
        PermRig rig;
        // Replaces the caller's own snapshot before start, which is when their scope is read.
        rig.backend().on("GET", permMemberPath(1),
                         FakeReply::json(permSnapshotReply(u"permission.assign"_s, callerScope)));
        rig.start();
        rig.select(5, permSnapshotReply(held));
        rig.controller()->setCode(u"permission.assign"_s, true);
        // Matters only in the row where fee.manage is held; in the others the code is absent and
        // this changes nothing.
        rig.controller()->setCode(u"fee.manage"_s, false);
        QTEST(QCoro::waitFor(rig.controller()->save()), "asked");
        // Follows the codes read after the save, so it is true in each row, whether the assign
        // code was new or held before.
        QVERIFY(rig.state().selectedHoldsAssign);
        QCOMPARE(rig.controller()->canEditScope(), callerScope == u"none"_s);
    }

    // The scope card follows what was last loaded or saved, not a tick.
    void scopeCardNeedsASavedManager() {
        PermRig rig;
        FakeReply held = FakeReply::json(permSnapshotReply(u"permission.assign"_s));
        held.held = true;
        rig.backend().on("GET", permMemberPath(1), held);
        // Not waited for, because start cannot finish while the caller's own snapshot is held
        // back.
        QCoro::Task<> starting = rig.controller()->start();
        // Shows that the loads run side by side: the catalogue is there although the own snapshot
        // has not been answered.
        QTRY_VERIFY(rig.state().catalogue.has_value());
        rig.select(5, permSnapshotReply(u"permission.assign"_s));
        QVERIFY(!rig.controller()->canEditScope());  // the caller's own scope is not known yet
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        rig.backend().releaseHeld();
        QCoro::waitFor(std::move(starting));
        // The same selection becomes editable once the caller's scope is known to be unrestricted,
        // without selecting the member again.
        QVERIFY(rig.controller()->canEditScope());
        rig.select(9, permSnapshotReply(QString()));
        // The tick makes member 9 a manager only in the working list, and the card waits until
        // that has been saved.
        rig.controller()->setCode(u"permission.assign"_s, true);
        QVERIFY(!rig.controller()->canEditScope());
    }

    void scopeSave_data() {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("scopeAfter");
        // push.send is hidden from the groups but still counts, so the message speaks of three.
        QTest::newRow("limit to three")
            << u"none"_s << u"fee.manage cbt.edit push.send"_s << 200 << QByteArray(R"({"success":true})")
            << QByteArray(R"(["fee.manage","cbt.edit","push.send"])") << u"Scope saved (3 leaf/leaves)."_s
            << u"fee.manage cbt.edit push.send"_s;
        // The expected body is the JSON text null, which is a request that is sent; an empty
        // column means that no request goes out at all.
        QTest::newRow("back to unrestricted") << u"fee.manage cbt.edit"_s << QString() << 200 << QByteArray(R"({"success":true})")
                                              << QByteArray("null") << u"Scope cleared (unrestricted)."_s << u"none"_s;
        QTest::newRow("same codes, other order")
            << u"fee.manage cbt.edit"_s << u"cbt.edit fee.manage"_s << 200 << QByteArray(R"({"success":true})") << QByteArray()
            << u"No scope change to save."_s << u"fee.manage cbt.edit"_s;
        QTest::newRow("unrestricted stays") << u"none"_s << QString() << 200 << QByteArray(R"({"success":true})") << QByteArray()
                                            << u"No scope change to save."_s << u"none"_s;
        // An empty info text marks the refused row: an error is expected in its place, and the
        // scope stays at fee.manage.
        QTest::newRow("refused") << u"fee.manage"_s << u"cbt.edit"_s
                                 << 400 << QByteArray(R"({"success":false,"message":"Not allowed."})")
                                 << QByteArray(R"(["cbt.edit"])") << QString() << u"fee.manage"_s;
    }
    void scopeSave() {
        QFETCH(QString, scope);
        QFETCH(QString, pending);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, sent);
        QFETCH(QString, info);
        QFETCH(QString, scopeAfter);
        PermRig rig;
        rig.backend().on("POST", kPermScope, FakeReply::json(status, reply));
        rig.start();
        rig.select(5, permSnapshotReply(u"permission.assign"_s, scope));
        // The pending scope starts from the loaded one, with "none" shown as an empty list.
        QCOMPARE(rig.state().pendingScope, permCodes(scope == u"none"_s ? QString() : scope));
        QCoro::waitFor(rig.controller()->saveScope(permCodes(pending)));
        const QList<Json> bodies = rig.bodies(kPermScope);
        QCOMPARE(bodies.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            QCOMPARE(bodies.first()["grantable_scope"], Json::parse(sent.toStdString()));
        }
        QCOMPARE(rig.state().infoMessage.value_or(QString()), info);
        // Exactly one of the two messages is set, so a refusal may not leave a success text
        // behind.
        QCOMPARE(rig.state().errorMessage.has_value(), info.isEmpty());
        QCOMPARE(rig.state().selectedScope, permScope(scopeAfter));
        QVERIFY(!rig.state().saving);
    }

    // Reload keeps the selection and reads the member again, dropping unsaved edits.
    void reloadSelectsTheMemberAgain() {
        PermRig rig;
        rig.start();
        rig.select(5, permSnapshotReply(u"cbt.edit"_s));
        rig.controller()->setCode(u"fee.manage"_s, true);
        QCoro::waitFor(rig.controller()->reload());
        QCOMPARE(rig.state().selectedId, std::optional<qint64>(5));
        QCOMPARE(rig.state().working, QStringList{u"cbt.edit"_s});
        // One read from the selection and one from the reload; the count of the catalogue is 2 in
        // the same way, from start and reload.
        QCOMPARE(rig.session.count(permMemberPath(5)), 2);
        QCOMPARE(rig.session.count(kPermCatalogue), 2);
    }

    void searchMatchesNameDepartmentAndRole_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("all") << QString() << QList<qint64>{1, 5, 9};
        // The query is trimmed and compared without regard to case, so it matches inside
        // "Administration".
        QTest::newRow("department, any case, blanks") << u"  ADMIN "_s << QList<qint64>{1};
        QTest::newRow("role title") << u"teach"_s << QList<qint64>{5};
        // A query found in no name, department or role gives an empty list and does not fall back
        // to showing everyone.
        QTest::newRow("phone finds nobody") << u"0803"_s << QList<qint64>{};
    }
    void searchMatchesNameDepartmentAndRole() {
        QFETCH(QString, query);
        PermRig rig;
        rig.start();
        rig.controller()->setSearch(query);
        QList<qint64> ids;
        // The matches come in the order of the staff list, so the expected ids are compared in
        // that order too.
        for (const ActiveStaff& member : rig.controller()->filteredStaff()) {
            ids.append(member.id);
        }
        QTEST(ids, "ids");
    }
};

QTEST_MAIN(TstPermissions)
#include "tst_permissions.moc"
