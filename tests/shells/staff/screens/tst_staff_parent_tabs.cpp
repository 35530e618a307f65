// The "Staff" and "Parents" tabs of School Data driven as a person would, over the fake backend through the real
// client: the lists and their filters, the role title and who may set it, the update with its questions, the
// password resets, the links with "Unlink", and linking a parent to a student.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include "core/ui/async_pager.h"
#include "core/ui/circular_progress.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/list_tile.h"
#include "core/ui/segmented_button.h"
#include "core/ui/text_field.h"
#include "shells/staff/screens/records/class_student_choice.h"
#include "shells/staff/screens/records/parents_tab.h"
#include "shells/staff/screens/records/record_fields.h"
#include "shells/staff/screens/records/record_list.h"
#include "shells/staff/screens/records/records_tab_page.h"
#include "shells/staff/screens/records/staff_tab.h"
#include "shells/staff/widgets/inline_retry.h"
#include "tests/shells/staff/screens/school_data_rig.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Four members, each there for a case: one with every usual field, one whose birth date carries a
// time, one inactive without staff_id or role_title, and one whose id is the text "T-4". Expected
// counts, picker contents and CSV rows below are derived from these records and their order, so a
// change here shifts several tests at once.
const char* const kStaffList = R"({"status":"success","data":[
    {"id":1,"full_name":"Adaeze Okafor","phone_number":"08030000001","staff_id":"ST-001","department":"Administration",
     "role_title":"Super Admin","email":"ada@school.ng","active_status":1},
    {"id":2,"full_name":"Musa Bello","phone_number":"08030000002","staff_id":"ST-002","department":"Sciences",
     "role_title":"Teacher","active_status":1,"date_of_birth":"1982-03-15T00:00:00Z"},
    {"id":3,"full_name":"Peter Eze","phone_number":"08031220012","department":"Sports","active_status":0},
    {"id":"T-4","full_name":"Yemi Lawal","phone_number":"08031220016","active_status":1}]})";

// The list sits under "parents", where the staff and link lists use "data". Mr Ade carries a birth
// date for the update form to show; Mrs Obi has none.
const char* const kParentList = R"({"success":true,"parents":[{"id":9,"name":"Mrs Obi","phone_number":"0803"},
    {"id":10,"name":"Mr Ade","phone_number":"0805","date_of_birth":"1980-01-02"}]})";
// Links 1 and 2 can be removed. The third has no link_id and an empty parent_name, which drives
// the disabled "Unlink" and the "Unknown parent" title. Two of the three are in JS1, so the class
// filter has something to leave out.
const char* const kLinkList = R"({"success":true,"data":[
    {"link_id":1,"parent_id":9,"parent_name":"Mrs Obi","parent_phone":"0803","student_id":1,"student_name":"Ada Obi",
     "student_class":"JS1","student_admission":"ZA/1"},
    {"link_id":2,"parent_id":10,"parent_name":"Mr Ade","parent_phone":"0805","student_id":2,"student_name":"Bayo Ade",
     "student_class":"SS1"},
    {"parent_id":10,"parent_name":"","student_id":3,"student_name":"Chi Ade","student_class":"JS1"}]})";
// Two students in JS1 and one in SS1. Dayo Musa, id 4, appears in no served link, so linking him
// to Mrs Obi is a new pair.
const char* const kParentsStudents = R"({"success":true,"students":[{"id":1,"name":"Ada Obi","class_name":"JS1"},
    {"id":4,"name":"Dayo Musa","class_name":"JS1"},{"id":5,"name":"Efe Oke","class_name":"SS1"}]})";

// Bodies are compared as parsed JSON, so spacing does not matter, while an extra or missing key
// still fails a comparison of the whole body.
Json tabsBodyOf(const RecordedRequest& request) {
    return Json::parse(request.body.toStdString());
}

// One of the two tabs in the window over served lists.
struct RecordTabsRig : SchoolDataRig {
    // The four list routes are registered before a test shows its tab, so the first load already
    // finds them. A test that needs another answer calls on() again for the same path later, as
    // the failed links test does. The tall window is a default; a test about scrolling sets its
    // own size.
    explicit RecordTabsRig(QString roleCode = u"Super Admin"_s) : SchoolDataRig({}, true, std::move(roleCode)) {
        f.backend.on("GET", u"/admin/staff/"_s, FakeReply::json(kStaffList));
        f.backend.on("GET", u"/admin/parents/"_s, FakeReply::json(kParentList));
        f.backend.on("GET", u"/admin/parents/links"_s, FakeReply::json(kLinkList));
        f.backend.on("GET", u"/admin/students/"_s, FakeReply::json(kParentsStudents));
        f.window.resize(900, 1400);
    }
    // A failed check returns from the test at once, perhaps with a reply still held. Releasing
    // here, before the base part of the rig is destroyed, keeps such a request from being left
    // waiting.
    ~RecordTabsRig() { f.backend.releaseHeld(); }

    // Searches the whole tree below the page by object name and type. A wrong name or type gives
    // null, and most callers use the result directly, so a renamed widget shows up as a crash
    // rather than a failed comparison.
    template <typename T>
    T* find(const QString& name) const {
        return f.page->findChild<T*>(name);
    }
    // Expanding is not finished when setExpanded returns. The wrapper around the body has its
    // height capped until the section is fully open; QWIDGETSIZE_MAX is Qt's value for no cap, so
    // waiting for it means later clicks land on widgets in their final place.
    void open(CollapsibleCard* card) {
        card->setExpanded(true);
        QTRY_COMPARE(card->body()->parentWidget()->maximumHeight(), QWIDGETSIZE_MAX);
    }
    // The wait matters because a click on a disabled button does nothing, and the test would then
    // fail later at a step that looks unrelated. The button itself must already exist, since it is
    // looked up once before the wait.
    void press(const QString& name) {
        auto* button = find<QPushButton>(name);
        QTRY_VERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Waits until the action of the button named name has ended, reload included.
    void settle(const QString& name) { QTRY_VERIFY(find<QPushButton>(name)->isEnabled()); }
    // Taps a picker field and chooses the option titled title.
    void choose(RecordPickerField* field, const QString& title) {
        // The click goes to the text part of the field, which opens the sheet, and not to the
        // middle of the whole field.
        QTest::mouseClick(field->findChild<QWidget*>(u"pickerFieldText"_s), Qt::LeftButton);
        auto* sheet = sheetShown<RecordPickerSheet>();
        QVERIFY(sheet);
        const QList<RecordOption> shown = sheet->shownOptions();
        // The row passed to choose() is a position among the options shown at that moment, so it
        // is taken from the same list the titles are read from. The first exact title match wins;
        // names in the served data are therefore kept distinct.
        for (int row = 0; row < shown.size(); ++row) {
            if (shown[row].title == title) {
                sheet->choose(row);
                QTRY_VERIFY(field->selected());
                return;
            }
        }
        QFAIL(qPrintable(u"no option "_s + title));
    }
    // The titles a picker offers, then dismisses it.
    QStringList offered(RecordPickerField* field) {
        QTest::mouseClick(field->findChild<QWidget*>(u"pickerFieldText"_s), Qt::LeftButton);
        auto* sheet = sheetShown<RecordPickerSheet>();
        QStringList titles;
        for (const RecordOption& o : sheet->shownOptions()) {
            titles.append(o.title + u" | "_s + o.subtitle);
        }
        // Escape goes to the search field inside the sheet, which closes it without choosing, so
        // the field keeps the state it had.
        QTest::keyClick(sheet->searchField()->lineEdit(), Qt::Key_Escape);
        // The QTRY macros contain a bare return and cannot be used in a function that returns a
        // value, hence qWaitFor with its result dropped. Waiting for the sheet to go keeps the
        // next step from finding it still open.
        static_cast<void>(QTest::qWaitFor([this] { return ModalOverlay::openDialogs(&f.window).isEmpty(); }));
        return titles;
    }
    // Answers the open dialog titled title; text, when given, is what it must say.
    void answer(const QString& title, bool confirm, const QString& text = {}) {
        AlertDialog* dialog = dialogShown();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), title);
        if (!text.isEmpty()) {
            QCOMPARE(dialog->text(), text);
        }
        // Confirming takes the last action, whatever its caption, because that differs from dialog
        // to dialog; refusing looks for "Cancel" by name. The wait below makes sure a following
        // dialogShown() cannot pick up this same dialog while it closes.
        QTest::mouseClick(confirm ? dialog->actions().last() : dialog->action(u"Cancel"_s), Qt::LeftButton);
        QTRY_VERIFY(ModalOverlay::openDialogs(&f.window).isEmpty());
    }
};

// Reads the rows on display, in their order, so a comparison checks filter and sorting together.
// Rows must be ListTiles, as the cast is not checked.
QStringList tabsTitles(const RecordList* list) {
    QStringList titles;
    for (QWidget* row : list->visibleRows()) {
        titles.append(qobject_cast<ListTile*>(row)->title());
    }
    return titles;
}

}  // namespace

// Each test builds its own rig, so none depends on another having run. Sections are addressed by
// position: on the staff tab list, create, update, deactivate; on the parents tab list, links,
// create, update, link. Adding or moving a section means changing these numbers throughout.
class TstStaffParentTabs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode sends QStandardPaths to separate directories, so a run does not read or overwrite
    // the user's own settings and files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- Staff ---------------------------------------------------------------------------------------------------

    void staffListByFilterWithItsExport() {
        RecordTabsRig rig;
        auto* tab = rig.show(new StaffTab(*rig.f.container, rig.api(), true));
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Content);
        // Three of the four served records have active_status 1. The member with the text id
        // counts here too, although the pickers leave that one out.
        QCOMPARE(tab->section(0)->subtitle(), u"3 active of 4"_s);
        QCOMPARE(tabsTitles(tab->recordList()), QStringList({u"Adaeze Okafor"_s, u"Musa Bello"_s, u"Yemi Lawal"_s}));
        const QImage picture = saveScreenshot(&rig.f.window, u"staff_tab_list"_s);
        QVERIFY(!picture.isNull());
        // The word is found in Musa Bello's department, not in a name, and "sciences" matches
        // "Sciences", so the search ignores case.
        QTest::keyClicks(tab->recordList()->searchField()->lineEdit(), u"sciences"_s);
        QCOMPARE(tab->recordList()->listedCount(), 1);
        auto* view = rig.find<SegmentedButton>(u"staffView"_s);
        // Peter Eze works in Sports, so "sciences" would hide him. That he is listed shows that
        // changing the view drops the search; the empty text is checked after the next change.
        view->setCurrentIndex(1);
        QCOMPARE(tabsTitles(tab->recordList()), QStringList{u"Peter Eze"_s});
        view->setCurrentIndex(2);
        QCOMPARE(tab->recordList()->searchField()->text(), QString());
        QCOMPARE(tab->recordList()->listedCount(), 4);
        // The search leaves one row on screen, yet the file must hold all four members: the export
        // follows the chosen view and not the search. waitFor runs the event loop until the export
        // has ended, so the file can be read straight after.
        QTest::keyClicks(tab->recordList()->searchField()->lineEdit(), u"musa"_s);
        QCoro::waitFor(tab->exportShown());
        QFile file(rig.opener->opened.value(0));
        QVERIFY(rig.opener->opened.value(0).endsWith(u"-staff.csv"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Six pieces come from the header, four members and the empty piece after the final
        // newline. Index 4 is thus the fourth member, whose missing staff_id leaves the gap
        // between the two commas, and index 3 is Peter Eze with his status 0 at the end.
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[4].startsWith("T-4,,Yemi Lawal,08031220016,"));
        QVERIFY(lines[3].endsWith(",0"));
    }

    void roleTitleFollowsWhoMaySetIt() {
        RecordTabsRig rig;
        // The last argument says whether the role title may be set; false here, then switched on
        // the same live tab further down.
        auto* tab = rig.show(new StaffTab(*rig.f.container, rig.api(), false));
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Content);
        TextField* role = tab->createFields().texts.value(u"role_title"_s);
        QVERIFY(!role->isEnabled());
        QCOMPARE(role->helperText(), u"Only a super admin or proprietor can set the role title."_s);
        rig.open(tab->section(1));
        rig.f.backend.on("POST", u"/admin/staff/create"_s, FakeReply::json(R"({"status":"success"})"));
        // The checks first.
        tab->createFields().texts.value(u"phone_number"_s)->setText(u"080 1234 56"_s);
        rig.press(u"createStaff"_s);
        QTRY_COMPARE(tab->createFields().texts.value(u"full_name"_s)->errorText(), u"Full name is required."_s);
        // "080 1234 56" has 9 digits once the spaces are ignored, one short of the minimum. Both
        // messages appear after a single press, so the checks do not stop at the first bad field.
        QCOMPARE(tab->createFields().texts.value(u"phone_number"_s)->errorText(),
                 u"Enter 10 to 13 digits, e.g. 08012345678."_s);
        tab->createFields().texts.value(u"full_name"_s)->setText(u"Ngozi Ade"_s);
        tab->createFields().texts.value(u"phone_number"_s)->setText(u"0803 122 0099"_s);
        // setText works on a disabled field as well. The field therefore holds "Bursar" when the
        // form is sent, and its absence from the body proves that the permission decides, not an
        // empty field.
        role->setText(u"Bursar"_s);
        rig.press(u"createStaff"_s);
        QTRY_COMPARE(rig.f.backend.requests("POST", u"/admin/staff/create"_s).size(), 1);
        // The whole body is compared: fields left blank are omitted, and the phone number goes out
        // with its spaces as typed.
        QCOMPARE(tabsBodyOf(rig.f.backend.requests("POST", u"/admin/staff/create"_s)[0]),
                 Json::parse(R"({"full_name":"Ngozi Ade","phone_number":"0803 122 0099"})"));
        QTRY_COMPARE(rig.snack(), u"Staff created."_s);
        QCOMPARE(tab->createFields().texts.value(u"full_name"_s)->text(), QString());

        // Allowed: editable, and sent.
        tab->setCanSetRoleTitle(true);
        QVERIFY(role->isEnabled());
        QCOMPARE(role->helperText(), u"Controls access across the app. Spell it exactly."_s);
        tab->createFields().texts.value(u"full_name"_s)->setText(u"Ngozi Ade"_s);
        tab->createFields().texts.value(u"phone_number"_s)->setText(u"08031220099"_s);
        role->setText(u"Bursar"_s);
        rig.press(u"createStaff"_s);
        // The backend keeps counting from the start of the test, so the second creation is request
        // number 2 and its body is at index 1.
        QTRY_COMPARE(rig.f.backend.requests("POST", u"/admin/staff/create"_s).size(), 2);
        QCOMPARE(tabsBodyOf(rig.f.backend.requests("POST", u"/admin/staff/create"_s)[1])["role_title"], Json("Bursar"));
    }

    // "Create staff" refused by its own checks at 1280 × 800, pressed by keyboard with the button in view and the
    // form's top out of sight: the first field in error comes into sight with the focus, nothing is sent. A field then
    // checked as the person types shows its message and keeps the focus.
    void refusedCreateShowsTheFirstFieldInError_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("firstInError");
        // The first two rows differ in the key alone, to cover both ways of pressing a focused
        // button. The third fills in the name, which moves the first error down to the phone
        // number.
        QTest::newRow("empty, Space") << Qt::Key_Space << QString() << u"create_full_name"_s;
        QTest::newRow("empty, Return") << Qt::Key_Return << QString() << u"create_full_name"_s;
        QTest::newRow("name only") << Qt::Key_Space << u"Ngozi Ade"_s << u"create_phone_number"_s;
    }
    void refusedCreateShowsTheFirstFieldInError() {
        QFETCH(Qt::Key, key);
        QFETCH(QString, name);
        QFETCH(QString, firstInError);
        RecordTabsRig rig;
        rig.f.window.resize(1280, 800);
        auto* tab = rig.show(new StaffTab(*rig.f.container, rig.api(), true));
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Content);
        rig.open(tab->section(1));
        // Focus is reported, and keys are delivered, for an active window, so the test has to wait
        // for activation before it relies on either.
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        rig.f.backend.on("POST", u"/admin/staff/create"_s, FakeReply::json(R"({"status":"success"})"));
        tab->createFields().texts.value(u"full_name"_s)->setText(name);
        auto* button = rig.find<QPushButton>(u"createStaff"_s);
        button->setFocus(Qt::TabFocusReason);
        auto* field = rig.find<TextField>(firstInError);
        // The button in sight, the form's top out of it, once the opened section has its full height.
        QTRY_VERIFY(scrollIntoSight(button) && !inScrollSight(field));
        // The key is sent to the native window, so Qt routes it to whichever widget has the focus,
        // as with a real key press.
        QTest::keyClick(rig.f.window.windowHandle(), key);
        QTRY_COMPARE(QApplication::focusWidget(), field->lineEdit());
        QTRY_VERIFY(inScrollSight(field));
        QVERIFY(field->hasError());
        // The phone number is empty in all three rows, so its message is expected even where the
        // name is the field that gets the focus.
        QCOMPARE(tab->createFields().texts.value(u"phone_number"_s)->errorText(), u"Phone number is required."_s);
        // A short turn of the event loop lets anything queued run, so a focus that moves away
        // again afterwards would be caught.
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), field->lineEdit());
        QVERIFY(rig.f.backend.requests("POST", u"/admin/staff/create"_s).isEmpty());

        TextField* email = tab->createFields().texts.value(u"email"_s);
        email->lineEdit()->setFocus(Qt::TabFocusReason);
        // One letter is enough to make the address invalid and bring up its message. Fields higher
        // in the form are still in error, but checking while typing must not pull the focus up to
        // them.
        QTest::keyClick(rig.f.window.windowHandle(), 'x');
        QCOMPARE(email->errorText(), u"Enter a valid email address."_s);
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), email->lineEdit());
    }

    void updateAsksBeforeSwitchingInactiveAndResetsThePassword() {
        RecordTabsRig rig;
        auto* tab = rig.show(new StaffTab(*rig.f.container, rig.api(), true));
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Content);
        tab->section(0)->setExpanded(false);
        rig.open(tab->section(2));
        // Every member with a usable id, the inactive one marked.
        QCOMPARE(rig.offered(tab->updatePicker()),
                 QStringList({u"Adaeze Okafor | ST-001  •  Administration"_s, u"Musa Bello | ST-002  •  Sciences"_s,
                              u"Peter Eze | Sports  •  inactive"_s}));
        rig.choose(tab->updatePicker(), u"Musa Bello"_s);
        // The served value is "1982-03-15T00:00:00Z"; the field shows the date part alone.
        QCOMPARE(tab->updateFields().dates.value(u"date_of_birth"_s)->text(), u"1982-03-15"_s);
        QVERIFY(tab->activeSwitch()->isChecked());
        const QImage picture = saveScreenshot(&rig.f.window, u"staff_tab_update"_s);
        QVERIFY(!picture.isNull());
        rig.press(u"saveStaff"_s);
        QTRY_COMPARE(rig.snack(), u"No changes to save."_s);

        rig.f.backend.on("POST", u"/admin/staff/2/reset-password"_s,
                         FakeReply::json(R"({"status":"success","message":"Password reset. New password: x"})"));
        rig.press(u"resetStaffPassword"_s);
        rig.answer(u"Reset password for Musa Bello?"_s, true,
                   u"Their password will be replaced with the school's default staff password. They will be forced "
                   u"to change it at their next login. You will not see the value."_s);
        QTRY_COMPARE(rig.f.backend.requests("POST", u"/admin/staff/2/reset-password"_s).size(), 1);
        // The member is named by the path, so the body is an empty object.
        QCOMPARE(tabsBodyOf(rig.f.backend.requests("POST", u"/admin/staff/2/reset-password"_s)[0]), Json::object());
        // The member stays chosen.
        QVERIFY(tab->updatePicker()->selected());

        rig.f.backend.on("PUT", u"/admin/staff/update/2"_s, FakeReply::json(R"({"status":"success"})"));
        tab->activeSwitch()->setChecked(false);
        rig.press(u"saveStaff"_s);
        // Cancelling sends nothing and leaves the switch off with the member still chosen, which
        // is why the next press asks the same question again. The empty PUT list also covers the
        // earlier save without changes, as requests are not cleared in between.
        rig.answer(u"Deactivate Musa Bello?"_s, false);
        QVERIFY(rig.f.backend.requests("PUT", u"/admin/staff/update/2"_s).isEmpty());
        rig.press(u"saveStaff"_s);
        rig.answer(u"Deactivate Musa Bello?"_s, true);
        QTRY_COMPARE(rig.f.backend.requests("PUT", u"/admin/staff/update/2"_s).size(), 1);
        // Just the changed field is sent. Unlike the password reset, a successful save then clears
        // the chosen member.
        QCOMPARE(tabsBodyOf(rig.f.backend.requests("PUT", u"/admin/staff/update/2"_s)[0]),
                 Json::parse(R"({"active_status":0})"));
        QTRY_COMPARE(rig.snack(), u"Staff updated."_s);
        QVERIFY(!tab->updatePicker()->selected());
    }

    // An action refused for a choice not made, pressed by keyboard: the focus goes to the choice to make (the parent
    // first, then the class while none is chosen), and nothing is sent.
    void missingChoiceTakesTheFocus_data() {
        QTest::addColumn<bool>("parents");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("parent");  // chosen first, if any
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("toMend");
        // The last column is an object name, except "class", a marker for the class box, which is
        // reached through the link choice widget instead.
        QTest::newRow("staff deactivation") << false << 3 << QString() << u"deactivateStaff"_s << u"deactivatePicker"_s;
        QTest::newRow("link without a parent") << true << 4 << QString() << u"linkButton"_s << u"linkParent"_s;
        QTest::newRow("link without a class") << true << 4 << u"Mrs Obi"_s << u"linkButton"_s << u"class"_s;
    }
    void missingChoiceTakesTheFocus() {
        QFETCH(bool, parents);
        QFETCH(int, section);
        QFETCH(QString, parent);
        QFETCH(QString, button);
        QFETCH(QString, toMend);
        RecordTabsRig rig;
        // The two tab types have no common pointer type the conditional could pick by itself.
        // Casting one branch to the base lets the other convert to it.
        RecordsTabPage* tab = parents
                                  ? static_cast<RecordsTabPage*>(rig.show(new ParentsTab(*rig.f.container, rig.api())))
                                  : rig.show(new StaffTab(*rig.f.container, rig.api(), true));
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Content);
        tab->section(0)->setExpanded(false);
        rig.open(tab->section(section));
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        if (!parent.isEmpty()) {
            rig.choose(rig.find<RecordPickerField>(u"linkParent"_s), parent);
        }
        // Forgets the requests made while loading, so the final check can demand that the press
        // sent nothing at all, whatever the path.
        rig.f.backend.clearRequests();
        auto* pressed = rig.find<QPushButton>(button);
        QTRY_VERIFY(pressed->isEnabled());
        pressWithKeyboard(pressed);
        QWidget* expected = toMend == u"class"_s ? rig.find<ClassStudentChoice>(u"linkChoice"_s)->classBox()
                                                 : rig.find<QWidget>(toMend);
        QTRY_VERIFY(holdsFocus(expected));
        QVERIFY(rig.f.backend.requests().isEmpty());
    }

    void deactivationOffersActiveMembersOnly() {
        RecordTabsRig rig;
        auto* tab = rig.show(new StaffTab(*rig.f.container, rig.api(), true));
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Content);
        tab->section(0)->setExpanded(false);
        rig.open(tab->section(3));
        rig.press(u"deactivateStaff"_s);
        QTRY_COMPARE(rig.snack(), u"Choose a staff member."_s);
        // Two of four remain: Peter Eze is already inactive and Yemi Lawal has no usable id.
        QCOMPARE(rig.offered(tab->deactivatePicker()),
                 QStringList({u"Adaeze Okafor | ST-001  •  Administration"_s, u"Musa Bello | ST-002  •  Sciences"_s}));
        rig.f.backend.on("PUT", u"/admin/staff/deactivate/1"_s, FakeReply::json(R"({"status":"success"})"));
        rig.choose(tab->deactivatePicker(), u"Adaeze Okafor"_s);
        rig.press(u"deactivateStaff"_s);
        rig.answer(u"Deactivate Adaeze Okafor?"_s, true);
        QTRY_COMPARE(rig.f.backend.requests("PUT", u"/admin/staff/deactivate/1"_s).size(), 1);
        QCOMPARE(tabsBodyOf(rig.f.backend.requests("PUT", u"/admin/staff/deactivate/1"_s)[0]), Json::object());
        QTRY_VERIFY(!tab->deactivatePicker()->selected());
    }

    // ---- Parents -------------------------------------------------------------------------------------------------

    void linksByClassWithUnlink() {
        RecordTabsRig rig;
        auto* tab = rig.show(new ParentsTab(*rig.f.container, rig.api()));
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(tab->section(0)->subtitle(), u"2 parent(s)"_s);
        QCOMPARE(tab->section(1)->subtitle(), u"3 link(s)"_s);
        rig.open(tab->section(1));
        const QImage picture = saveScreenshot(&rig.f.window, u"parents_tab_links"_s);
        QVERIFY(!picture.isNull());
        QList<IconButton*> unlinks = tab->linkList()->findChildren<IconButton*>(u"unlink"_s);
        QCOMPARE(unlinks.size(), 3);
        // Links 1 and 2 have an id to put in the DELETE path. The third has none, so its button is
        // there but disabled.
        QVERIFY(unlinks[0]->isEnabled());
        QVERIFY(!unlinks[2]->isEnabled());
        QCOMPARE(tabsTitles(tab->linkList()).last(), u"Unknown parent  →  Chi Ade"_s);

        // The filtered export holds the class's links whatever the search.
        pick(rig.find<DropDown>(u"linkClassFilter"_s), u"JS1"_s);
        QCOMPARE(tab->linkList()->listedCount(), 2);
        QTest::keyClicks(tab->linkList()->searchField()->lineEdit(), u"chi"_s);
        QCoro::waitFor(tab->exportLinks());
        QFile file(rig.opener->opened.value(0));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The row of Chi Ade holds the served values, with empty columns for the missing link_id,
        // phone and admission. The "Unknown parent" text belongs to the list on screen and does
        // not reach the file.
        QCOMPARE(file.readAll(),
                 QByteArray("link_id,parent_id,parent_name,parent_phone,student_id,student_name,student_class,"
                            "student_admission\n1,9,Mrs Obi,0803,1,Ada Obi,JS1,ZA/1\n,10,,,3,Chi Ade,JS1,\n"));

        rig.f.backend.on("DELETE", u"/admin/parents/links/1"_s, FakeReply::json(R"({"success":true})"));
        // With "chi" still typed, the first row would be the link without an id. Once the search
        // is empty, the first row under JS1 is link 1 again, and its button is looked up afresh.
        tab->linkList()->searchField()->setText(QString());
        QTest::mouseClick(tab->linkList()->findChildren<IconButton*>(u"unlink"_s)[0], Qt::LeftButton);
        AlertDialog* dialog = rig.dialogShown();
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), u"Mrs Obi will no longer be linked to Ada Obi."_s);
        rig.answer(u"Remove link?"_s, true);
        QTRY_COMPARE(rig.f.backend.requests("DELETE", u"/admin/parents/links/1"_s).size(), 1);
        QVERIFY(rig.f.backend.requests("DELETE", u"/admin/parents/links/1"_s)[0].body.isEmpty());
        QTRY_COMPARE(rig.snack(), u"Link removed."_s);
    }

    // While an unlink runs its row shows a spinner in place of "Unlink", also after a reload meanwhile, so it
    // cannot be sent again; the other rows keep their button.
    void unlinkIsBusyWhileItRuns() {
        RecordTabsRig rig;
        // A held reply keeps the DELETE unanswered until releaseHeld(), which gives the test time
        // to look at the row while the unlink is running.
        FakeReply held = FakeReply::json(R"({"success":true})");
        held.held = true;
        rig.f.backend.on("DELETE", u"/admin/parents/links/1"_s, held);
        auto* tab = rig.show(new ParentsTab(*rig.f.container, rig.api()));
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Content);
        rig.open(tab->section(1));
        QTest::mouseClick(tab->linkList()->visibleRows().at(0)->findChild<IconButton*>(u"unlink"_s), Qt::LeftButton);
        rig.answer(u"Remove link?"_s, true);
        // One held reply means the request has reached the backend and is waiting there, so the
        // busy state can be checked without a race.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        // The same checks run twice, before and after a reload. The reload serves link 1 again,
        // and its new row must still show the spinner. The count of 2 is the first load plus this
        // refresh.
        for (const bool reloaded : {false, true}) {
            if (reloaded) {
                QCoro::waitFor(tab->refresh());
                QCOMPARE(rig.f.backend.requests("GET", u"/admin/parents/links"_s).size(), 2);
            }
            const QList<QWidget*> rows = tab->linkList()->visibleRows();
            QVERIFY(rows.at(0)->findChild<CircularProgress*>(u"unlinking"_s));
            QVERIFY(!rows.at(0)->findChild<IconButton*>(u"unlink"_s));
            QVERIFY(rows.at(1)->findChild<IconButton*>(u"unlink"_s)->isEnabled());
        }
        rig.f.backend.releaseHeld();
        QTRY_COMPARE(rig.snack(), u"Link removed."_s);
        // The third load is the one that follows the finished unlink. The fake still serves link
        // 1, so its row comes back, now with the button in place of the spinner.
        QTRY_COMPARE(rig.f.backend.requests("GET", u"/admin/parents/links"_s).size(), 3);
        QTRY_VERIFY(tab->linkList()->visibleRows().at(0)->findChild<IconButton*>(u"unlink"_s));
        QVERIFY(!tab->linkList()->visibleRows().at(0)->findChild<CircularProgress*>(u"unlinking"_s));
        QCOMPARE(rig.f.backend.requests("DELETE", u"/admin/parents/links/1"_s).size(), 1);
    }

    void failedLinksKeepTheirRowsUnderTheRetry() {
        RecordTabsRig rig;
        auto* tab = rig.show(new ParentsTab(*rig.f.container, rig.api()));
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Content);
        // The first load has succeeded, so there are rows to keep. Replacing two of the routes
        // then makes the refresh fail for links and students while the parents still load.
        rig.f.backend.on("GET", u"/admin/parents/links"_s, FakeReply::json(500, R"({"message":"down"})"));
        rig.f.backend.on("GET", u"/admin/students/"_s, FakeReply::json(500, R"({"message":"down"})"));
        QCoro::waitFor(tab->refresh());
        QVERIFY(!tab->linksRetry()->isHidden());
        QVERIFY(!tab->studentsRetry()->isHidden());
        QCOMPARE(tab->section(1)->subtitle(), u"3 link(s)"_s);
        QCOMPARE(tab->linkList()->listedCount(), 3);
        rig.f.backend.on("GET", u"/admin/parents/links"_s, FakeReply::json(kLinkList));
        rig.f.backend.on("GET", u"/admin/students/"_s, FakeReply::json(kParentsStudents));
        // Pressing the retry of the links also brings back the students: their own retry must
        // already be gone when the links' one disappears, hence a plain check without waiting.
        QTest::mouseClick(tab->linksRetry()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(tab->linksRetry()->isHidden());
        QVERIFY(tab->studentsRetry()->isHidden());
    }

    void createUpdateResetAndLink() {
        RecordTabsRig rig;
        auto* tab = rig.show(new ParentsTab(*rig.f.container, rig.api()));
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Content);
        tab->section(0)->setExpanded(false);
        rig.open(tab->section(2));
        rig.f.backend.on("POST", u"/admin/parents/create"_s, FakeReply::json(R"({"success":true})"));
        rig.find<TextField>(u"createParentName"_s)->setText(u"Mrs Eze"_s);
        // The spaces at both ends are trimmed before sending, while the dash and the inner space
        // stay, giving "0803-555 1234".
        rig.find<TextField>(u"createParentPhone"_s)->setText(u" 0803-555 1234 "_s);
        rig.press(u"createParent"_s);
        QTRY_COMPARE(rig.f.backend.requests("POST", u"/admin/parents/create"_s).size(), 1);
        QCOMPARE(tabsBodyOf(rig.f.backend.requests("POST", u"/admin/parents/create"_s)[0]),
                 Json::parse(R"({"name":"Mrs Eze","phone_number":"0803-555 1234"})"));
        QTRY_COMPARE(rig.snack(), u"Parent created."_s);
        // The creation ends with a reload. Waiting for it keeps that reload's requests out of the
        // count taken after the password reset below.
        rig.settle(u"createParent"_s);
        tab->section(2)->setExpanded(false);

        rig.open(tab->section(3));
        rig.choose(rig.find<RecordPickerField>(u"updateParentPicker"_s), u"Mr Ade"_s);
        QCOMPARE(rig.find<RecordDateField>(u"updateParentBirth"_s)->text(), u"1980-01-02"_s);
        rig.f.backend.on("POST", u"/admin/parents/10/reset-password"_s, FakeReply::json(R"({"success":true})"));
        rig.f.backend.clearRequests();
        rig.press(u"resetParentPassword"_s);
        rig.answer(u"Reset password for Mr Ade?"_s, true,
                   u"Their password will be replaced with the school's default parent password. They will be forced "
                   u"to change it at their next login. You will not see the value."_s);
        QTRY_COMPARE(rig.snack(), u"Password reset."_s);
        // Nothing reloaded; the parent stays chosen.
        QCOMPARE(rig.f.backend.requests().size(), 1);
        QVERIFY(rig.find<RecordPickerField>(u"updateParentPicker"_s)->selected());
        rig.f.backend.on("PUT", u"/admin/parents/update/10"_s, FakeReply::json(R"({"success":true})"));
        // The phone number is the one field touched, so the body must not repeat the name or birth
        // date filled in from the chosen parent.
        rig.find<TextField>(u"updateParentPhone"_s)->setText(u"0805 000 1111"_s);
        rig.press(u"saveParent"_s);
        QTRY_COMPARE(rig.f.backend.requests("PUT", u"/admin/parents/update/10"_s).size(), 1);
        QCOMPARE(tabsBodyOf(rig.f.backend.requests("PUT", u"/admin/parents/update/10"_s)[0]),
                 Json::parse(R"({"phone_number":"0805 000 1111"})"));
        tab->section(3)->setExpanded(false);

        rig.open(tab->section(4));
        const QImage picture = saveScreenshot(&rig.f.window, u"parents_tab_link"_s);
        QVERIFY(!picture.isNull());
        rig.press(u"linkButton"_s);
        QTRY_COMPARE(rig.snack(), u"Choose a parent and a student."_s);
        rig.f.backend.on("POST", u"/admin/parents/link-student"_s, FakeReply::json(R"({"success":true})"));
        rig.choose(rig.find<RecordPickerField>(u"linkParent"_s), u"Mrs Obi"_s);
        auto* choice = rig.find<ClassStudentChoice>(u"linkChoice"_s);
        // The class comes before the student, because the student field offers the students of the
        // chosen class. Mrs Obi is parent 9 and Dayo Musa student 4, the two ids expected in the
        // body.
        pick(choice->classBox(), u"JS1"_s);
        rig.choose(choice->studentField(), u"Dayo Musa"_s);
        rig.press(u"linkButton"_s);
        QTRY_COMPARE(rig.f.backend.requests("POST", u"/admin/parents/link-student"_s).size(), 1);
        QCOMPARE(tabsBodyOf(rig.f.backend.requests("POST", u"/admin/parents/link-student"_s)[0]),
                 Json::parse(R"({"parent_id":9,"student_id":4})"));
        QTRY_COMPARE(rig.snack(), u"Linked."_s);
        // After a successful link the student is cleared but the class stays, so another student
        // of the same class can be linked without choosing it again.
        QVERIFY(!choice->student());
        QCOMPARE(choice->validClass(), std::optional<QString>(u"JS1"_s));
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc include is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstStaffParentTabs)
#include "tst_staff_parent_tabs.moc"
