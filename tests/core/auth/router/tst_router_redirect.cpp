// The router's redirect: which page fits each app mode.

#include <QtTest>

#include "core/auth/router/router_redirect.h"

using namespace Qt::StringLiterals;
using zorvi::AppMode;
using zorvi::RouterRedirect;

// Calls RouterRedirect directly, without a router or pages, as a function of mode, location and
// shell. The table gives every row a fresh object, so the answer depends on those three values
// alone. The remaining tests keep one object across several calls, because it remembers a forced
// password change until a later mode clears it. The declaration here lets AppMode travel through
// the test table as a column type.
Q_DECLARE_METATYPE(zorvi::AppMode)

namespace {

// Stands for nullopt in the expected column. It has no leading slash, so it cannot be confused
// with a redirect target.
const QString kStay = u"(stay)"_s;

// Takes the location before the shell, while the table's rows give the shell first; both are
// strings, so a mix-up would compile.
QString run(RouterRedirect& redirect, AppMode mode, const QString& location, const std::optional<QString>& shell) {
    return redirect(mode, location, shell).value_or(kStay);
}

}  // namespace

class TstRouterRedirect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void table_data() {
        QTest::addColumn<AppMode>("mode");
        QTest::addColumn<QString>("shell");  // empty: no settled session
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");

        // Streams the values in the order the columns were added, which QTest requires.
        const auto row = [](const char* name, AppMode mode, const QString& shell, const QString& location,
                            const QString& expected) { QTest::newRow(name) << mode << shell << location << expected; };
        row("loading: start", AppMode::Loading, {}, u"/"_s, u"/splash"_s);
        // The splash must stand while loading, or it would redirect to itself.
        row("loading: splash stays", AppMode::Loading, {}, u"/splash"_s, kStay);
        row("loading: login", AppMode::Loading, {}, u"/login"_s, u"/splash"_s);
        // A known shell makes no difference while loading.
        row("loading: workspace", AppMode::Loading, u"staff"_s, u"/staff/home"_s, u"/splash"_s);

        row("none: start", AppMode::None, {}, u"/"_s, u"/login"_s);
        row("none: splash", AppMode::None, {}, u"/splash"_s, u"/login"_s);
        row("none: login stays", AppMode::None, {}, u"/login"_s, kStay);
        // Signed out, two pages stay open: "/login" and "/student/login". Other student pages lead
        // to "/login", as the next row shows.
        row("none: student login stays", AppMode::None, {}, u"/student/login"_s, kStay);
        row("none: student exams", AppMode::None, {}, u"/student/exams"_s, u"/login"_s);
        row("none: workspace", AppMode::None, {}, u"/parent/home"_s, u"/login"_s);
        row("none: notifications", AppMode::None, {}, u"/notifications"_s, u"/login"_s);
        row("none: change password", AppMode::None, {}, u"/change-password"_s, u"/login"_s);

        row("must change: start", AppMode::MustChangePassword, u"staff"_s, u"/"_s, u"/change-password"_s);
        row("must change: home", AppMode::MustChangePassword, u"staff"_s, u"/staff/home"_s, u"/change-password"_s);
        // Notifications stay open to students and adults, but not while a password change is due.
        row("must change: notifications", AppMode::MustChangePassword, u"staff"_s, u"/notifications"_s,
            u"/change-password"_s);
        row("must change: stays", AppMode::MustChangePassword, u"staff"_s, u"/change-password"_s, kStay);

        row("student: start", AppMode::Student, {}, u"/"_s, u"/student/exams"_s);
        row("student: login", AppMode::Student, {}, u"/login"_s, u"/student/exams"_s);
        row("student: student login", AppMode::Student, {}, u"/student/login"_s, u"/student/exams"_s);
        row("student: exams stay", AppMode::Student, {}, u"/student/exams"_s, kStay);
        row("student: attempt stays", AppMode::Student, {}, u"/student/attempt"_s, kStay);
        row("student: essay stays", AppMode::Student, {}, u"/student/essay"_s, kStay);
        row("student: notifications stay", AppMode::Student, {}, u"/notifications"_s, kStay);
        // "/student" alone is not treated as a student page, unlike the paths below it.
        row("student: bare prefix", AppMode::Student, {}, u"/student"_s, u"/student/exams"_s);
        // Student mode ignores the shell: even "staff" does not open the staff pages.
        row("student: staff workspace", AppMode::Student, u"staff"_s, u"/staff/home"_s, u"/student/exams"_s);

        row("adult: start", AppMode::Adult, u"parent"_s, u"/"_s, u"/parent/home"_s);
        row("adult: splash", AppMode::Adult, u"proprietor"_s, u"/splash"_s, u"/proprietor/home"_s);
        row("adult: login", AppMode::Adult, u"staff"_s, u"/login"_s, u"/staff/home"_s);
        row("adult: student page", AppMode::Adult, u"staff"_s, u"/student/exams"_s, u"/staff/home"_s);
        row("adult: own home stays", AppMode::Adult, u"parent"_s, u"/parent/home"_s, kStay);
        // An adult may stay only in the workspace of their own shell; another shell's home leads
        // back to their own.
        row("adult: parent on staff home", AppMode::Adult, u"parent"_s, u"/staff/home"_s, u"/parent/home"_s);
        row("adult: staff on proprietor", AppMode::Adult, u"staff"_s, u"/proprietor/home"_s, u"/staff/home"_s);
        row("adult: notifications stay", AppMode::Adult, u"parent"_s, u"/notifications"_s, kStay);
        row("adult: voluntary change stays", AppMode::Adult, u"staff"_s, u"/change-password"_s, kStay);
        row("adult: admin shell goes to staff", AppMode::Adult, u"admin"_s, u"/"_s, u"/staff/home"_s);
        // An unknown shell is treated as staff throughout, so "/staff/..." counts as its own
        // workspace.
        row("adult: admin shell stays on staff pages", AppMode::Adult, u"admin"_s, u"/staff/anything"_s, kStay);
        // The shell is compared case-sensitively: "Parent" is not "parent", falls back to staff,
        // and "/parent/home" is then someone else's workspace.
        row("adult: shell in another case", AppMode::Adult, u"Parent"_s, u"/parent/home"_s, u"/staff/home"_s);
        row("adult: no settled session", AppMode::Adult, {}, u"/parent/home"_s, u"/staff/home"_s);
        row("adult: unknown segment", AppMode::Adult, u"staff"_s, u"/reports"_s, u"/staff/home"_s);
        // Only the first segment decides, so a deeper path under "/staff" stays even where no such
        // page may exist.
        row("adult: deeper own page", AppMode::Adult, u"staff"_s, u"/staff/home/extra"_s, kStay);
        // The first segment of "//staff" is empty, not "staff", so the path does not pass as a
        // staff page.
        row("adult: empty segment", AppMode::Adult, u"staff"_s, u"//staff"_s, u"/staff/home"_s);
    }
    void table() {
        QFETCH(AppMode, mode);
        QFETCH(QString, shell);
        QFETCH(QString, location);
        QFETCH(QString, expected);
        // A fresh object per row keeps a forced change in one row from altering the next. The row
        // for a voluntary change relies on this.
        RouterRedirect redirect;
        // Turns the table's empty shell back into nullopt, the form in which the redirect is told
        // that no session has settled.
        QCOMPARE(run(redirect, mode, location, shell.isEmpty() ? std::nullopt : std::optional(shell)), expected);
    }

    void forcedChangeGoesHomeOnceAfterTheChange() {
        RouterRedirect redirect;
        // The call in MustChangePassword mode sets the flag, whatever the location.
        QCOMPARE(run(redirect, AppMode::MustChangePassword, u"/"_s, u"parent"_s), u"/change-password"_s);
        QVERIFY(redirect.forcedChange());
        QCOMPARE(run(redirect, AppMode::MustChangePassword, u"/change-password"_s, u"parent"_s), kStay);
        // The change succeeded: the first redirect leaves the page, and clears the flag.
        QCOMPARE(run(redirect, AppMode::Adult, u"/change-password"_s, u"parent"_s), u"/parent/home"_s);
        QVERIFY(!redirect.forcedChange());
        // Opened later by choice, the page stays.
        QCOMPARE(run(redirect, AppMode::Adult, u"/change-password"_s, u"parent"_s), kStay);
    }

    void forcedChangeIsClearedBySigningOutOrStudentMode_data() {
        QTest::addColumn<AppMode>("between");
        QTest::newRow("signed out") << AppMode::None;
        QTest::newRow("student") << AppMode::Student;
    }
    void forcedChangeIsClearedBySigningOutOrStudentMode() {
        QFETCH(AppMode, between);
        RouterRedirect redirect;
        // Called for its effect on the flag; the answer is already covered by the table.
        run(redirect, AppMode::MustChangePassword, u"/"_s, u"staff"_s);
        run(redirect, between, u"/login"_s, std::nullopt);
        QVERIFY(!redirect.forcedChange());
        // With the flag still set this would answer "/staff/home", sending away a user who opened
        // the page by choice in a later session.
        QCOMPARE(run(redirect, AppMode::Adult, u"/change-password"_s, u"staff"_s), kStay);
    }

    void loadingKeepsTheForcedChange() {
        RouterRedirect redirect;
        run(redirect, AppMode::MustChangePassword, u"/"_s, u"staff"_s);
        // Loading can come between the password change and Adult mode. If it cleared the flag, the
        // next Adult call on "/change-password" would stay there instead of going home.
        run(redirect, AppMode::Loading, u"/change-password"_s, std::nullopt);
        QVERIFY(redirect.forcedChange());
    }
};

// No widgets are involved, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TstRouterRedirect)
#include "tst_router_redirect.moc"
