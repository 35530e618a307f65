// The subject repository's provider follows the client and the session's token only; the permission gate
// follows "result.edit".

#include <QtTest>

#include "core/api/api_client.h"
#include "shells/staff/data/subject_providers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

namespace {

// Holds the session the tests switch. The overridden authSessionProvider watches it, so setting it
// reaches the providers that depend on the session.
inline const auto testSessionProvider = StateProvider<AuthSession>(AuthSession{});

AuthSession staffSession(QString token, QStringList permissions) {
    AuthSession session;
    session.token = std::move(token);
    session.shell = u"staff"_s;
    session.permissions = std::move(permissions);
    return session;
}

// The client is declared before the container because the container's overrides use it. It stays
// the same for the whole rig, so a new repository can only come from the session.
struct SubjectRig {
    std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>(
        QUrl(u"http://127.0.0.1:9"_s), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{});
    ProviderContainer container{{
        authSessionProvider.overrideWith([](Ref& ref) { return readyTask(ref.watch(testSessionProvider)); }),
        apiClientProvider.overrideWithValue(api),
    }};

    // Waits for the session's future after setting it, so providers read next see the new session
    // settled.
    void setSession(AuthSession session) {
        container.read(testSessionProvider.controller())->set(std::move(session));
        QCoro::waitFor(container.readFuture(authSessionProvider));
    }
};

}  // namespace

class TstSubjectProviders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void repositoryIsRebuiltForANewTokenOnly() {
        SubjectRig rig;
        rig.setSession(staffSession(u"t1"_s, {}));
        const auto first = rig.container.read(subjectRepositoryProvider);
        QVERIFY(first);

        // Same token, other permissions: the very same repository has to come back.
        rig.setSession(staffSession(u"t1"_s, {u"result.edit"_s}));
        QCOMPARE(rig.container.read(subjectRepositoryProvider), first);

        rig.setSession(staffSession(u"t2"_s, {}));
        const auto second = rig.container.read(subjectRepositoryProvider);
        QVERIFY(second != first);

        // Signing out empties the token, which also counts as a change and rebuilds the
        // repository.
        rig.setSession(AuthSession{});
        QVERIFY(rig.container.read(subjectRepositoryProvider) != second);
    }

    // The token stays "t" throughout, so only permissions, shell and full access vary. Another
    // permission does not open the gate, and "result.edit" does so only in the staff shell.
    void gateFollowsThePermission() {
        SubjectRig rig;
        rig.setSession(staffSession(u"t"_s, {u"attendance.manage"_s}));
        QVERIFY(!rig.container.read(canManageSubjectsProvider));
        rig.setSession(staffSession(u"t"_s, {u"result.edit"_s}));
        // Reads the provider repeatedly until it holds, as the change may need a turn of the event
        // loop.
        QTRY_VERIFY(rig.container.read(canManageSubjectsProvider));
        AuthSession parent = staffSession(u"t"_s, {u"result.edit"_s});
        parent.shell = u"parent"_s;
        rig.setSession(parent);
        QTRY_VERIFY(!rig.container.read(canManageSubjectsProvider));
        AuthSession owner = staffSession(u"t"_s, {});
        // Full access opens the gate with an empty permission list.
        owner.fullAccess = true;
        rig.setSession(owner);
        QTRY_VERIFY(rig.container.read(canManageSubjectsProvider));
    }
};

QTEST_GUILESS_MAIN(TstSubjectProviders)
#include "tst_subject_providers.moc"
