// The User Permissions screen and the grantable-scope editor over the fake backend, driven as a person would:
// both layouts, picking a member, ticking, saving with its banners, the rows of one's own and of the proprietor,
// what the server did not apply, rows that wait for the permissions they show, and a new manager limited
// through the dialog and the sheet.

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QStyleOptionButton>
#include <QtTest>
#include <algorithm>

#include "core/auth/token_store.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/focus_mark.h"
#include "core/ui/icon_button.h"
#include "core/ui/list_tile.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/segmented_button.h"
#include "core/ui/tab_view.h"
#include "core/ui/text_field.h"
#include "shells/staff/screens/admin/permission_management_screen.h"
#include "shells/staff/screens/admin/scope_editor_sheet.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/fake_permission_book.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/screenshots.h"
#include "tests/support/text_fit.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

const QString kPermScreenToken = u"h.eyJ1c2VyX2lkIjoxfQ.s"_s;
const QString kPermScreenGrant = u"/admin/permissions/grant"_s;
const QString kPermScreenRevoke = u"/admin/permissions/revoke"_s;
const QString kPermScreenScope = u"/admin/permissions/scope"_s;

QString permScreenMember(qint64 id) {
    return u"/admin/permissions/staff/"_s + QString::number(id);
}

QByteArray permScreenSnapshot(const char* codes, const char* scope = "null", bool bypass = false) {
    return QByteArray(R"({"success":true,"permissions":)") + codes + R"(,"grantable_scope":)" + scope +
           R"(,"is_bypass_role":)" + (bypass ? "true" : "false") + "}";
}

FakeReply permScreenHeld(FakeReply reply) {
    reply.held = true;
    return reply;
}

// Clicks a box where its indicator is, as a person does.
void permScreenClick(QCheckBox* box) {
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// The box shows the kit's ring, and only while it has the focus: the two outer pixels of its leading and of its
// top edge are the mark's. The focused box is saved as a screenshot under the prefix.
void permScreenRingOnFocus(QCheckBox* box, const QString& screenshot) {
    QVERIFY(box);
    const auto edges = [box] {
        const QImage picture = box->grab().toImage();
        const int y = picture.height() / 2;
        return QList<QRgb>{picture.pixel(0, y), picture.pixel(1, y), picture.pixel(12, 0), picture.pixel(12, 1)};
    };
    const QList<QRgb> ring(4, focusMark::color().rgb());
    box->clearFocus();
    QVERIFY(edges() != ring);
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(edges(), ring);
    QVERIFY(!saveScreenshot(box->parentWidget()->parentWidget(), screenshot + box->objectName().section(u':', 0, 0))
                 .isNull());
    box->clearFocus();
    QVERIFY(edges() != ring);
}

QStringList permScreenSorted(QStringList codes) {
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The codes whose rows are ticked, sorted.
QStringList permScreenTicked(PermissionManagementScreen* screen) {
    QStringList shown;
    for (const QString& code : {u"school.settings"_s, u"permission.assign"_s, u"cbt.manage"_s, u"cbt.edit"_s,
                                u"fee.manage"_s, u"fee.edit"_s}) {
        if (screen->codeBox(code) && screen->codeBox(code)->isChecked()) {
            shown.append(code);
        }
    }
    return permScreenSorted(shown);
}

// The signed-in manager is staff member 1 (unrestricted unless the test says otherwise). The members'
// permissions live in the book, which the saves change.
struct PermScreenRig {
    SessionHold hold;
    AuthScreenFixture f;
    FakePermissionBook book{f.backend};
    PermissionManagementScreen* screen = nullptr;

    explicit PermScreenRig(int width = 1100, int height = 760) : f({sessionFromTest(&hold)}) {
        f.storage->setEntry(TokenStore::kToken, kPermScreenToken);
        setTestSession(*f.container, makeSession(u"staff"_s, {u"permission.assign"_s}, false, 1, kPermScreenToken));
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        f.window.resize(width, height);
        backend().on("GET", u"/admin/staff/permission/active-staff"_s, FakeReply::json(R"({"status":"success","data":[
                         {"id":1,"staff_id":"ST-001","full_name":"Adaeze Okafor","department":"Administration",
                          "role_title":"Principal"},
                         {"id":2,"staff_id":"ST-014","full_name":"Musa Bello","department":" Sciences ",
                          "role_title":"Class Teacher"},
                         {"id":4,"full_name":"Chief Tunde Adeyemi","role_title":"Proprietor"},
                         {"id":7,"full_name":"Ibrahim Yusuf"}]})"));
        backend().on("GET", u"/admin/permissions/catalogue"_s, FakeReply::json(R"({"success":true,"modules":[
            {"module":"fee","permissions":[{"id":1,"name":"fee.manage","description":"Manage fee records"},
                                           {"id":2,"name":"fee.edit","description":""}]},
            {"module":"cbt","permissions":[{"id":3,"name":"cbt.manage","description":"Create exams"},
                                           {"id":4,"name":"cbt.edit","description":"Edit exams"}]},
            {"module":"settings","permissions":[{"id":5,"name":"school.settings","description":"Edit settings"}]},
            {"module":"push","permissions":[{"id":6,"name":"push.send","description":"Push"}]},
            {"module":"administration","permissions":[{"id":7,"name":"permission.assign","description":"Grant"}]}]})"));
        book.set(1, QStringList{u"permission.assign"_s});
        book.set(2, QStringList{u"cbt.edit"_s, u"fee.edit"_s, u"push.send"_s});
        book.set(4, {{}, std::nullopt, true});
        book.set(7, QStringList());
        backend().on("GET", u"/me/permissions"_s, FakeReply::json(R"({"success":true,"permissions":[]})"));
    }
    ~PermScreenRig() {
        hold.open();
        backend().releaseHeld();
    }

    FakeBackend& backend() { return f.backend; }
    const PermissionScreenState& state() { return screen->controller()->state(); }
    // Member 2 is read as at the start, then, when read again, with this reply.
    void readMemberTwoAgainAs(FakeReply again) {
        backend().onSequence(
            "GET", permScreenMember(2),
            {FakeReply::json(permScreenSnapshot(R"(["cbt.edit","fee.edit","push.send"])")), std::move(again)});
    }

    // Opens the screen and waits for its loads (the caller's own scope too, unless its reply is held).
    PermissionManagementScreen* open(bool waitForCallerScope = true) {
        screen = f.show<PermissionManagementScreen>();
        if (!QTest::qWaitFor([this, waitForCallerScope] {
                const PermissionScreenState& s = state();
                return !s.staffLoading && !s.catalogueLoading && (!waitForCallerScope || !s.callerScopeLoading) &&
                       !s.staff.isEmpty();
            })) {
            qWarning("the permission screen did not load");
        }
        return screen;
    }
    // Taps the member's row and waits for their permissions.
    void pick(qint64 id) {
        ListTile* row = screen->staffRow(id);
        QVERIFY(row);
        if (!screen->showsTwoPanes()) {
            screen->tabs()->setCurrentIndex(0);
        }
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(screen->controller()->state().selectedId, std::optional<qint64>(id));
        QTRY_VERIFY(!screen->controller()->isReadingMember());
        QVERIFY(screen->codeBox(u"fee.manage"_s) != nullptr);
        if (!screen->showsTwoPanes()) {
            screen->tabs()->setCurrentIndex(1);
        }
    }
    void save() {
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!state().saving);
    }
    QList<Json> bodies(const QString& path) {
        QList<Json> sent;
        for (const RecordedRequest& request : backend().requests("POST", path)) {
            sent.append(Json::parse(request.body.toStdString()));
        }
        return sent;
    }
    template <typename T>
    T* waitForModal() {
        T* found = nullptr;
        (void)QTest::qWaitFor([&] {
            found = f.window.findChild<T*>();
            return found && found->isVisible();
        });
        return found;
    }
};

}  // namespace

class TstPermissionScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Side by side from 900 px of window width, tabs below; picking a member does not switch tabs.
    void layoutFollowsTheWindow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("twoPanes");
        QTest::newRow("899") << 899 << false;
        QTest::newRow("900") << 900 << true;
    }
    void layoutFollowsTheWindow() {
        QFETCH(int, width);
        QFETCH(bool, twoPanes);
        PermScreenRig rig(width);
        rig.open();
        QCOMPARE(rig.screen->showsTwoPanes(), twoPanes);
        QCOMPARE(rig.screen->tabs()->isVisible(), !twoPanes);
        QCOMPARE(rig.screen->scaffold()->title(), u"User Permissions"_s);
        QCOMPARE(rig.screen->scaffold()->refreshButton()->toolTip(), u"Reload staff and catalogue"_s);
        if (!twoPanes) {
            QCOMPARE(rig.screen->tabs()->pageLabel(0), u"Staff"_s);
            QCOMPARE(rig.screen->tabs()->pageLabel(1), u"Permissions"_s);
            QTest::mouseClick(rig.screen->staffRow(2), Qt::LeftButton);
            QTRY_VERIFY(rig.screen->codeBox(u"fee.manage"_s) != nullptr);
            QTRY_VERIFY(!rig.screen->controller()->isReadingMember());
            QCOMPARE(rig.screen->tabs()->currentIndex(), 0);
            QVERIFY(!saveScreenshot(&rig.f.window, u"permissions_tabs_staff"_s).isNull());
            rig.screen->tabs()->setCurrentIndex(1);
            QVERIFY(!saveScreenshot(&rig.f.window, u"permissions_tabs_catalogue"_s).isNull());
        } else {
            rig.pick(2);
            QVERIFY(rig.screen->headline()->isVisible());
            QVERIFY(!saveScreenshot(&rig.f.window, u"permissions_two_panes"_s).isNull());
        }
        // Resizing across the line moves the panes.
        rig.f.window.resize(twoPanes ? 899 : 900, 760);
        QTRY_COMPARE(rig.screen->showsTwoPanes(), !twoPanes);
    }

    // The staff pane: rows with the "You" badge and the subtitle; the search; a list that cannot be read.
    void staffPane() {
        PermScreenRig rig;
        rig.open();
        QCOMPARE(rig.screen->staffRows().size(), 4);
        QVERIFY(rig.screen->staffRow(1)->titleTrailingWidget() != nullptr);
        QVERIFY(rig.screen->staffRow(2)->titleTrailingWidget() == nullptr);
        QCOMPARE(rig.screen->staffRow(2)->subtitle(), u"Sciences · Class Teacher"_s);
        QCOMPARE(rig.screen->staffRow(7)->subtitle(), QString());
        typeInto(rig.screen->searchField(), u"  SCIENCE "_s);
        QCOMPARE(rig.screen->staffRows().size(), 1);
        QVERIFY(rig.screen->pickMessage()->isVisible());

        PermScreenRig broken;
        broken.backend().on("GET", u"/admin/staff/permission/active-staff"_s,
                            FakeReply::json(R"({"status":"success","data":[{"id":"2","full_name":"Musa"}]})"));
        broken.screen = broken.f.show<PermissionManagementScreen>();
        QTRY_VERIFY(broken.screen->staffErrorBanner()->isVisible());
        QVERIFY(broken.screen->staffErrorBanner()->text().startsWith(u"The server sent "_s));
    }

    // A focused box shows the kit's ring, 2 px along its edge, as every other piece does, where the style drew a
    // pale line around the label: the code boxes and the group boxes alike, on the screen and in the scope editor.
    void boxesShowTheFocusRing() {
        PermScreenRig rig;
        rig.backend().on("GET", permScreenMember(7), FakeReply::json(permScreenSnapshot(R"(["permission.assign"])")));
        rig.open();
        rig.pick(7);
        for (QCheckBox* box : {rig.screen->codeBox(u"fee.manage"_s), rig.screen->groupBox(u"fee"_s)}) {
            permScreenRingOnFocus(box, u"permissions_focused_"_s);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        QTest::mouseClick(rig.screen->editScopeButton(), Qt::LeftButton);
        ScopeEditorSheet* sheet = rig.waitForModal<ScopeEditorSheet>();
        QVERIFY(sheet);
        sheet->setGroupExpanded(u"fee"_s, true);
        for (QCheckBox* box : {sheet->codeBox(u"fee.manage"_s), sheet->groupBox(u"fee"_s)}) {
            permScreenRingOnFocus(box, u"permissions_scope_focused_"_s);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        QPointer<ScopeEditorSheet> watched(sheet);
        sheet->reject();
        QTRY_VERIFY(!watched);
    }

    // With no member picked the pick message shows, even when the catalogue failed.
    void pickMessageBeforeTheCatalogue() {
        PermScreenRig rig;
        rig.backend().on("GET", u"/admin/permissions/catalogue"_s,
                         FakeReply::json(500, R"({"success":false,"message":"Catalogue down."})"));
        rig.open();
        QVERIFY(rig.screen->pickMessage()->isVisible());
        QTest::mouseClick(rig.screen->staffRow(2), Qt::LeftButton);
        QTRY_VERIFY(rig.screen->catalogueErrorBanner()->isVisible());
        QCOMPARE(rig.screen->catalogueErrorBanner()->text(), u"Catalogue down."_s);
    }

    // Tick one code, untick another, save: a grant then a revoke, and the count in the info banner. The hidden
    // code has no row but counts and stays held.
    void aManagerGrantsAndRevokes() {
        PermScreenRig rig;
        rig.open();
        rig.pick(2);
        QCOMPARE(rig.screen->shownGroups(),
                 (QStringList{u"School Settings"_s, u"administration"_s, u"cbt"_s, u"fee"_s}));
        QVERIFY(rig.screen->codeBox(u"push.send"_s) == nullptr);
        QCOMPARE(rig.screen->headline()->text(), u"3 permission(s) selected for Musa Bello."_s);
        QVERIFY(rig.screen->partialNote(u"fee"_s)->isVisible());
        QVERIFY(rig.screen->scopeCard()->isHidden());
        permScreenClick(rig.screen->codeBox(u"fee.manage"_s));
        permScreenClick(rig.screen->codeBox(u"cbt.edit"_s));
        QVERIFY(rig.screen->groupBox(u"fee"_s)->isChecked());
        QVERIFY(!rig.screen->partialNote(u"fee"_s)->isVisible());
        rig.save();
        QCOMPARE(rig.bodies(kPermScreenGrant).first(), Json::parse(R"({"staff_id":2,"permissions":["fee.manage"]})"));
        QCOMPARE(rig.bodies(kPermScreenRevoke).first(), Json::parse(R"({"staff_id":2,"permissions":["cbt.edit"]})"));
        QVERIFY(rig.screen->infoBanner()->isVisible());
        QCOMPARE(rig.screen->infoBanner()->text(), u"Saved 1 grant(s) and 1 revoke(s)."_s);
        QVERIFY(rig.state().held.contains(u"push.send"_s));
        // Read again after the save, and shown as the server holds them.
        QCOMPARE(rig.backend().requests("GET", permScreenMember(2)).size(), 2);
        QCOMPARE(permScreenSorted(rig.state().held), permScreenSorted(rig.book.codes(2)));
        QVERIFY(!saveScreenshot(&rig.f.window, u"permissions_saved"_s).isNull());

        // "Select all modules" adds; "Clear" empties; a refused save shows the error banner.
        QTest::mouseClick(rig.screen->selectAllButton(), Qt::LeftButton);
        QCOMPARE(rig.screen->headline()->text(), u"7 permission(s) selected for Musa Bello."_s);
        QTest::mouseClick(rig.screen->clearButton(), Qt::LeftButton);
        QCOMPARE(rig.screen->headline()->text(), u"0 permission(s) selected for Musa Bello."_s);
        rig.backend().on("POST", kPermScreenRevoke,
                         FakeReply::json(403, R"({"success":false,"message":"Access denied."})"));
        rig.save();
        QVERIFY(rig.screen->errorBanner()->isVisible());
        QCOMPARE(rig.screen->errorBanner()->text(), u"Access denied."_s);
        QVERIFY(!rig.screen->infoBanner()->isVisible());
    }

    // Another manager changes the member while the screen shows them (revokes one code, grants another): a save
    // that skips nothing still shows the server's copy afterwards, so the next save sends what it should.
    void aSaveAfterAnotherManagersChange() {
        PermScreenRig rig;
        rig.open();
        rig.pick(2);
        rig.book.set(2, QStringList{u"cbt.edit"_s, u"push.send"_s, u"school.settings"_s});
        permScreenClick(rig.screen->codeBox(u"fee.manage"_s));
        rig.save();
        QCOMPARE(rig.screen->infoBanner()->text(), u"Saved 1 grant(s) and 0 revoke(s)."_s);
        QCOMPARE(permScreenTicked(rig.screen),
                 permScreenSorted({u"cbt.edit"_s, u"school.settings"_s, u"fee.manage"_s}));
        QCOMPARE(rig.screen->headline()->text(), u"4 permission(s) selected for Musa Bello."_s);

        // The code taken away shows unticked, so granting it again is a change that is sent.
        permScreenClick(rig.screen->codeBox(u"fee.edit"_s));
        rig.save();
        QCOMPARE(rig.bodies(kPermScreenGrant).last(), Json::parse(R"({"staff_id":2,"permissions":["fee.edit"]})"));
        QCOMPARE(rig.screen->infoBanner()->text(), u"Saved 1 grant(s) and 0 revoke(s)."_s);
        QVERIFY(rig.book.codes(2).contains(u"fee.edit"_s));
        QVERIFY(rig.screen->codeBox(u"fee.edit"_s)->isChecked());
        QVERIFY(!rig.screen->errorBanner()->isVisible());
    }

    // A scoped caller: codes outside the scope are shown, disabled and marked; the scope card is not offered.
    void scopedCallerSeesTheLimit() {
        PermScreenRig rig;
        rig.backend().on("GET", permScreenMember(1),
                         FakeReply::json(permScreenSnapshot(R"(["permission.assign"])", R"(["fee.manage"])")));
        rig.open();
        rig.pick(7);
        QCOMPARE(rig.screen->headline()->text(),
                 u"0 permission(s) selected for Ibrahim Yusuf. Leaves outside your scope are disabled; ask the "
                 u"proprietor to grant them."_s);
        QVERIFY(rig.screen->codeBox(u"fee.manage"_s)->isEnabled());
        QVERIFY(!rig.screen->codeBox(u"cbt.edit"_s)->isEnabled());
        const QList<QLabel*> notes = rig.screen->codeBox(u"fee.edit"_s)->parentWidget()->findChildren<QLabel*>();
        QVERIFY(!notes.isEmpty());
        QCOMPARE(notes.first()->text(), u"outside your scope"_s);
        permScreenClick(rig.screen->groupBox(u"fee"_s));
        QCOMPARE(rig.state().working, QStringList{u"fee.manage"_s});
    }

    void ownAndProprietorRows() {
        PermScreenRig rig;
        rig.open();
        rig.pick(1);
        QVERIFY(rig.screen->headline()->text().startsWith(u"These are your own permissions."_s));
        QVERIFY(!rig.screen->selectAllButton()->isVisible());
        QCOMPARE(rig.screen->saveButton()->text(), u"Save (revokes only)"_s);
        QVERIFY(!rig.screen->codeBox(u"fee.manage"_s)->isEnabled());
        QVERIFY(rig.screen->codeBox(u"permission.assign"_s)->isEnabled());
        QVERIFY(!rig.screen->groupBox(u"fee"_s)->isEnabled());
        rig.save();
        QCOMPARE(rig.screen->infoBanner()->text(), u"You cannot grant permissions to yourself."_s);

        rig.pick(4);
        QCOMPARE(rig.screen->headline()->text(),
                 u"Chief Tunde Adeyemi is the proprietor and holds every permission by role. Grants cannot be "
                 u"changed."_s);
        QVERIFY(rig.screen->readOnlyNote()->isVisible());
        QVERIFY(!rig.screen->saveButton()->isVisible());
        QVERIFY(!rig.screen->codeBox(u"fee.manage"_s)->isEnabled());
        QVERIFY(!rig.screen->groupBox(u"fee"_s)->isEnabled());
        QVERIFY(!rig.screen->selectAllButton()->isVisible());
    }

    // Granting the assign code asks whether to limit the new manager; "Set limits" opens the editor on
    // "Unrestricted", and a limited choice is saved and shown on the card.
    void aNewManagerIsLimitedThroughTheSheet() {
        PermScreenRig rig;
        rig.open();
        rig.pick(7);
        permScreenClick(rig.screen->codeBox(u"permission.assign"_s));
        QTest::mouseClick(rig.screen->saveButton(), Qt::LeftButton);
        AlertDialog* dialog = rig.waitForModal<AlertDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), u"Limit what they can hand out?"_s);
        QCOMPARE(dialog->text(),
                 u"Ibrahim Yusuf can now grant any permission. You can restrict this to specific permissions."_s);
        QTest::mouseClick(dialog->action(u"Set limits"_s), Qt::LeftButton);

        ScopeEditorSheet* sheet = rig.waitForModal<ScopeEditorSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->modeSelector()->currentIndex(), 0);
        QCOMPARE(sheet->countLine()->text(), u"They can grant any permission."_s);
        QVERIFY(!sheet->groupList()->isVisible());
        QTest::mouseClick(sheet->modeSelector()->segment(1), Qt::LeftButton);
        QVERIFY(!sheet->saveButton()->isEnabled());
        QVERIFY(sheet->groupList()->isVisible());
        sheet->setGroupExpanded(u"fee"_s, true);
        permScreenClick(sheet->codeBox(u"fee.edit"_s));
        QCOMPARE(sheet->groupBox(u"fee"_s)->checkState(), Qt::PartiallyChecked);
        QCOMPARE(sheet->groupSubtitle(u"fee"_s)->text(), u"1 of 2"_s);
        permScreenClick(sheet->groupBox(u"fee"_s));
        QCOMPARE(sheet->groupBox(u"fee"_s)->checkState(), Qt::Checked);
        permScreenClick(sheet->groupBox(u"cbt"_s));
        QCOMPARE(sheet->countLine()->text(), u"4 selected. The server refuses anything outside this list."_s);
        QVERIFY(!saveScreenshot(&rig.f.window, u"permissions_scope_sheet"_s).isNull());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

        QTRY_COMPARE(rig.bodies(kPermScreenScope).size(), 1);
        QCOMPARE(rig.bodies(kPermScreenScope).first(),
                 Json::parse(R"({"staff_id":7,"grantable_scope":["fee.edit","fee.manage","cbt.manage","cbt.edit"]})"));
        QTRY_COMPARE(rig.screen->infoBanner()->text(), u"Scope saved (4 leaf/leaves)."_s);
        QVERIFY(rig.screen->scopeCard()->isVisible());
        QCOMPARE(rig.screen->scopeSubtitle()->text(), u"Limited to 4 permission(s)"_s);

        // "Edit" opens on the saved choice; "Cancel" sends nothing.
        QTest::mouseClick(rig.screen->editScopeButton(), Qt::LeftButton);
        ScopeEditorSheet* again = rig.waitForModal<ScopeEditorSheet>();
        QVERIFY(again);
        QCOMPARE(again->modeSelector()->currentIndex(), 1);
        QCOMPARE(again->groupBox(u"cbt"_s)->checkState(), Qt::Checked);
        QTest::mouseClick(again->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!again->isVisible());
        QCOMPARE(rig.bodies(kPermScreenScope).size(), 1);
    }

    // An unrestricted manager saved unrestricted again: nothing is sent.
    void unchangedScopeSendsNothing() {
        PermScreenRig rig;
        rig.backend().on("GET", permScreenMember(7), FakeReply::json(permScreenSnapshot(R"(["permission.assign"])")));
        rig.open();
        rig.pick(7);
        QVERIFY(rig.screen->scopeCard()->isVisible());
        QCOMPARE(rig.screen->scopeSubtitle()->text(), u"Unrestricted: can grant any permission"_s);
        QTest::mouseClick(rig.screen->editScopeButton(), Qt::LeftButton);
        ScopeEditorSheet* sheet = rig.waitForModal<ScopeEditorSheet>();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.screen->infoBanner()->text(), u"No scope change to save."_s);
        QVERIFY(rig.bodies(kPermScreenScope).isEmpty());
    }

    // Codes the server lists as skipped are named for what the server's copy shows them to be (held already,
    // removed already, or else not applied); the counts are of what was applied. The member is read again and
    // shown as the server holds them, and a second save finds nothing to send and reads nothing.
    void skippedCodesStayAsTheServerHasThem_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QByteArray>("grantReply");
        QTest::addColumn<QByteArray>("revokeReply");
        QTest::addColumn<QByteArray>("onServer");  // the member's permissions when read again
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("info");
        QTest::newRow("grant of a held code")
            << QStringList{u"fee.manage"_s, u"cbt.manage"_s}
            << QByteArray(R"({"success":true,"granted":1,"skipped":["fee.manage"]})") << QByteArray()
            << QByteArray(R"(["cbt.edit","fee.edit","push.send","fee.manage","cbt.manage"])")
            << QStringList{u"cbt.edit"_s, u"fee.edit"_s, u"fee.manage"_s, u"cbt.manage"_s}
            << u"Saved 1 grant(s) and 0 revoke(s); already held: fee.manage."_s;
        QTest::newRow("revoke of a removed code")
            << QStringList{u"fee.edit"_s, u"cbt.edit"_s} << QByteArray()
            << QByteArray(R"({"success":true,"revoked":1,"skipped":[" fee.edit "]})") << QByteArray(R"(["push.send"])")
            << QStringList{} << u"Saved 0 grant(s) and 1 revoke(s); already removed: fee.edit."_s;
        // The server's copy contradicts the skip (a grant it does not hold, a revoke it still holds): refused.
        QTest::newRow("both refused, an unsent code ignored")
            << QStringList{u"fee.manage"_s, u"fee.edit"_s}
            << QByteArray(R"({"success":true,"granted":0,"skipped":["fee.manage","school.settings"]})")
            << QByteArray(R"({"success":true,"revoked":0,"skipped":["fee.edit"]})")
            << QByteArray(R"(["cbt.edit","fee.edit","push.send"])") << QStringList{u"cbt.edit"_s, u"fee.edit"_s}
            << u"Saved 0 grant(s) and 0 revoke(s); not applied: fee.manage, fee.edit."_s;
        // Another manager changed the member meanwhile: the grant was skipped because the member already held
        // the code, the revoke because the code was already gone, and a third code was granted.
        QTest::newRow("a held code granted, a gone code revoked")
            << QStringList{u"fee.manage"_s, u"cbt.edit"_s}
            << QByteArray(R"({"success":true,"granted":0,"skipped":["fee.manage"]})")
            << QByteArray(R"({"success":true,"revoked":0,"skipped":["cbt.edit"]})")
            << QByteArray(R"(["fee.edit","push.send","fee.manage","school.settings"])")
            << QStringList{u"fee.edit"_s, u"fee.manage"_s, u"school.settings"_s}
            << u"Saved 0 grant(s) and 0 revoke(s); already held: fee.manage; already removed: cbt.edit."_s;
    }
    void skippedCodesStayAsTheServerHasThem() {
        QFETCH(QStringList, clicks);
        QFETCH(QByteArray, grantReply);
        QFETCH(QByteArray, revokeReply);
        QFETCH(QByteArray, onServer);
        QFETCH(QStringList, ticked);
        QFETCH(QString, info);
        PermScreenRig rig;
        if (!grantReply.isEmpty()) {
            rig.backend().on("POST", kPermScreenGrant, FakeReply::json(grantReply));
        }
        if (!revokeReply.isEmpty()) {
            rig.backend().on("POST", kPermScreenRevoke, FakeReply::json(revokeReply));
        }
        rig.readMemberTwoAgainAs(FakeReply::json(permScreenSnapshot(onServer.constData())));
        rig.open();
        rig.pick(2);
        for (const QString& code : clicks) {
            permScreenClick(rig.screen->codeBox(code));
        }
        rig.save();
        QCOMPARE(rig.screen->infoBanner()->text(), info);
        QVERIFY(!rig.screen->errorBanner()->isVisible());
        QCOMPARE(permScreenTicked(rig.screen), permScreenSorted(ticked));
        QCOMPARE(rig.screen->headline()->text(),
                 QString::number(ticked.size() + 1) + u" permission(s) selected for Musa Bello."_s);
        QVERIFY(rig.state().held.contains(u"push.send"_s));
        QCOMPARE(rig.backend().requests("GET", permScreenMember(2)).size(), 2);
        const int posts = int(rig.backend().requests("POST", kPermScreenGrant).size() +
                              rig.backend().requests("POST", kPermScreenRevoke).size());
        rig.save();
        QCOMPARE(rig.screen->infoBanner()->text(), u"No changes to save."_s);
        QCOMPARE(int(rig.backend().requests("POST", kPermScreenGrant).size() +
                     rig.backend().requests("POST", kPermScreenRevoke).size()),
                 posts);
        QCOMPARE(rig.backend().requests("GET", permScreenMember(2)).size(), 2);
    }

    // A skipped grant of the assign code: whether the member is a manager now, and so whether to ask about
    // limits and offer the scope card, is the server's answer when read again.
    void skippedAssignIsAsTheServerHasIt_data() {
        QTest::addColumn<QByteArray>("onServer");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<QString>("info");
        QTest::newRow("refused: no manager") << permScreenSnapshot("[]") << false
                                             << u"Saved 0 grant(s) and 0 revoke(s); not applied: permission.assign."_s;
        QTest::newRow("another manager granted it first")
            << permScreenSnapshot(R"(["permission.assign"])") << true
            << u"Saved 0 grant(s) and 0 revoke(s); already held: permission.assign."_s;
    }
    void skippedAssignIsAsTheServerHasIt() {
        QFETCH(QByteArray, onServer);
        QFETCH(bool, manager);
        QFETCH(QString, info);
        PermScreenRig rig;
        rig.backend().on("POST", kPermScreenGrant,
                         FakeReply::json(R"({"success":true,"granted":0,"skipped":["permission.assign"]})"));
        rig.backend().onSequence("GET", permScreenMember(7),
                                 {FakeReply::json(permScreenSnapshot("[]")), FakeReply::json(onServer)});
        rig.open();
        rig.pick(7);
        permScreenClick(rig.screen->codeBox(u"permission.assign"_s));
        QTest::mouseClick(rig.screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.screen->infoBanner()->text(), info);
        QTRY_VERIFY(!rig.state().saving);
        QCOMPARE(rig.screen->codeBox(u"permission.assign"_s)->isChecked(), manager);
        QCOMPARE(rig.screen->scopeCard()->isVisible(), manager);
        if (manager) {
            AlertDialog* dialog = rig.waitForModal<AlertDialog>();
            QVERIFY(dialog);
            QCOMPARE(dialog->title(), u"Limit what they can hand out?"_s);
            QTest::mouseClick(dialog->action(u"Keep unrestricted"_s), Qt::LeftButton);
            QTRY_VERIFY(!dialog->isVisible());
        } else {
            QVERIFY(rig.f.window.findChild<AlertDialog*>() == nullptr);
        }
    }

    // The second read fails: the rows are left as the replies tell (skipped codes as they were) and the
    // failure is shown beside what was saved.
    void aFailedRereadKeepsTheRepliesWord() {
        PermScreenRig rig;
        rig.backend().on("POST", kPermScreenGrant,
                         FakeReply::json(R"({"success":true,"granted":1,"skipped":["fee.manage"]})"));
        rig.readMemberTwoAgainAs(FakeReply::json(500, R"({"success":false,"message":"The server is busy."})"));
        rig.open();
        rig.pick(2);
        permScreenClick(rig.screen->codeBox(u"fee.manage"_s));
        permScreenClick(rig.screen->codeBox(u"cbt.manage"_s));
        rig.save();
        QCOMPARE(rig.screen->infoBanner()->text(), u"Saved 1 grant(s) and 0 revoke(s); not applied: fee.manage."_s);
        QVERIFY(rig.screen->errorBanner()->isVisible());
        QCOMPARE(rig.screen->errorBanner()->text(), u"The server is busy."_s);
        QCOMPARE(permScreenTicked(rig.screen), permScreenSorted({u"cbt.edit"_s, u"fee.edit"_s, u"cbt.manage"_s}));
    }

    // The screen closed while the member is read again: the answer touches nothing.
    void theRereadOutlivesTheScreen() {
        PermScreenRig rig;
        rig.backend().on("POST", kPermScreenGrant,
                         FakeReply::json(R"({"success":true,"granted":0,"skipped":["fee.manage"]})"));
        rig.readMemberTwoAgainAs(permScreenHeld(FakeReply::json(permScreenSnapshot(R"(["fee.manage"])"))));
        rig.open();
        rig.pick(2);
        permScreenClick(rig.screen->codeBox(u"fee.manage"_s));
        QTest::mouseClick(rig.screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        QPointer<PermissionManagementScreen> watched(rig.screen);
        delete rig.f.page;
        rig.f.page = nullptr;
        QVERIFY(!watched);
        rig.backend().releaseHeld();
        const std::shared_ptr<ApiClient> client = rig.f.container->read(apiClientProvider);
        QTRY_COMPARE(client->requestsOut(), 0);
        QVERIFY(rig.f.window.findChild<AlertDialog*>() == nullptr);
    }

    // Until the caller's own scope has arrived nothing can be ticked or saved: a scoped caller's screen would
    // otherwise offer every code and send grants outside the scope.
    void nothingIsGrantedBeforeTheCallerScope() {
        PermScreenRig rig;
        rig.backend().on(
            "GET", permScreenMember(1),
            permScreenHeld(FakeReply::json(permScreenSnapshot(R"(["permission.assign"])", R"(["fee.manage"])"))));
        rig.open(false);
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        QVERIFY(rig.state().callerScopeLoading);
        rig.pick(7);
        for (const QString& code : {u"fee.manage"_s, u"cbt.manage"_s}) {
            QVERIFY2(!rig.screen->codeBox(code)->isEnabled(), qPrintable(code));
        }
        QVERIFY(!rig.screen->groupBox(u"cbt"_s)->isEnabled());
        QVERIFY(!rig.screen->selectAllButton()->isEnabled());
        QVERIFY(!rig.screen->saveButton()->isEnabled());
        permScreenClick(rig.screen->codeBox(u"cbt.manage"_s));
        permScreenClick(rig.screen->groupBox(u"cbt"_s));
        QVERIFY(rig.state().working.isEmpty());
        QVERIFY(!QCoro::waitFor(rig.screen->controller()->save()));
        QVERIFY(rig.bodies(kPermScreenGrant).isEmpty());

        rig.backend().releaseHeld();
        QTRY_VERIFY(!rig.state().callerScopeLoading);
        QTRY_VERIFY(rig.screen->codeBox(u"fee.manage"_s) && rig.screen->codeBox(u"fee.manage"_s)->isEnabled());
        QVERIFY(!rig.screen->codeBox(u"cbt.manage"_s)->isEnabled());
        QTest::mouseClick(rig.screen->selectAllButton(), Qt::LeftButton);
        rig.save();
        QCOMPARE(rig.bodies(kPermScreenGrant),
                 QList<Json>{Json::parse(R"({"staff_id":7,"permissions":["fee.manage"]})")});
    }

    // A member's rows wait for the member's permissions: an edit made before would be replaced by them. The
    // proprietor's rows stay read-only throughout.
    void rowsWaitForTheMembersPermissions_data() {
        QTest::addColumn<qint64>("member");
        QTest::addColumn<bool>("editableAfter");
        QTest::addColumn<QStringList>("tickedAfter");
        QTest::newRow("member") << qint64(2) << true << QStringList{u"cbt.edit"_s, u"fee.edit"_s};
        QTest::newRow("proprietor") << qint64(4) << false << QStringList{};
    }
    void rowsWaitForTheMembersPermissions() {
        QFETCH(qint64, member);
        QFETCH(bool, editableAfter);
        QFETCH(QStringList, tickedAfter);
        PermScreenRig rig;
        const QByteArray snapshot = member == 4 ? permScreenSnapshot("[]", "null", true)
                                                : permScreenSnapshot(R"(["cbt.edit","fee.edit","push.send"])");
        rig.backend().on("GET", permScreenMember(member), permScreenHeld(FakeReply::json(snapshot)));
        rig.open();
        QTest::mouseClick(rig.screen->staffRow(member), Qt::LeftButton);
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        QVERIFY(rig.screen->controller()->isReadingMember());
        QTRY_VERIFY(rig.screen->codeBox(u"fee.manage"_s) != nullptr);
        for (const QString& code : {u"fee.manage"_s, u"cbt.edit"_s, u"permission.assign"_s}) {
            QVERIFY2(!rig.screen->codeBox(code)->isEnabled(), qPrintable(code));
        }
        QVERIFY(!rig.screen->groupBox(u"fee"_s)->isEnabled());
        QVERIFY(!rig.screen->selectAllButton()->isEnabled());
        QVERIFY(!rig.screen->clearButton()->isEnabled());
        QVERIFY(!rig.screen->saveButton()->isEnabled());
        permScreenClick(rig.screen->codeBox(u"fee.manage"_s));
        QVERIFY(rig.state().working.isEmpty());
        QVERIFY(!QCoro::waitFor(rig.screen->controller()->save()));

        rig.backend().releaseHeld();
        QTRY_VERIFY(!rig.screen->controller()->isReadingMember());
        QCOMPARE(rig.screen->codeBox(u"fee.manage"_s)->isEnabled(), editableAfter);
        QCOMPARE(rig.screen->groupBox(u"fee"_s)->isEnabled(), editableAfter);
        QCOMPARE(rig.screen->saveButton()->isVisible(), editableAfter);
        QCOMPARE(rig.screen->readOnlyNote()->isVisible(), !editableAfter);
        for (const QString& code : {u"fee.manage"_s, u"fee.edit"_s, u"cbt.edit"_s}) {
            QCOMPARE(rig.screen->codeBox(code)->isChecked(), tickedAfter.contains(code));
        }
        QVERIFY(rig.bodies(kPermScreenGrant).isEmpty());
        QVERIFY(rig.bodies(kPermScreenRevoke).isEmpty());
    }

    // The scope editor opens at 92 % of the window's height; its handle drags it between 50 % and 95 %, and
    // letting go below 50 % closes it without sending anything.
    void scopeSheetIsDraggedBetweenHalfAndMost() {
        PermScreenRig rig;
        rig.backend().on("GET", permScreenMember(7), FakeReply::json(permScreenSnapshot(R"(["permission.assign"])")));
        rig.open();
        rig.pick(7);
        QTest::mouseClick(rig.screen->editScopeButton(), Qt::LeftButton);
        ScopeEditorSheet* sheet = rig.waitForModal<ScopeEditorSheet>();
        QVERIFY(sheet);
        const int area = sheet->height();
        QCOMPARE(area, 760);
        QCOMPARE(sheet->panel()->height(), int(area * 0.92));
        QCOMPARE(sheet->panel()->geometry().bottom(), area - 1);
        QWidget* handle = sheet->dragHandle();
        // The handle moves with the sheet: each point is taken from where the drag began in the sheet.
        QPoint start;
        const auto at = [&](int by) { return handle->mapFrom(sheet, start + QPoint(0, by)); };
        const auto drag = [&](int by, bool release) {
            start = handle->mapTo(sheet, handle->rect().center());
            QTest::mousePress(handle, Qt::LeftButton, {}, at(0));
            QTest::mouseMove(handle, at(by / 2));
            QTest::mouseMove(handle, at(by));
            if (release) {
                QTest::mouseRelease(handle, Qt::LeftButton, {}, at(by));
            }
        };
        drag(-200, true);
        QCOMPARE(sheet->panel()->height(), int(area * 0.95));
        QCOMPARE(sheet->panel()->geometry().bottom(), area - 1);
        drag(300, true);
        QCOMPARE(sheet->panel()->height(), int(area * 0.95) - 300);
        QVERIFY(sheet->isVisible());
        // Pulled below half: it follows the pointer down and closes when let go.
        drag(200, false);
        QVERIFY(sheet->panel()->geometry().top() > area / 2);
        QVERIFY(sheet->isVisible());
        QPointer<ScopeEditorSheet> watched(sheet);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at(200));
        // Gone only once the screen's wait for its answer has ended.
        QTRY_VERIFY(!watched);
        QVERIFY(rig.bodies(kPermScreenScope).isEmpty());
        QVERIFY(!rig.screen->infoBanner()->isVisible());
    }

    // The scope editor at a wide and at a small window: the group boxes stand clear of the group titles, and
    // no text is cut.
    void scopeSheetLayout_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("400x600") << QSize(400, 600);
    }
    void scopeSheetLayout() {
        QFETCH(QSize, size);
        PermScreenRig rig(size.width(), size.height());
        rig.backend().on(
            "GET", permScreenMember(7),
            FakeReply::json(permScreenSnapshot(R"(["permission.assign"])", R"(["fee.manage","cbt.edit"])")));
        rig.open();
        rig.pick(7);
        QTest::mouseClick(rig.screen->editScopeButton(), Qt::LeftButton);
        ScopeEditorSheet* sheet = rig.waitForModal<ScopeEditorSheet>();
        QVERIFY(sheet);
        sheet->setGroupExpanded(u"fee"_s, true);
        const QImage picture =
            saveScreenshot(&rig.f.window, u"permissions_scope_sheet_"_s + QString::number(size.width()) + u'x' +
                                              QString::number(size.height()));
        QVERIFY(!picture.isNull());
        for (const QString& group : {u"School Settings"_s, u"administration"_s, u"cbt"_s, u"fee"_s}) {
            QCheckBox* box = sheet->groupBox(group);
            QLabel* title = sheet->groupTitle(group);
            QVERIFY(box && title);
            QCOMPARE(title->text(), group);
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QRect boxArea = QRect(box->mapTo(sheet, indicator.topLeft()), indicator.size())
                                      .united(QRect(box->mapTo(sheet, QPoint(0, 0)), box->size()));
            const QRect titleArea(title->mapTo(sheet, QPoint(0, 0)), title->size());
            // A clear gap, not boxes touching the first letter.
            const int gap = titleArea.left() - boxArea.right() - 1;
            QVERIFY2(gap >= 8, qPrintable(group + u": "_s + QString::number(gap) + u" px between box and title"_s));
        }
        const QStringList cut = textsCutWithoutEllipsis(&rig.f.window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        // Closed, so the screen's wait for the sheet's answer ends with the test.
        QPointer<ScopeEditorSheet> watched(sheet);
        sheet->reject();
        QTRY_VERIFY(!watched);
    }
};

QTEST_MAIN(TstPermissionScreen)
#include "tst_permission_screen.moc"
