// The "Students" tab of School Data driven as a person would, over the fake backend through the real client:
// the first load and its error pane, the roll by view and class with its export, and the sections that create,
// update, assign, promote and deactivate.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>
#include <chrono>
#include <optional>

#include "core/api/api_client.h"
#include "core/api/api_error.h"
#include "core/platform/platform_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/error_pane.h"
#include "core/ui/field_frame.h"
#include "core/ui/icon_button.h"
#include "core/ui/list_tile.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/segmented_button.h"
#include "core/ui/text_field.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/records/record_options.h"
#include "shells/staff/data/records/student_records.h"
#include "shells/staff/screens/records/class_student_choice.h"
#include "shells/staff/screens/records/record_fields.h"
#include "shells/staff/screens/records/record_list.h"
#include "shells/staff/screens/records/record_sections.h"
#include "shells/staff/screens/records/students_tab.h"
#include "shells/staff/widgets/inline_retry.h"
#include "tests/shells/staff/screens/school_data_rig.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

const QString kRollPath = u"/admin/students/"_s;
const QString kRollInactivePath = u"/admin/students/inactive"_s;
const QString kRollParentsPath = u"/admin/students/parents-dropdown"_s;

const char* const kRoll = R"({"success":true,"students":[
    {"id":1,"name":"Ada Obi","class_name":"Primary 6","admission_number":"ZA/1","gender":"Female",
     "date_of_birth":"2013-02-01","status":"active"},
    {"id":2,"name":"Bayo Ade","class_name":"Primary 6","admission_number":"ZA/2","gender":"Male","status":"active"},
    {"id":3,"name":"Chi Eze","class_name":"SS3","admission_number":"ZA/3","gender":"Male","status":"active"},
    {"id":4,"name":"Dayo Musa","class_name":"Grade 7","admission_number":"ZA/4","status":"active"},
    {"id":5,"name":"Efe Oke","class_name":"","status":"active"},
    {"id":"x6","name":"Fola Ibe","class_name":"Primary 6","status":"active"}]})";
const char* const kRollParents = R"({"success":true,"parents":[{"id":9,"name":"Mrs Obi","phone_number":"0803"},
    {"id":10,"name":"Mr Ade","phone_number":"0805"}]})";

Json studentsBodyOf(const RecordedRequest& request) {
    return Json::parse(request.body.toStdString());
}

// The tab in the window over a served roll; with a receive time-out, its requests go through a client of their own
// that waits no longer than that for a reply.
struct StudentsRig : SchoolDataRig {
    StudentsTab* tab = nullptr;

    explicit StudentsRig(const char* roll = kRoll, std::optional<std::chrono::milliseconds> receiveTimeout = {}) {
        f.backend.on("GET", kRollPath, FakeReply::json(roll));
        f.backend.on("GET", kRollParentsPath, FakeReply::json(kRollParents));
        f.backend.on(
            "GET", kRollInactivePath,
            FakeReply::json(R"({"success":true,"students":[{"id":8,"name":"Gone Away","class_name":"JS1"}]})"));
        std::shared_ptr<const SchoolRecordsApi> records = api();
        if (receiveTimeout) {
            ApiClient::Options options;
            options.receiveTimeout = *receiveTimeout;
            records = std::make_shared<const SchoolRecordsApi>(
                std::make_shared<ApiClient>(f.backend.baseUrl(), ApiClient::UnauthorizedHandler{},
                                            ApiClient::TokenReader{}, options),
                f.container->read(clockProvider), f.container->read(foldersProvider));
        }
        tab = show(new StudentsTab(*f.container, records));
    }
    ~StudentsRig() { f.backend.releaseHeld(); }

    // Opens a section and waits until it has grown to its full height.
    void open(int index) {
        CollapsibleCard* card = tab->section(index);
        card->setExpanded(true);
        QTRY_COMPARE(card->body()->parentWidget()->maximumHeight(), QWIDGETSIZE_MAX);
    }
    // Opens a section in the active window, where the keyboard goes; false when the window never became active.
    [[nodiscard]] bool openWithKeyboard(int index) {
        open(index);
        f.window.activateWindow();
        return QTest::qWaitForWindowActive(&f.window);
    }
    bool loaded() const { return tab->pager()->page() == AsyncPager::Page::Content; }
    template <typename T>
    T* find(const QString& name) const {
        return tab->findChild<T*>(name);
    }
    ClassStudentChoice* choice(const QString& name) const { return find<ClassStudentChoice>(name); }
    // Picks the class, then the student by name in the sheet.
    void chooseStudent(ClassStudentChoice* choice, const QString& className, const QString& name) {
        pick(choice->classBox(), className);
        QTest::mouseClick(choice->studentField()->findChild<QWidget*>(u"pickerFieldText"_s), Qt::LeftButton);
        auto* sheet = sheetShown<RecordPickerSheet>();
        QVERIFY(sheet);
        const QList<RecordOption> shown = sheet->shownOptions();
        for (int row = 0; row < shown.size(); ++row) {
            if (shown[row].title == name) {
                sheet->choose(row);
                QTRY_COMPARE(choice->student() ? choice->student()->title : QString(), name);
                return;
            }
        }
        QFAIL(qPrintable(u"no option "_s + name));
    }
    void chooseParent(RecordPickerField* field, int row) {
        QTest::mouseClick(field->findChild<QWidget*>(u"pickerFieldText"_s), Qt::LeftButton);
        auto* sheet = sheetShown<RecordPickerSheet>();
        QVERIFY(sheet);
        sheet->choose(row);
        QTRY_VERIFY(field->selected());
    }
    // Presses a button once it is free again (an action that just ended finishes on the next turn).
    void press(const QString& name) {
        auto* button = find<QPushButton>(name);
        QTRY_VERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Answers the confirmation shown.
    void answer(const QString& title, bool confirm) {
        AlertDialog* dialog = dialogShown();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), title);
        QTest::mouseClick(confirm ? dialog->actions().last() : dialog->action(u"Cancel"_s), Qt::LeftButton);
    }
};

QStringList studentsShown(const RecordList* list) {
    QStringList titles;
    for (QWidget* row : list->visibleRows()) {
        titles.append(qobject_cast<ListTile*>(row)->title());
    }
    return titles;
}

// A row for each key that presses a focused button.
void addPressKeyRows() {
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Space") << Qt::Key_Space;
    QTest::newRow("Return") << Qt::Key_Return;
}

}  // namespace

class TstStudentsTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void firstLoadFailureShowsThePaneAndTryAgainLoads() {
        SchoolDataRig rig;
        rig.f.backend.onSequence("GET", kRollPath,
                                 {FakeReply::json(403, R"({"detail":"FORBIDDEN"})"), FakeReply::json(kRoll)});
        rig.f.backend.on("GET", kRollParentsPath, FakeReply::json(kRollParents));
        auto* tab = rig.show(new StudentsTab(*rig.f.container, rig.api()));
        QCOMPARE(tab->pager()->page(), AsyncPager::Page::Loading);
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Failure);
        QCOMPARE(tab->pager()->errorPane()->title(), u"Could not load students.\nYou are not allowed to do that."_s);
        QTest::mouseClick(tab->pager()->errorPane()->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(tab->section(0)->title(), u"View students"_s);
        QCOMPARE(tab->section(0)->subtitle(), u"6 active"_s);
        QVERIFY(tab->section(0)->isExpanded());
        QVERIFY(!tab->section(1)->isExpanded());
    }

    // In a narrow window a student's row keeps its class, admission number and gender whole: the line wraps and the
    // row grows with it.
    void rowsShowTheirWholeLineInANarrowWindow() {
        StudentsRig rig(R"({"success":true,"students":[
            {"id":1,"name":"Ada Obi","class_name":"Primary 6","admission_number":"ZA/2024/0001","gender":"Female",
             "status":"active"},
            {"id":2,"name":"Bayo Ade","class_name":"JSS 1A","admission_number":"ZA/2024/0002","gender":"Male",
             "status":"active"}]})");
        rig.f.window.resize(400, 600);
        QTRY_VERIFY(rig.loaded());
        RecordList* list = rig.tab->recordList();
        QTRY_COMPARE(list->visibleRows().size(), 2);
        runPendingLayouts();
        for (QWidget* row : list->visibleRows()) {
            auto* tile = qobject_cast<ListTile*>(row);
            QVERIFY(tile);
            ElidedLabel* line = nullptr;
            for (ElidedLabel* label : tile->findChildren<ElidedLabel*>()) {
                if (label->text() == tile->subtitle()) {
                    line = label;
                }
            }
            QVERIFY(line && line->isVisible());
            QVERIFY(line->text().endsWith(u"ale"_s));
            QVERIFY2(!line->isElided(), qPrintable(line->text()));
            const int needs = line->heightForWidth(line->width());
            QVERIFY2(needs >= 2 * line->fontMetrics().lineSpacing(), qPrintable(QString::number(needs)));
            QTRY_VERIFY2(line->height() >= needs, qPrintable(u"%1 px high, needs %2"_s.arg(line->height()).arg(needs)));
            QVERIFY(QRect(QPoint(0, 0), tile->size()).contains(QRect(line->mapTo(tile, QPoint(0, 0)), line->size())));
        }
        // The rows sit whole inside the card around the list.
        QWidget* last = list->visibleRows().constLast();
        QWidget* card = list->parentWidget();
        while (card && !qobject_cast<CollapsibleCard*>(card)) {
            card = card->parentWidget();
        }
        QVERIFY(card);
        QVERIFY(QRect(QPoint(0, 0), card->size()).contains(QRect(last->mapTo(card, QPoint(0, 0)), last->size())));
        QVERIFY(!saveScreenshot(&rig.f.window, u"students_tab_narrow"_s).isNull());
    }

    void rollByViewAndClassExportsTheFilteredList() {
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        RecordList* list = rig.tab->recordList();
        QCOMPARE(list->listedCount(), 6);
        rig.f.window.resize(900, 1400);
        const QImage picture = saveScreenshot(&rig.f.window, u"students_tab_list"_s);
        QVERIFY(!picture.isNull());

        // A search, then a class: the search starts afresh and students without a class are gone.
        QTest::keyClicks(list->searchField()->lineEdit(), u"ada"_s);
        QCOMPARE(list->listedCount(), 1);
        pick(rig.find<DropDown>(u"studentsClassFilter"_s), u"Primary 6"_s);
        QCOMPARE(list->searchField()->text(), QString());
        QCOMPARE(studentsShown(list), QStringList({u"Ada Obi"_s, u"Bayo Ade"_s, u"Fola Ibe"_s}));
        // The export holds the class's students whatever is typed in the search.
        QTest::keyClicks(list->searchField()->lineEdit(), u"bayo"_s);
        rig.f.clock->setNow(QDateTime(QDate(2026, 12, 13), QTime(15, 17, 2)));
        QCoro::waitFor(rig.tab->exportShown());
        QCOMPARE(rig.opener->opened.size(), 1);
        QVERIFY(rig.opener->opened[0].endsWith(u"/school_data_exports/20261213151702-students_active.csv"_s));
        QFile file(rig.opener->opened[0]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("id,name,class_name,admission_number,gender,date_of_birth,status\n"
                                            "1,Ada Obi,Primary 6,ZA/1,Female,2013-02-01,active\n"
                                            "2,Bayo Ade,Primary 6,ZA/2,Male,,active\n"
                                            "x6,Fola Ibe,Primary 6,,,,active\n"));
        // A class nobody is in: nothing to export.
        pick(rig.find<DropDown>(u"studentsClassFilter"_s), u"JS1"_s);
        QVERIFY(!rig.find<ReloadExportRow>(QString())->exportButton()->isEnabled());

        // The inactive view shows its list and counts it; its refresh reloads it too.
        auto* view = rig.find<SegmentedButton>(u"studentsView"_s);
        pick(rig.find<DropDown>(u"studentsClassFilter"_s), u"All classes"_s);
        view->setCurrentIndex(1);
        QTRY_COMPARE(rig.tab->section(0)->subtitle(), u"6 active · 1 inactive"_s);
        QCOMPARE(studentsShown(list), QStringList{u"Gone Away"_s});
        rig.f.backend.clearRequests();
        QCoro::waitFor(rig.tab->refresh());
        QCOMPARE(rig.f.backend.requests("GET", kRollInactivePath).size(), 1);
        // It fails: the list stays, with the inline retry.
        rig.f.backend.on("GET", kRollInactivePath, FakeReply::json(500, R"({"message":"down"})"));
        QCoro::waitFor(rig.tab->refresh());
        auto* retry = rig.tab->findChild<InlineRetry*>();
        QVERIFY(retry->isVisible());
        QCOMPARE(retry->message(), u"Could not load inactive students."_s);
        QCOMPARE(studentsShown(list), QStringList{u"Gone Away"_s});
    }

    void createSendsWhatWasGivenAndListsTheNewStudent() {
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        rig.open(1);
        rig.f.backend.on("POST", u"/admin/students/create"_s, FakeReply::json(R"({"success":true})"));
        // Nothing typed: the checks speak and nothing is sent.
        rig.press(u"createStudent"_s);
        auto* name = rig.find<TextField>(u"createName"_s);
        QTRY_COMPARE(name->errorText(), u"Name is required."_s);
        QCOMPARE(rig.find<DropDown>(u"createClass"_s)->errorText(), u"Choose a class."_s);
        QVERIFY(rig.f.backend.requests("POST", u"/admin/students/create"_s).isEmpty());

        QTest::keyClicks(name->lineEdit(), u" Tomi Ade "_s);
        pick(rig.find<DropDown>(u"createClass"_s), u"Primary 3"_s);
        rig.f.backend.on("GET", kRollPath, FakeReply::json(R"({"success":true,"students":[{"id":11,"name":"Tomi Ade",
            "class_name":"Primary 3"}]})"));
        rig.press(u"createStudent"_s);
        QTRY_COMPARE(rig.f.backend.requests("POST", u"/admin/students/create"_s).size(), 1);
        QCOMPARE(studentsBodyOf(rig.f.backend.requests("POST", u"/admin/students/create"_s)[0]),
                 Json::parse(R"({"name":"Tomi Ade","class_name":"Primary 3"})"));
        QTRY_COMPARE(studentsShown(rig.tab->recordList()), QStringList{u"Tomi Ade"_s});
        QCOMPARE(rig.snack(), u"Student created."_s);
        QCOMPARE(name->text(), QString());
        QCOMPARE(name->errorText(), QString());
        QCOMPARE(rig.find<DropDown>(u"createClass"_s)->currentText(), QString());

        // With a parent: its id as an integer.
        QTest::keyClicks(name->lineEdit(), u"Uche"_s);
        pick(rig.find<DropDown>(u"createClass"_s), u"JS1"_s);
        rig.chooseParent(rig.find<RecordPickerField>(u"createParent"_s), 1);
        rig.press(u"createStudent"_s);
        QTRY_COMPARE(rig.f.backend.requests("POST", u"/admin/students/create"_s).size(), 2);
        QCOMPARE(studentsBodyOf(rig.f.backend.requests("POST", u"/admin/students/create"_s)[1])["parent_id"], Json(10));
    }

    // A keyboard user's refused "Create student" leaves the focus where it can be mended: refused by the server, on
    // the button, ready to be pressed again; refused by the form's checks (nothing typed), in the first field in error.
    void refusedCreateLeavesTheFocusToMendIt_data() {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("message");  // the field's message, or the server's
        QTest::newRow("empty form") << false << u"Name is required."_s;
        QTest::newRow("server refusal") << true << u"Admission number already exists"_s;
    }
    void refusedCreateLeavesTheFocusToMendIt() {
        QFETCH(bool, typed);
        QFETCH(QString, message);
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        QVERIFY(rig.openWithKeyboard(1));
        rig.f.backend.on("POST", u"/admin/students/create"_s,
                         FakeReply::json(400, R"({"success":false,"message":"Admission number already exists"})"));
        auto* name = rig.find<TextField>(u"createName"_s);
        if (typed) {
            QTest::keyClicks(name->lineEdit(), u"Tomi Ade"_s);
            pick(rig.find<DropDown>(u"createClass"_s), u"Primary 3"_s);
        }
        auto* button = rig.find<RecordActionButton>(u"createStudent"_s);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        if (typed) {
            QTRY_COMPARE(rig.snack(), message);
        } else {
            QCOMPARE(name->errorText(), message);
        }
        QTRY_VERIFY(button->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), typed ? static_cast<QWidget*>(button) : name->lineEdit());
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), typed ? static_cast<QWidget*>(button) : name->lineEdit());
        QCOMPARE(rig.f.backend.requests("POST", u"/admin/students/create"_s).size(), typed ? 1 : 0);
    }

    // Refused by its checks in a window too short for the whole form, "Create student" pressed by keyboard brings the
    // first field in error (the name, or the class once a name is typed) into sight with the focus; a letter then
    // typed goes there and its message goes as it is mended, the focus staying put.
    void refusedCreateShowsTheFirstFieldInError_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("firstInError");
        QTest::newRow("empty, Return") << Qt::Key_Return << QString() << u"createName"_s;
        QTest::newRow("empty, Space") << Qt::Key_Space << QString() << u"createName"_s;
        QTest::newRow("no class") << Qt::Key_Return << u"Tomi Ade"_s << u"createClass"_s;
    }
    void refusedCreateShowsTheFirstFieldInError() {
        QFETCH(Qt::Key, key);
        QFETCH(QString, name);
        QFETCH(QString, firstInError);
        StudentsRig rig;
        rig.f.window.resize(900, 380);
        QTRY_VERIFY(rig.loaded());
        QVERIFY(rig.openWithKeyboard(1));
        rig.find<TextField>(u"createName"_s)->setText(name);
        auto* button = rig.find<RecordActionButton>(u"createStudent"_s);
        button->setFocus(Qt::TabFocusReason);
        auto* field = rig.find<FieldFrame>(firstInError);
        // The button in sight, the form's top out of it, once the opened section has its full height.
        QTRY_VERIFY(scrollIntoSight(button) && !inScrollSight(field));
        QTest::keyClick(rig.f.window.windowHandle(), key);
        QTRY_VERIFY(field->hasFocusWithin());
        QTRY_VERIFY(inScrollSight(field));
        QVERIFY(field->hasError());
        QTest::qWait(20);
        QVERIFY(field->hasFocusWithin());
        QVERIFY(rig.f.backend.requests("POST", u"/admin/students/create"_s).isEmpty());
        if (name.isEmpty()) {
            QTest::keyClick(rig.f.window.windowHandle(), 'T');
            QCOMPARE(rig.find<TextField>(u"createName"_s)->text(), u"T"_s);
            QCOMPARE(field->errorText(), QString());
            QVERIFY(field->hasFocusWithin());
        }
    }

    // Return or Space on the parent picker's clear button clears the parent and hides the button: the focus stays in
    // the picker, so the same key pressed again opens the picker rather than creating the student without a parent.
    void clearedParentKeepsTheFocusInItsPicker_data() { addPressKeyRows(); }
    void clearedParentKeepsTheFocusInItsPicker() {
        QFETCH(Qt::Key, key);
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        QVERIFY(rig.openWithKeyboard(1));
        rig.f.backend.on("POST", u"/admin/students/create"_s, FakeReply::json(R"({"success":true})"));
        rig.find<TextField>(u"createName"_s)->setText(u"Tomi Ade"_s);
        pick(rig.find<DropDown>(u"createClass"_s), u"Primary 3"_s);
        auto* parent = rig.find<RecordPickerField>(u"createParent"_s);
        rig.chooseParent(parent, 1);
        QVERIFY(parent->clearButton()->isVisible());
        parent->clearButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rig.f.window.windowHandle(), key);
        QVERIFY(!parent->selected());
        QVERIFY(parent->clearButton()->isHidden());
        QCOMPARE(QApplication::focusWidget(), parent->findChild<QWidget*>(u"pickerFieldText"_s));
        QTest::keyClick(rig.f.window.windowHandle(), key);
        auto* sheet = rig.sheetShown<RecordPickerSheet>();
        QVERIFY(sheet);
        sheet->reject();
        QTRY_VERIFY(ModalOverlay::openDialogs(&rig.f.window).isEmpty());
        QTest::qWait(20);
        QVERIFY(rig.f.backend.requests("POST", u"/admin/students/create"_s).isEmpty());
        QVERIFY(!parent->selected());
    }

    // "Create student" pressed twice while its request is out (only the button is busy): the second press edits no
    // field and sends nothing, and the refusal finds the focus on the button.
    void createPressedTwiceWhileBusy_data() { addPressKeyRows(); }
    void createPressedTwiceWhileBusy() {
        QFETCH(Qt::Key, key);
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        QVERIFY(rig.openWithKeyboard(1));
        FakeReply refused = FakeReply::json(400, R"({"success":false,"message":"Admission number already exists"})");
        refused.held = true;
        rig.f.backend.on("POST", u"/admin/students/create"_s, refused);
        auto* name = rig.find<TextField>(u"createName"_s);
        QTest::keyClicks(name->lineEdit(), u"Tomi Ade"_s);
        pick(rig.find<DropDown>(u"createClass"_s), u"Primary 3"_s);
        auto* button = rig.find<RecordActionButton>(u"createStudent"_s);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rig.f.window.windowHandle(), key);  // as typed: to whatever has the focus
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QVERIFY(!button->isEnabled());
        QTest::keyClick(rig.f.window.windowHandle(), key);
        QCOMPARE(name->text(), u"Tomi Ade"_s);
        rig.f.backend.releaseHeld();
        QTRY_COMPARE(rig.snack(), u"Admission number already exists"_s);
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(QApplication::focusWidget(), button);
        QCOMPARE(name->text(), u"Tomi Ade"_s);
        QCOMPARE(rig.f.backend.requests("POST", u"/admin/students/create"_s).size(), 1);
    }

    // A "Create student" whose reply never came (cut, or later than the client waits), or that the server or a
    // gateway failed (500, 502, 504), may have made the student: a warning on the form says so after the client's
    // or the server's own words, whatever those words are (a database's "Access denied for user", a proxy's
    // "Permission denied"), and stays there, past the toasts' 4 s, until the person presses again; what was typed
    // stays, and the roll is read again, so that it shows whether the student is there (a failed read is toasted
    // beside the warning). A refusal with a reply, a 403 whatever it says, or a 503 (not served) is a toast, and
    // the roll is not read again.
    void createWhoseReplyNeverCameReadsTheRollAgain_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("late");       // held past the client's wait
        QTest::addColumn<bool>("rollFails");  // the roll read after it fails too
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("warned");  // kept on the form, and the roll read again; else a toast
        const QString warning = kWriteMayHaveBeenMade.toString();
        FakeReply cut = FakeReply::json(R"({"success":true})");
        cut.drop = FakeReply::Drop::BeforeReply;
        FakeReply late = FakeReply::json(R"({"success":true})");
        late.held = true;
        const FakeReply gateway = FakeReply::bytes("<html>Gateway</html>", "text/html", 502);
        const QString cutText = u"The server closed the connection before the reply was complete. "_s + warning;
        const QString unavailable = u"The server is temporarily unavailable. "_s + warning;
        QTest::newRow("reply cut") << cut << false << false << cutText << true;
        QTest::newRow("reply cut, roll unreadable") << cut << false << true << cutText << true;
        QTest::newRow("reply too late") << late << true << false << u"The server took too long to respond. "_s + warning
                                        << true;
        QTest::newRow("server failed") << FakeReply::json(500,
                                                          R"({"success":false,"message":"Student table is locked."})")
                                       << false << false << u"Student table is locked. "_s + warning << true;
        QTest::newRow("database failed, in a refusal's words")
            << FakeReply::json(500, R"({"success":false,"message":"SQLSTATE[HY000] [1045] Access denied for user"})")
            << false << false << u"SQLSTATE[HY000] [1045] Access denied for user. "_s + warning << true;
        QTest::newRow("proxy failed, in a refusal's words")
            << FakeReply::json(502, R"({"message":"Permission denied"})") << false << false
            << u"Permission denied. "_s + warning << true;
        QTest::newRow("bad gateway, roll unreadable") << gateway << false << true << unavailable << true;
        QTest::newRow("gateway timed out")
            << FakeReply::bytes("<html>Gateway</html>", "text/html", 504) << false << false << unavailable << true;
        QTest::newRow("not served") << FakeReply::json(503, R"({"success":false,"message":"Nothing was changed."})")
                                    << false << false << u"Nothing was changed."_s << false;
        QTest::newRow("refused") << FakeReply::json(400,
                                                    R"({"success":false,"message":"Admission number already exists"})")
                                 << false << false << u"Admission number already exists"_s << false;
        QTest::newRow("forbidden") << FakeReply::json(403, R"({"success":false,"message":"Access denied"})") << false
                                   << false << u"You are not allowed to do that."_s << false;
    }
    void createWhoseReplyNeverCameReadsTheRollAgain() {
        using namespace std::chrono_literals;
        QFETCH(FakeReply, reply);
        QFETCH(bool, late);
        QFETCH(bool, rollFails);
        QFETCH(QString, shown);
        QFETCH(bool, warned);
        StudentsRig rig(kRoll, late ? 2s : 20s);
        QTRY_VERIFY(rig.loaded());
        rig.open(1);
        rig.f.backend.on("POST", u"/admin/students/create"_s, reply);
        // The server made the student: a roll read now lists it, unless the server is down by then.
        rig.f.backend.on("GET", kRollPath,
                         rollFails ? FakeReply::bytes("<html>Bad Gateway</html>", "text/html", 502)
                                   : FakeReply::json(R"({"success":true,"students":[{"id":11,"name":"Tomi Ade",
            "class_name":"Primary 3"}]})"));
        const qsizetype readsBefore = rig.f.backend.requests("GET", kRollPath).size();
        const QStringList rollBefore = studentsShown(rig.tab->recordList());
        auto* name = rig.find<TextField>(u"createName"_s);
        auto* warning = rig.find<WriteWarning>(u"createWarning"_s);
        QTest::keyClicks(name->lineEdit(), u"Tomi Ade"_s);
        pick(rig.find<DropDown>(u"createClass"_s), u"Primary 3"_s);
        rig.press(u"createStudent"_s);
        // The action has ended, a reload with it.
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.backend.requests("POST", u"/admin/students/create"_s).size() == 1 &&
                                     rig.find<QPushButton>(u"createStudent"_s)->isEnabled(),
                                 15000);
        QCOMPARE(rig.f.backend.requests("GET", kRollPath).size(), readsBefore + (warned ? 1 : 0));
        if (!warned) {
            QCOMPARE(rig.snack(), shown);
            QVERIFY(rig.snackIsError());
            QVERIFY(!warning->isVisible());
            QCOMPARE(studentsShown(rig.tab->recordList()), rollBefore);
            return;
        }
        QVERIFY(warning->isVisible());
        QCOMPARE(warning->text(), shown);
        if (rollFails) {
            // The failed read is told beside the warning, not in its place.
            QCOMPARE(rig.snack(), u"The server is temporarily unavailable."_s);
            QCOMPARE(studentsShown(rig.tab->recordList()), rollBefore);
        } else {
            QCOMPARE(rig.snack(), QString());
            QTRY_COMPARE(studentsShown(rig.tab->recordList()), QStringList{u"Tomi Ade"_s});
        }
        // Past the time a toast is shown, the form still says so, with what was typed.
        rig.f.clock->advance(6s);
        QCOMPARE(rig.snack(), QString());
        QVERIFY(warning->isVisible());
        QCOMPARE(warning->text(), shown);
        QCOMPARE(name->text(), u"Tomi Ade"_s);
        QCOMPARE(rig.find<DropDown>(u"createClass"_s)->currentText(), u"Primary 3"_s);
        if (QByteArray(QTest::currentDataTag()) == "reply cut") {
            QVERIFY(!saveScreenshot(&rig.f.window, u"students_create_may_have_been_made"_s).isNull());
        }

        // Until the person presses again.
        rig.f.backend.on("GET", kRollPath, FakeReply::json(kRoll));
        FakeReply created = FakeReply::json(R"({"success":true,"message":"Student created."})");
        created.held = true;
        rig.f.backend.on("POST", u"/admin/students/create"_s, created);
        rig.press(u"createStudent"_s);
        QTRY_COMPARE(rig.f.backend.requests("POST", u"/admin/students/create"_s).size(), 2);
        QVERIFY(!warning->isVisible());
        rig.f.backend.releaseHeld();
        QTRY_COMPARE(rig.snack(), u"Student created."_s);
        QVERIFY(!warning->isVisible());
    }

    void updateSendsOnlyWhatChanged() {
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        rig.open(2);
        rig.f.backend.on("GET", u"/admin/students/1"_s,
                         FakeReply::json(R"({"success":true,"student":{"id":1,"name":"Ada Obi","class_name":"Primary 6",
                             "admission_number":"ZA/1","gender":"Female","date_of_birth":"2013-02-01T00:00:00Z"}})"));
        rig.f.backend.on("PUT", u"/admin/students/update/1"_s,
                         FakeReply::json(R"({"success":true,"message":"Saved."})"));
        ClassStudentChoice* choice = rig.choice(u"updateChoice"_s);
        QVERIFY(!choice->studentField()->isEnabled());
        rig.chooseStudent(choice, u"Primary 6"_s, u"Ada Obi"_s);
        QTRY_VERIFY(rig.tab->loadedRecord());
        QCOMPARE(rig.find<RecordDateField>(u"updateBirth"_s)->text(), u"2013-02-01"_s);
        QCOMPARE(rig.find<TextField>(u"updateName"_s)->text(), u"Ada Obi"_s);
        rig.f.window.resize(900, 1400);
        const QImage picture = saveScreenshot(&rig.f.window, u"students_tab_update"_s);
        QVERIFY(!picture.isNull());

        rig.press(u"saveStudent"_s);
        QTRY_COMPARE(rig.snack(), u"No changes to save."_s);
        QVERIFY(rig.f.backend.requests("PUT", u"/admin/students/update/1"_s).isEmpty());

        pick(rig.find<DropDown>(u"updateGender"_s), u"Male"_s);
        rig.find<TextField>(u"updateAdmission"_s)->setText(QString());
        rig.press(u"saveStudent"_s);
        QTRY_COMPARE(rig.f.backend.requests("PUT", u"/admin/students/update/1"_s).size(), 1);
        QCOMPARE(studentsBodyOf(rig.f.backend.requests("PUT", u"/admin/students/update/1"_s)[0]),
                 Json::parse(R"({"gender":"Male"})"));
        QTRY_COMPARE(rig.snack(), u"Saved."_s);
        // The form closes; the class stays.
        QVERIFY(!rig.tab->loadedRecord());
        QVERIFY(!choice->student());
        QCOMPARE(choice->validClass(), std::optional<QString>(u"Primary 6"_s));
    }

    // An update whose reply was cut after the server made it keeps the form and its warning, and reads the student
    // again: a second press finds nothing left to send. One the server never made sends the change again.
    void updateThatMayHaveBeenMadeComparesWithTheServersRecord_data() {
        QTest::addColumn<bool>("made");
        QTest::newRow("made") << true;
        QTest::newRow("not made") << false;
    }
    void updateThatMayHaveBeenMadeComparesWithTheServersRecord() {
        QFETCH(bool, made);
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        rig.open(2);
        const char* before = R"({"success":true,"student":{"id":1,"name":"Ada Obi","class_name":"Primary 6",
            "gender":"Female"}})";
        const char* after = R"({"success":true,"student":{"id":1,"name":"Ada Obi","class_name":"Primary 6",
            "gender":"Male"}})";
        rig.f.backend.on("GET", u"/admin/students/1"_s, FakeReply::json(before));
        rig.chooseStudent(rig.choice(u"updateChoice"_s), u"Primary 6"_s, u"Ada Obi"_s);
        QTRY_VERIFY(rig.tab->loadedRecord());
        rig.f.backend.on("GET", u"/admin/students/1"_s, FakeReply::json(made ? after : before));
        FakeReply cut = FakeReply::json(R"({"success":true,"message":"Saved."})");
        cut.drop = FakeReply::Drop::BeforeReply;
        rig.f.backend.on("PUT", u"/admin/students/update/1"_s, cut);
        pick(rig.find<DropDown>(u"updateGender"_s), u"Male"_s);
        rig.press(u"saveStudent"_s);
        auto* warning = rig.find<WriteWarning>(u"updateWarning"_s);
        QTRY_VERIFY(warning->isVisible());
        QTRY_COMPARE(rig.f.backend.requests("GET", u"/admin/students/1"_s).size(), 2);
        QTRY_COMPARE(rig.tab->loadedRecord().value_or(Json())["gender"], Json(made ? "Male" : "Female"));
        QCOMPARE(rig.find<DropDown>(u"updateGender"_s)->currentText(), u"Male"_s);

        rig.f.backend.on("PUT", u"/admin/students/update/1"_s, FakeReply::json(R"({"success":true})"));
        rig.press(u"saveStudent"_s);
        if (made) {
            QTRY_COMPARE(rig.snack(), u"No changes to save."_s);
            QCOMPARE(rig.f.backend.requests("PUT", u"/admin/students/update/1"_s).size(), 1);
            QVERIFY(!warning->isVisible());
        } else {
            QTRY_COMPARE(rig.f.backend.requests("PUT", u"/admin/students/update/1"_s).size(), 2);
            QCOMPARE(studentsBodyOf(rig.f.backend.requests("PUT", u"/admin/students/update/1"_s)[1]),
                     Json::parse(R"({"gender":"Male"})"));
            QTRY_VERIFY(!warning->isVisible());
        }
    }

    void recordOfALeftStudentIsDropped() {
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        rig.open(2);
        FakeReply late = FakeReply::json(R"({"success":true,"student":{"id":1,"name":"Ada Obi","gender":"Female"}})");
        late.held = true;
        rig.f.backend.on("GET", u"/admin/students/1"_s, late);
        // The second student's record fails: the form is filled from the list's record.
        rig.f.backend.on("GET", u"/admin/students/2"_s, FakeReply::json(500, R"({"message":"down"})"));
        ClassStudentChoice* choice = rig.choice(u"updateChoice"_s);
        pick(choice->classBox(), u"Primary 6"_s);
        const QList<RecordOption> options = studentOptions(rig.tab->controller()->active(), u"Primary 6"_s);
        QCoro::Task<> first = rig.tab->loadStudent(options[0]);
        QTRY_COMPARE(rig.f.backend.requests("GET", u"/admin/students/1"_s).size(), 1);
        rig.chooseStudent(choice, u"Primary 6"_s, u"Bayo Ade"_s);
        QTRY_VERIFY(rig.tab->loadedRecord());
        QCOMPARE(rig.find<TextField>(u"updateName"_s)->text(), u"Bayo Ade"_s);
        rig.f.backend.releaseHeld();
        QCoro::waitFor(std::move(first));
        QCOMPARE(rig.find<TextField>(u"updateName"_s)->text(), u"Bayo Ade"_s);
        QCOMPARE(rig.find<DropDown>(u"updateGender"_s)->currentText(), u"Male"_s);
        QCOMPARE(rig.tab->loadedRecord()->value("id", 0), 2);
    }

    // An action refused for a choice not made, pressed by keyboard: the focus goes to the choice to make (the class
    // while none is chosen), and nothing is sent.
    void missingChoiceTakesTheFocus_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("className");  // chosen first, if any
        QTest::addColumn<QString>("student");    // then chosen, if any
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("toMend");  // "class", "student" or the name of what takes the focus
        QTest::newRow("assign, nothing chosen")
            << 3 << u"assignChoice"_s << QString() << QString() << u"assignButton"_s << u"class"_s;
        QTest::newRow("assign, no parent")
            << 3 << u"assignChoice"_s << u"SS3"_s << u"Chi Eze"_s << u"assignButton"_s << u"assignParent"_s;
        QTest::newRow("promote, no new class")
            << 4 << u"promoteChoice"_s << u"SS3"_s << u"Chi Eze"_s << u"promoteButton"_s << u"newClass"_s;
        QTest::newRow("deactivate, a class only")
            << 5 << u"deactivateChoice"_s << u"Grade 7"_s << QString() << u"deactivateButton"_s << u"student"_s;
    }
    void missingChoiceTakesTheFocus() {
        QFETCH(int, section);
        QFETCH(QString, choice);
        QFETCH(QString, className);
        QFETCH(QString, student);
        QFETCH(QString, button);
        QFETCH(QString, toMend);
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        QVERIFY(rig.openWithKeyboard(section));
        ClassStudentChoice* chosen = rig.choice(choice);
        if (!student.isEmpty()) {
            rig.chooseStudent(chosen, className, student);
        } else if (!className.isEmpty()) {
            pick(chosen->classBox(), className);
        }
        rig.f.backend.clearRequests();
        auto* pressed = rig.find<QPushButton>(button);
        QTRY_VERIFY(pressed->isEnabled());
        pressWithKeyboard(pressed);
        QWidget* expected = toMend == u"class"_s     ? static_cast<QWidget*>(chosen->classBox())
                            : toMend == u"student"_s ? chosen->studentField()
                                                     : rig.find<QWidget>(toMend);
        QTRY_VERIFY(holdsFocus(expected));
        QVERIFY(rig.f.backend.requests().isEmpty());
    }

    void assignClearsItsChoicesAndReloadsNothing() {
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        rig.open(3);
        rig.press(u"assignButton"_s);
        QTRY_COMPARE(rig.snack(), u"Choose a student and a parent."_s);
        QVERIFY(rig.snackIsError());
        rig.f.backend.on("POST", u"/admin/students/assign-parent"_s, FakeReply::json(R"({"success":true})"));
        ClassStudentChoice* choice = rig.choice(u"assignChoice"_s);
        rig.chooseStudent(choice, u"SS3"_s, u"Chi Eze"_s);
        rig.chooseParent(rig.find<RecordPickerField>(u"assignParent"_s), 0);
        rig.f.backend.clearRequests();
        rig.press(u"assignButton"_s);
        QTRY_COMPARE(rig.snack(), u"Parent assigned."_s);
        QCOMPARE(rig.f.backend.requests().size(), 1);
        QCOMPARE(studentsBodyOf(rig.f.backend.requests()[0]), Json::parse(R"({"parent_id":9,"student_id":3})"));
        QVERIFY(!choice->student());
        QVERIFY(!rig.find<RecordPickerField>(u"assignParent"_s)->selected());
        QCOMPARE(choice->validClass(), std::optional<QString>(u"SS3"_s));
    }

    void promoteOffersTheNextClassAndAsksFirst() {
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        rig.open(4);
        rig.f.backend.on("POST", u"/admin/students/promote"_s, FakeReply::json(R"({"success":true})"));
        ClassStudentChoice* choice = rig.choice(u"promoteChoice"_s);
        auto* newClass = rig.find<DropDown>(u"newClass"_s);
        QVERIFY(!newClass->isEnabled());
        // The classes of the roll in ladder order, then others, then "No class".
        pick(choice->classBox(), u"SS3"_s);
        QCOMPARE(choice->classBox()->items(), QStringList({u"Primary 6"_s, u"SS3"_s, u"Grade 7"_s, u"No class"_s}));
        rig.chooseStudent(choice, u"SS3"_s, u"Chi Eze"_s);
        QCOMPARE(newClass->currentText(), QString());
        QVERIFY(!newClass->items().contains(u"SS3"_s));
        rig.chooseStudent(choice, u"Primary 6"_s, u"Ada Obi"_s);
        QCOMPARE(newClass->currentText(), u"JS1"_s);
        QVERIFY(newClass->isEnabled());
        rig.f.window.resize(900, 1400);
        const QImage picture = saveScreenshot(&rig.f.window, u"students_tab_promote"_s);
        QVERIFY(!picture.isNull());

        rig.press(u"promoteButton"_s);
        rig.answer(u"Promote student?"_s, false);
        QVERIFY(rig.f.backend.requests("POST", u"/admin/students/promote"_s).isEmpty());
        rig.press(u"promoteButton"_s);
        AlertDialog* dialog = rig.dialogShown();
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), u"Ada Obi moves from Primary 6 to JS1."_s);
        rig.answer(u"Promote student?"_s, true);
        QTRY_COMPARE(rig.f.backend.requests("POST", u"/admin/students/promote"_s).size(), 1);
        QCOMPARE(studentsBodyOf(rig.f.backend.requests("POST", u"/admin/students/promote"_s)[0]),
                 Json::parse(R"({"student_id":1,"new_class":"JS1"})"));
        QTRY_COMPARE(rig.snack(), u"Student promoted."_s);
        QVERIFY(!choice->student());
        QCOMPARE(newClass->currentText(), QString());

        // A student without a class moves from "no class".
        rig.chooseStudent(choice, u"No class"_s, u"Efe Oke"_s);
        pick(newClass, u"Creche"_s);
        rig.press(u"promoteButton"_s);
        dialog = rig.dialogShown();
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), u"Efe Oke moves from no class to Creche."_s);
        rig.answer(u"Promote student?"_s, false);
    }

    void deactivateAsksFirstAndAVanishedClassDisablesThePicker() {
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        rig.open(5);
        rig.f.backend.on("POST", u"/admin/students/deactivate"_s, FakeReply::json(R"({"success":true})"));
        ClassStudentChoice* choice = rig.choice(u"deactivateChoice"_s);
        rig.chooseStudent(choice, u"Grade 7"_s, u"Dayo Musa"_s);
        rig.press(u"deactivateButton"_s);
        rig.answer(u"Deactivate Dayo Musa?"_s, false);
        QVERIFY(rig.f.backend.requests("POST", u"/admin/students/deactivate"_s).isEmpty());
        // The roll after the deactivation has no one in Grade 7.
        rig.f.backend.on("GET", kRollPath, FakeReply::json(R"({"success":true,"students":[{"id":1,"name":"Ada Obi",
            "class_name":"Primary 6"}]})"));
        rig.press(u"deactivateButton"_s);
        rig.answer(u"Deactivate Dayo Musa?"_s, true);
        QTRY_COMPARE(rig.f.backend.requests("POST", u"/admin/students/deactivate"_s).size(), 1);
        QCOMPARE(studentsBodyOf(rig.f.backend.requests("POST", u"/admin/students/deactivate"_s)[0]),
                 Json::parse(R"({"student_id":4})"));
        QTRY_COMPARE(rig.tab->section(0)->subtitle(), u"1 active"_s);
        QCOMPARE(choice->chosenClass(), std::optional<QString>(u"Grade 7"_s));
        QCOMPARE(choice->classBox()->currentText(), QString());
        QVERIFY(!choice->studentField()->isEnabled());
        rig.press(u"deactivateButton"_s);
        QTRY_COMPARE(rig.snack(), u"Choose a student."_s);
    }

    void parentsThatFailShowTheRetriesAndKeepTheList() {
        StudentsRig rig;
        QTRY_VERIFY(rig.loaded());
        rig.f.backend.on("GET", kRollParentsPath, FakeReply::json(500, R"({"message":"down"})"));
        QCoro::waitFor(rig.tab->refresh());
        rig.open(1);
        QList<InlineRetry*> retries;
        for (InlineRetry* retry : rig.tab->findChildren<InlineRetry*>()) {
            if (retry->message() == u"Parents could not be loaded."_s) {
                retries.append(retry);
            }
        }
        QCOMPARE(retries.size(), 2);
        QVERIFY(!retries[0]->isHidden());
        QVERIFY(!retries[1]->isHidden());
        // The previous parents are still offered; a retry that succeeds hides the lines.
        rig.chooseParent(rig.find<RecordPickerField>(u"createParent"_s), 1);
        QCOMPARE(rig.find<RecordPickerField>(u"createParent"_s)->selected()->title, u"Mr Ade"_s);
        rig.f.backend.on("GET", kRollParentsPath, FakeReply::json(kRollParents));
        QTest::mouseClick(retries[0]->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(retries[0]->isHidden());
        QVERIFY(retries[1]->isHidden());
    }
};

QTEST_MAIN(TstStudentsTab)
#include "tst_students_tab.moc"
