// The school records screen and the pieces its tabs are built from, driven as a person would over the fake
// backend through the real client: the destination and its tabs, the record list's paging and search, the picker
// sheet, the form fields, the busy button, the "Reload" / "Export CSV" row, the CSV export and the bulk-upload
// card with its report.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QtTest>

#include "core/api/api_error.h"
#include "core/auth/token_store.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/linear_progress.h"
#include "core/ui/list_tile.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/palette_colors.h"
#include "core/ui/status_pill.h"
#include "core/ui/tab_view.h"
#include "core/ui/text_field.h"
#include "core/ui/text_prompt_dialog.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/records/school_records_api.h"
#include "shells/staff/screens/records/bulk_card.h"
#include "shells/staff/screens/records/record_fields.h"
#include "shells/staff/screens/records/record_list.h"
#include "shells/staff/screens/records/record_sections.h"
#include "shells/staff/screens/records/school_data_screen.h"
#include "shells/staff/screens/staff_destinations.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/screens/school_data_rig.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_gate.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// These must equal the addresses BulkCard requests when it is given BulkPaths::staff(), because
// the bulk card tests register their replies under exactly these paths.
const QString kStaffUpload = u"/admin/staff/bulk-upload"_s;
const QString kStaffTemplate = u"/admin/staff/template"_s;

// A record per name, "id" counting from 1.
QList<Json> schoolDataRecords(int count, const QString& stem = u"Student"_s) {
    // Names carry the same number as the id, so with the default stem a count of 95 gives "Student
    // 1" to "Student 95". The paging and search checks rely on that numbering.
    QList<Json> records;
    for (int i = 1; i <= count; ++i) {
        records.append(Json{{"id", i}, {"full_name", QString(stem + u' ' + QString::number(i)).toStdString()}});
    }
    return records;
}

// A file of the test to upload.
QString schoolDataSheet(QTemporaryDir& dir, const QString& name, qint64 bytes) {
    // The file lives in the caller's temporary folder and goes away with it, so the QTemporaryDir
    // has to stay in scope until the upload has finished.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // The content is filler. The tests look at the name and the size, for example 2560 bytes
        // showing as "2.5 KB".
        file.write(QByteArray(bytes, 'x'));
    }
    return path;
}

// A row as the tabs draw one: avatar, name, a second line and the status label.
QWidget* schoolDataRow(const Json& record) {
    const QString name = recordText(recordValue(record, "full_name"));
    auto* tile = new ListTile(name, u"ST-0"_s + recordText(recordValue(record, "id")) + u"  •  Sciences"_s);
    tile->setObjectName(u"row"_s);
    tile->setDense(true);
    tile->setClickable(false);
    tile->setLeadingWidget(recordAvatar(name));
    // Ids divisible by 7 (7, 14, 21 and so on) are drawn inactive, so a list shows both chip
    // styles. A record without a readable id counts as 0 and is inactive too.
    const bool active = recordInt(recordValue(record, "id")).value_or(0) % 7 != 0;
    tile->setTrailingWidget(recordStatusChip(active ? u"Active"_s : u"Inactive"_s, active));
    return tile;
}

RecordList* schoolDataList(QList<Json> rows) {
    // The filter lowers the case of the name but not of the search text, so it matches only if the
    // list hands the search over already in lower case.
    auto* list = new RecordList(
        u"Search name"_s, u"No students to show."_s,
        [](const Json& record, const QString& search) {
            return recordText(recordValue(record, "full_name")).toLower().contains(search);
        },
        &schoolDataRow);
    list->setRows(std::move(rows));
    return list;
}

// Reads the titles of the rows now laid out, in list order. The cast result is used without a
// check, which holds because schoolDataRow builds every row as a ListTile.
QStringList schoolDataTitles(const RecordList* list) {
    QStringList titles;
    for (QWidget* row : list->visibleRows()) {
        titles.append(qobject_cast<ListTile*>(row)->title());
    }
    return titles;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in "_data"
// supplies the rows for the slot of the same name. The class has no fields: a test that needs
// widgets, a session or a backend builds its own SchoolDataRig, so such state does not pass from
// one test to the next.
class TstSchoolData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test and points QStandardPaths at test locations, so nothing here
    // reads or writes the user's own application data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- Screen --------------------------------------------------------------------------------------------------

    void destinationShowsTheThreeTabsKeptAlive() {
        SchoolDataRig rig;
        // Built through the destination table with its id rather than constructed directly, so the
        // test also covers the link from "school_data" to SchoolDataScreen. The cast gives null if
        // another kind of widget comes back.
        QWidget* built = buildStaffDestination(*rig.f.container, u"school_data"_s, {});
        auto* screen = rig.show(qobject_cast<SchoolDataScreen*>(built));
        QVERIFY(screen);
        TabView* tabs = screen->tabs();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->pageLabel(0), u"Students"_s);
        QCOMPARE(tabs->pageLabel(1), u"Staff"_s);
        QCOMPARE(tabs->pageLabel(2), u"Parents"_s);
        QCOMPARE(tabs->currentIndex(), 0);
        QWidget* staff = screen->page(SchoolDataScreen::Tab::staff);
        QCOMPARE(staff->objectName(), u"SchoolDataStaffTab"_s);
        // Switching with the keyboard shows each tab's own body, and a page left behind stays alive.
        QPointer<QWidget> students = screen->page(SchoolDataScreen::Tab::students);
        tabs->tabBar()->setFocus();
        // Each Right press moves the tab bar on by one, from index 0 to 1 here and to 2 with the
        // next press.
        QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
        QCOMPARE(tabs->currentWidget(), staff);
        QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
        QCOMPARE(tabs->currentIndex(), 2);
        // The QPointer turns null if the page is destroyed, so this shows that the first page
        // outlived both switches. The next check shows that the screen still returns that same
        // widget and did not build a new one.
        QVERIFY(students);
        QCOMPARE(screen->page(SchoolDataScreen::Tab::students), students.data());
        const QImage picture = saveScreenshot(&rig.f.window, u"school_data_screen"_s);
        QVERIFY(!picture.isNull());
    }

    void roleTitlesFollowTheSession_data() {
        QTest::addColumn<QString>("roleCode");
        QTest::addColumn<bool>("allowed");
        // The two super admin spellings, together with "Super Admin" used in the test body, show
        // that case and the separator (hyphen, underscore or space) make no difference to the role
        // check.
        QTest::newRow("Super-Admin") << u"Super-Admin"_s << true;
        QTest::newRow("super_admin") << u"super_admin"_s << true;
        QTest::newRow("PROPRIETOR") << u"PROPRIETOR"_s << true;
        QTest::newRow("principal") << u"principal"_s << false;
        QTest::newRow("admin") << u"admin"_s << false;
    }
    void roleTitlesFollowTheSession() {
        QFETCH(QString, roleCode);
        QFETCH(bool, allowed);
        // Full access is on in every row, so the role code alone decides the result: a "principal"
        // with full access still may not set role titles.
        SchoolDataRig rig({}, true, roleCode);
        auto* screen = rig.f.show<SchoolDataScreen>();
        QCOMPARE(screen->canSetRoleTitle(), allowed);
        // The spy starts after the first check, so it counts only what the coming session change
        // causes.
        QSignalSpy changed(screen, &SchoolDataScreen::canSetRoleTitleChanged);
        // Switches to a role with the opposite answer: an allowed row becomes a teacher, a refused
        // one a super admin. The screen that is already open has to follow, and must signal the
        // change exactly once.
        rig.setSession({}, true, allowed ? u"teacher"_s : u"Super Admin"_s);
        QTRY_COMPARE(screen->canSetRoleTitle(), !allowed);
        QCOMPARE(changed.size(), 1);
    }

    // ---- Record list ---------------------------------------------------------------------------------------------

    void recordListPagesByForty() {
        SchoolDataRig rig;
        // With 95 records and pages of 40, the list goes 40, 80, 95, and the button counts down 95
        // - 40 = 55, then 95 - 80 = 15, then disappears.
        RecordList* list = rig.show(schoolDataList(schoolDataRecords(95)));
        QCOMPARE(list->visibleRows().size(), 40);
        QCOMPARE(list->countHint()->text(), u"Showing 40 of 95"_s);
        QVERIFY(list->showMoreButton()->isVisible());
        QCOMPARE(list->showMoreButton()->text(), u"Show more (55 left)"_s);
        QVERIFY(!list->emptyLabel()->isVisible());
        QTest::mouseClick(list->showMoreButton(), Qt::LeftButton);
        QCOMPARE(list->visibleRows().size(), 80);
        QCOMPARE(list->showMoreButton()->text(), u"Show more (15 left)"_s);
        list->showMoreButton()->setFocus();
        // Space presses a focused button, so the last page is reached by keyboard where the one
        // before was reached by mouse.
        QTest::keyClick(list->showMoreButton(), Qt::Key_Space);
        QCOMPARE(list->visibleRows().size(), 95);
        QCOMPARE(list->countHint()->text(), u"Showing 95 of 95"_s);
        QVERIFY(!list->showMoreButton()->isVisible());
        QCOMPARE(schoolDataTitles(list).first(), u"Student 1"_s);
        QCOMPARE(schoolDataTitles(list).last(), u"Student 95"_s);

        // A search starts again at 40 and counts only what matches ("1", "10".."19", "21" … "91").
        typeInto(list->searchField(), u" 1"_s);
        // Two presses of "Show more" had raised the limit. A search has to bring it back to one
        // page, or a broad search would lay out too many rows at once.
        QCOMPARE(list->limit(), 40);
        // The 19 is 1 + 10 + 8: "1", then "10" to "19", then "21" to "91". It also proves that the
        // typed space is trimmed, since " 1" taken literally would match only "Student 1" and
        // "Student 10" to "Student 19", which is 11.
        QCOMPARE(list->countHint()->text(), u"Showing 19 of 19"_s);
        QVERIFY(!list->showMoreButton()->isVisible());
        QCOMPARE(schoolDataTitles(list).mid(0, 3), (QStringList{u"Student 1"_s, u"Student 10"_s, u"Student 11"_s}));
        // Rows coming again keep the search (a silent reload).
        list->setRows(schoolDataRecords(95));
        QCOMPARE(list->countHint()->text(), u"Showing 19 of 19"_s);
        typeInto(list->searchField(), u"zz"_s);
        // Both numbers count the matches, not the loaded records, so a search without a match
        // reads "0 of 0" although 95 records are still held.
        QCOMPARE(list->countHint()->text(), u"Showing 0 of 0"_s);
        QVERIFY(list->emptyLabel()->isVisible());
        QCOMPARE(list->emptyLabel()->text(), u"No students to show."_s);
        QVERIFY(list->visibleRows().isEmpty());
        // A new key starts afresh.
        list->setKey(u"inactive"_s);
        // The new key clears the search text and the limit but keeps the rows: all 95 are counted
        // again without another setRows().
        QCOMPARE(list->searchField()->text(), QString());
        QCOMPARE(list->countHint()->text(), u"Showing 40 of 95"_s);
    }

    // ---- Picker sheet --------------------------------------------------------------------------------------------

    void pickerSearchesTitlesAndSubtitles() {
        SchoolDataRig rig;
        rig.show(new QWidget);
        // The third option has no subtitle, so the search also has to cope with an empty one. Each
        // option carries its source record, which the caller gets back with the choice.
        QList<RecordOption> options{{1, u"Adaeze Okafor"_s, u"ST-001  •  Administration"_s, Json{{"id", 1}}},
                                    {2, u"Musa Bello"_s, u"ST-014  •  Sciences"_s, Json{{"id", 2}}},
                                    {5, u"Kemi Alade"_s, QString(), Json{{"id", 5}}}};
        // Brings the total to 5003, enough to show whether the sheet copes with a large school.
        // Ids start at 100 to stay clear of 1, 2 and 5, and neither "Pupil" nor "JS1" matches the
        // searches below.
        for (int i = 0; i < 5000; ++i) {
            options.append({100 + i, u"Pupil "_s + QString::number(i), u"JS1"_s, Json::object()});
        }
        // A QCoro task starts running at once and pauses when the sheet waits for an answer. It is
        // kept here so that the test can work the sheet first and collect the result afterwards.
        // The 2 is the id already selected.
        QCoro::Task<std::optional<RecordOption>> picking =
            showRecordPicker(rig.f.page, options, 2, u"Choose staff member"_s);
        auto* sheet = rig.sheetShown<RecordPickerSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->countLabel()->text(), u"5003 of 5003"_s);
        // Focus may arrive only after the window has handled its events, so this waits for it
        // instead of checking once.
        QTRY_VERIFY(sheet->searchField()->lineEdit()->hasFocus());
        // Rows are laid out by the view as they come into sight: all of one height, none a widget of its own.
        QVERIFY(sheet->listView()->uniformItemSizes());
        // The few direct children allowed are the view's own parts, such as its viewport and
        // scroll bar holders. One widget per option would go far past the limit of 10.
        QVERIFY(sheet->listView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size() < 10);
        const QImage picture = saveScreenshot(&rig.f.window, u"school_data_picker_sheet"_s);
        QVERIFY(!picture.isNull());

        // The leading spaces and capitals must be ignored, and the match comes from the subtitle
        // "ST-014  •  Sciences", as no title contains the word.
        QTest::keyClicks(sheet->searchField()->lineEdit(), u"  SCIENCES"_s);
        QCOMPARE(sheet->countLabel()->text(), u"1 of 5003"_s);
        QCOMPARE(sheet->shownOptions().first().title, u"Musa Bello"_s);
        sheet->searchField()->setText(u"nobody"_s);
        QCOMPARE(sheet->countLabel()->text(), u"0 of 5003"_s);
        QVERIFY(sheet->noMatchesLabel()->isVisible());
        QCOMPARE(sheet->noMatchesLabel()->text(), u"No matches."_s);
        sheet->searchField()->setText(u"st-0"_s);
        // "st-0" is found in the subtitles "ST-001" and "ST-014", which leaves Adaeze Okafor first
        // and Musa Bello second for the key presses that follow.
        QCOMPARE(sheet->shownOptions().size(), 2);
        // The keyboard alone chooses: Down to the second, Enter.
        QTest::keyClick(sheet->searchField()->lineEdit(), Qt::Key_Down);
        // Both keys are sent to the search field, so the sheet has to pass Down and Return on to
        // the list while the typing focus stays where it is.
        QTest::keyClick(sheet->searchField()->lineEdit(), Qt::Key_Return);
        // waitFor runs the event loop until the task ends. The task is moved in because it cannot
        // be copied.
        const std::optional<RecordOption> chosen = QCoro::waitFor(std::move(picking));
        QVERIFY(chosen);
        QCOMPARE(chosen->id, 2);
        QCOMPARE(chosen->record, Json({{"id", 2}}));

        // Dismissed: none.
        QCoro::Task<std::optional<RecordOption>> again = showRecordPicker(rig.f.page, options, {}, u"Choose"_s);
        auto* second = rig.sheetShown<RecordPickerSheet>();
        QVERIFY(second);
        QTest::keyClick(second->searchField()->lineEdit(), Qt::Key_Escape);
        // Escape ends the waiting task with an empty optional, which is how a caller tells a
        // dismissal from a choice.
        QVERIFY(!QCoro::waitFor(std::move(again)));
    }

    // A search only narrows the picker: with one typed, a click beside the sheet still closes it (nothing chosen),
    // where a prompt holding typed text stays open.
    void pickerClosesOnAClickBesideWithASearchTyped() {
        SchoolDataRig rig;
        rig.show(new QWidget);
        const QList<RecordOption> options{{1, u"Adaeze Okafor"_s, u"JS1"_s, Json{{"id", 1}}},
                                          {2, u"Musa Bello"_s, u"JS2"_s, Json{{"id", 2}}}};
        QCoro::Task<std::optional<RecordOption>> picking =
            showRecordPicker(rig.f.page, options, {}, u"Choose a student"_s);
        auto* sheet = rig.sheetShown<RecordPickerSheet>();
        QVERIFY(sheet);
        QTest::keyClicks(sheet->searchField()->lineEdit(), u"musa"_s);
        QCOMPARE(sheet->shownOptions().size(), 1);
        // The sheet widget covers more than its visible panel. A point 5 pixels below its top
        // edge, halfway across, lands beside the panel and counts as a click outside.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 5));
        QTRY_VERIFY(!ModalOverlay::hasOpen(&rig.f.window));
        // The overlay going away is not enough: the waiting caller must also be released, with no
        // choice made, even though one option still matched the search.
        QVERIFY(!QCoro::waitFor(std::move(picking)));

        QCoro::Task<std::optional<QString>> prompting =
            TextPromptDialog::prompt(rig.f.page, u"Deactivate?"_s, QString(), u"Reason"_s, u"Deactivate"_s);
        auto* prompt = rig.sheetShown<TextPromptDialog>();
        QVERIFY(prompt);
        QTest::keyClicks(prompt->field()->lineEdit(), u"Left the school"_s);
        QTest::mouseClick(prompt, Qt::LeftButton, {}, QPoint(5, 5));
        // Gives a close that was only queued the chance to happen. Without it the visibility check
        // could pass before the prompt had reacted to the click.
        QCoreApplication::processEvents();
        QVERIFY(prompt->isVisible());
        // Escape still closes a prompt that holds text. This also lets the waiting task end before
        // the test returns.
        QTest::keyClick(prompt->field()->lineEdit(), Qt::Key_Escape);
        QVERIFY(!QCoro::waitFor(std::move(prompting)));
    }

    // ---- Fields --------------------------------------------------------------------------------------------------

    void dateFieldsOpenOnTheirDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("start");
        // Has to be the same day as the one the test body passes to pickerStart(), because the
        // fallback rows expect exactly that date back.
        const QDate today(2026, 1, 5);
        QTest::newRow("empty") << QString() << today;
        // One day past the limit is enough to fall back to today, so the picker does not open on a
        // date after today.
        QTest::newRow("in the future") << u"2026-01-06"_s << today;
        // The spaces around the text are deliberate: they must be trimmed before the date is read.
        QTest::newRow("a past date") << u" 1985-01-31 "_s << QDate(1985, 1, 31);
        QTest::newRow("unreadable") << u"31/01/1985"_s << today;
    }
    void dateFieldsOpenOnTheirDate() {
        QFETCH(QString, text);
        QFETCH(QDate, start);
        // The current day is passed in rather than read from a clock, so the result depends on the
        // two arguments alone.
        QCOMPARE(RecordDateField::pickerStart(text, QDate(2026, 1, 5)), start);
    }

    void formFieldsAndChecks() {
        SchoolDataRig rig;
        auto* page = rig.show(new QWidget);
        auto* layout = new QVBoxLayout(page);
        auto* form = new RecordForm(page);
        // Passing the form enrols the field, so form->validate() runs its check. The role field
        // below is given no form and no check, and therefore cannot hold up validation.
        TextField* name = recordTextField(u"Full name *"_s, form,
                                          [](const QString& v) { return validateRequired(v, u"Full name"_s); });
        TextField* phone = recordTextField(u"Phone number *"_s, form, &validatePhone, true, {}, RecordKeyboard::Phone);
        TextField* role = recordTextField(u"Role title"_s, nullptr, {}, false,
                                          u"Only a super admin or proprietor can set the role title."_s);
        auto* date = new RecordDateField(u"Date joined"_s, rig.f.container->read(clockProvider), form);
        // "Other" is not among the choices, so the selection stays blank instead of jumping to
        // "Male". A stored value outside the list is not silently replaced.
        DropDown* gender = recordDropDown({u"Male"_s, u"Female"_s}, u"Gender"_s, u"Other"_s);
        auto* picker = new RecordPickerField(u"Staff member"_s, true);
        // The list type is spelled out because the widgets have different pointer types, from
        // which the compiler cannot deduce a common one.
        for (QWidget* w : std::initializer_list<QWidget*>{name, phone, role, date, gender, picker}) {
            layout->addWidget(w);
        }
        // The page is already on screen, and Qt shows widgets added to the layout of a visible
        // parent only once the event loop runs. Hence the wait.
        QTRY_VERIFY(picker->isVisible());
        QCOMPARE(gender->currentText(), QString());
        QVERIFY(!role->isEnabled());
        // Nothing is marked before the person types or the form is validated.
        QVERIFY(!name->hasError());
        typeInto(phone, u"0803"_s);
        // Four digits are too few, and the mark appears while typing, before any validate(). The
        // name field, not touched yet, gets its error only from the validate() below.
        QCOMPARE(phone->errorText(), u"Enter 10 to 13 digits, e.g. 08012345678."_s);
        QVERIFY(!form->validate());
        QCOMPARE(name->errorText(), u"Full name is required."_s);
        date->setText(u"2010-5-9"_s);
        QVERIFY(!form->validate());
        // Month and day need two digits, so "2010-5-9" is refused. The name is still empty and
        // would fail the form by itself, so the date's own message is what proves this check.
        QCOMPARE(date->field()->errorText(), u"Use YYYY-MM-DD."_s);
        QVERIFY(!date->clearButton()->isHidden());
        QTest::mouseClick(date->clearButton(), Qt::LeftButton);
        QCOMPARE(date->text(), QString());
        // The clear button follows the text: shown while there is some, hidden once it is empty.
        QVERIFY(date->clearButton()->isHidden());
        name->setText(u"Ada Obi"_s);
        phone->setText(u"0803 000 0009"_s);
        // "0803 000 0009" passes because the spaces are not counted: 11 digits, within 10 to 13.
        // The cleared date passes as well, so an empty date is allowed.
        QVERIFY(form->validate());
        form->reset();
        QVERIFY(!phone->hasError());

        QSignalSpy tapped(picker, &RecordPickerField::tapped);
        QSignalSpy cleared(picker, &RecordPickerField::cleared);
        QCOMPARE(picker->shownTitle(), u"Tap to choose"_s);
        QVERIFY(picker->clearButton()->isHidden());
        QTest::mouseClick(picker->findChild<QWidget*>(u"pickerFieldText"_s), Qt::LeftButton);
        QCOMPARE(tapped.size(), 1);
        picker->setSelected(RecordOption{2, u"Musa Bello"_s, u"ST-014"_s, Json::object()});
        QCOMPARE(picker->shownTitle(), u"Musa Bello"_s);
        QCOMPARE(picker->shownSubtitle(), u"ST-014"_s);
        QVERIFY(!picker->clearButton()->isHidden());
        QTest::mouseClick(picker->clearButton(), Qt::LeftButton);
        QCOMPARE(cleared.size(), 1);
        picker->setEnabled(false);
        QTest::mouseClick(picker->findChild<QWidget*>(u"pickerFieldText"_s), Qt::LeftButton);
        // A disabled picker must swallow the click, so the count stays at the 1 from before.
        QCOMPARE(tapped.size(), 1);

        StatusPill* active = recordStatusChip(u"Active"_s, true);
        StatusPill* inactive = recordStatusChip(u"Inactive"_s, false);
        QVERIFY(active->background() != inactive->background());
        // The chips were never given a parent or shown, so nothing else would free them.
        delete active;
        delete inactive;
    }

    void actionButtonIsBusyWhileItsActionRuns() {
        SchoolDataRig rig;
        TestGate gate;
        int runs = 0;
        auto* button =
            rig.show(new RecordActionButton(u"Save changes"_s, u"Saving…"_s, u"save"_s, [&]() -> QCoro::Task<> {
                // Counts the start of an action, then returns a task that stays unfinished until
                // the gate opens. This holds the button in its busy state for as long as the test
                // needs.
                ++runs;
                return waitForGate(&gate);
            }));
        QTest::mouseClick(button, Qt::LeftButton);
        // Checked without waiting: the button has to turn busy within the click itself, so that a
        // quick second click finds it disabled.
        QCOMPARE(button->text(), u"Saving…"_s);
        QVERIFY(button->isBusy());
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 1);
        gate.open();
        // The button recovers when the awaiting code resumes, which may take a turn of the event
        // loop after the gate opens.
        QTRY_COMPARE(button->text(), u"Save changes"_s);
        QVERIFY(!button->isBusy());
        QVERIFY(button->isEnabled());
    }

    void exportAppearsWithThePermission_data() {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("fullAccess");
        QTest::addColumn<bool>("exportShown");
        // Either full access or "school.settings" is enough for the export. "staff.manage" alone
        // leaves only the reload button.
        QTest::newRow("full access") << QStringList() << true << true;
        QTest::newRow("school.settings") << QStringList{u"school.settings"_s} << false << true;
        QTest::newRow("staff.manage only") << QStringList{u"staff.manage"_s} << false << false;
    }
    void exportAppearsWithThePermission() {
        QFETCH(QStringList, permissions);
        QFETCH(bool, fullAccess);
        QFETCH(bool, exportShown);
        SchoolDataRig rig(permissions, fullAccess);
        auto* row = rig.show(new ReloadExportRow(*rig.f.container));
        QTRY_COMPARE(row->exportButton()->isVisible(), exportShown);
        if (!exportShown) {
            // "Reload" alone takes the row.
            QTRY_VERIFY(row->reloadButton()->width() > row->width() - 4);
        }
        row->setExportEnabled(false);
        QVERIFY(!row->exportButton()->isEnabled());
        QSignalSpy reload(row, &ReloadExportRow::reloadRequested);
        QTest::mouseClick(row->reloadButton(), Qt::LeftButton);
        QCOMPARE(reload.size(), 1);
        // Grants the permission to a row that is already built. It matters for the "staff.manage
        // only" case, where the button must now appear; in the other cases it was visible before.
        rig.setSession({u"school.settings"_s}, false, u"admin"_s);
        QTRY_VERIFY(row->exportButton()->isVisible());
    }

    void csvExportIsWrittenAndOpened() {
        SchoolDataRig rig;
        rig.show(new QWidget);
        // The file name starts with this time written as year, month, day, hour, minute, second:
        // 20261213151702. The clock is not moved again, so the later exports use the same path.
        rig.f.clock->setNow(QDateTime(QDate(2026, 12, 13), QTime(15, 17, 2)));
        const QStringList header{u"id"_s, u"full_name"_s, u"email"_s};
        // The cells cover the awkward cases: a comma, double quotes and a null.
        QList<QList<Json>> rows{{Json(1), Json("Obi, Ada"), Json()}, {Json(2), Json("Kemi \"KK\""), Json("k@s.ng")}};
        QCoro::waitFor(shareRecordsCsv(rig.f.page, rig.f.container.get(), u"staff.csv"_s, header, rows));
        const QString path = rig.folders->documentsFolder() + u"/school_data_exports/20261213151702-staff.csv"_s;
        QCOMPARE(rig.opener->opened, QStringList{path});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The comma forces quotes around the cell, inner quotes are doubled, null becomes an empty
        // cell, and each line, the last included, ends with a newline.
        QCOMPARE(file.readAll(), QByteArray("id,full_name,email\n1,\"Obi, Ada\",\n2,\"Kemi \"\"KK\"\"\",k@s.ng\n"));
        QCOMPARE(rig.snack(), QString());
        // No program opens it: where it was saved.
        rig.opener->result = false;
        QCoro::waitFor(shareRecordsCsv(rig.f.page, rig.f.container.get(), u"staff.csv"_s, header, rows));
        // The file has been written even though nothing could open it, so the message names its
        // place and is not an export failure.
        QCOMPARE(rig.snack(), u"Saved to "_s + QDir::toNativeSeparators(path));
        // The export folder cannot be made: a file stands in its place.
        QDir(rig.folders->documentsFolder() + u"/school_data_exports"_s).removeRecursively();
        // A folder cannot be created where a plain file of the same name exists, which makes the
        // export fail the same way on any platform.
        QFile blocker(rig.folders->documentsFolder() + u"/school_data_exports"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCoro::waitFor(shareRecordsCsv(rig.f.page, rig.f.container.get(), u"staff.csv"_s, header, rows));
        QVERIFY(rig.snack().startsWith(u"Could not export CSV: "_s));
        QVERIFY(rig.snackIsError());
    }

    // ---- Bulk card -----------------------------------------------------------------------------------------------

    void bulkUploadAsAPersonDoesIt() {
        SchoolDataRig rig;
        int reloads = 0;
        auto* card = rig.show(new BulkCard(*rig.f.container, rig.api(), u"full_name*, phone_number*"_s,
                                           BulkPaths::staff(), [&reloads]() -> QCoro::Task<> {
                                               ++reloads;
                                               co_return;
                                           }));
        QVERIFY(card->findChild<QLabel*>(u"recordHint"_s)->text() ==
                u"Columns: full_name*, phone_number*. CSV or Excel, first row = headers."_s);
        QTemporaryDir dir;
        const QString path = schoolDataSheet(dir, u"Staff Roll.CSV"_s, 2560);
        Json errors = Json::array();
        for (int i = 1; i <= 120; ++i) {
            // Odd entries have a row number and an "error" text, even ones have row 0 and a
            // "message". Both keys must be read, and row 0 means no row is known, so that line is
            // shown without the "Row" prefix.
            errors.push_back(i % 2 ? Json{{"row", i + 1}, {"error", "Phone number is required"}}
                                   : Json{{"row", 0}, {"message", "Duplicate staff ID"}});
        }
        // The counts add up (10 + 120 = 130), and the message is empty so that the card has to
        // supply its own wording.
        const Json report{{"success", false}, {"message", ""}, {"total_rows", 130},
                          {"successful", 10}, {"failed", 120}, {"errors", errors}};
        // Status 422 with a readable report in the body must be shown as a result, not as a failed
        // request.
        rig.f.backend.on("POST", kStaffUpload, FakeReply::json(422, QByteArray::fromStdString(report.dump())));

        // Cancelling the dialog sends nothing.
        QTest::mouseClick(card->chooseButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.dialog->requests.size(), 1);
        QCOMPARE(rig.dialog->requests.first().extensions, (QStringList{u"csv"_s, u"xlsx"_s, u"xls"_s}));
        // The answer has to be in place before the click that opens the file dialog.
        rig.dialog->answerWith({FakeFileDialog::fileAt(path)});
        QTest::mouseClick(card->chooseButton(), Qt::LeftButton);
        AlertDialog* confirm = rig.dialogShown();
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), u"Upload this file?"_s);
        QCOMPARE(confirm->text(),
                 u"Staff Roll.CSV  •  2.5 KB\n\nValid rows are created immediately. Rows with errors "
                 u"are skipped and listed afterwards."_s);
        // Cancelling the confirmation sends nothing either.
        QTest::mouseClick(confirm->action(u"Cancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!rig.f.openDialog());
        QCOMPARE(rig.f.backend.requestCount(), 0);

        rig.dialog->answerWith({FakeFileDialog::fileAt(path)});
        QTest::mouseClick(card->chooseButton(), Qt::LeftButton);
        confirm = rig.dialogShown();
        QTest::mouseClick(confirm->action(u"Upload"_s), Qt::LeftButton);
        QTRY_VERIFY(card->resultCard());
        // The extension is sent in lower case, while the confirmation above showed the name as it
        // is on disk.
        QCOMPARE(QString::fromUtf8(rig.f.backend.requests().first().part("file")->filename), u"Staff Roll.csv"_s);
        QVERIFY(!card->isUploading());
        QCOMPARE(card->chooseButton()->text(), u"Choose file"_s);
        Card* result = card->resultCard();
        QCOMPARE(result->background(), Theme::colors().errorContainer);
        QCOMPARE(result->findChild<QLabel*>(u"bulkResultMessage"_s)->text(), u"Upload failed."_s);
        QStringList counts;
        for (QLabel* label : result->findChildren<QLabel*>(u"bulkCount"_s)) {
            counts.append(label->text());
        }
        QCOMPARE(counts, (QStringList{u"Rows: 130"_s, u"Created: 10"_s, u"Failed: 120"_s}));
        QCOMPARE(result->findChild<QLabel*>(u"bulkProblemsTitle"_s)->text(), u"Problems (120)"_s);
        const QStringList shown = result->findChild<QLabel*>(u"bulkProblemLines"_s)->text().split(u'\n');
        // The card lists at most 50 problems and sums up the others: 120 - 50 = 70.
        QCOMPARE(shown.size(), 50);
        // The first entry has i = 1 and therefore row 2. The second has row 0 and shows its text
        // alone.
        QCOMPARE(shown.first(), u"• Row 2: Phone number is required"_s);
        QCOMPARE(shown.at(1), u"• Duplicate staff ID"_s);
        QCOMPARE(result->findChild<QLabel*>(u"bulkProblemsMore"_s)->text(), u"…and 70 more"_s);
        // The report says it failed, yet 10 records were created, so the lists still have to be
        // loaded again.
        QCOMPARE(reloads, 1);
        const QImage picture = saveScreenshot(card, u"school_data_result_card"_s);
        QVERIFY(!picture.isNull());

        QTest::mouseClick(result->findChild<Button*>(u"bulkCopyProblems"_s), Qt::LeftButton);
        const QStringList copied = rig.clipboard->text.split(u'\n');
        // Copying takes all 120 problems, not just the 50 on the card, and leaves out the bullets.
        QCOMPARE(copied.size(), 120);
        QCOMPARE(copied.last(), u"Duplicate staff ID"_s);
        QCOMPARE(rig.snack(), u"Problems copied."_s);
    }

    void bulkUploadOutcomes_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("green");  // a report shown green; otherwise red, or none with an error
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("reloads");
        QTest::newRow("three created: reload")
            << FakeReply::json(R"({"success":true,"total_rows":3,"successful":3,"failed":0})") << true << QString()
            << 1;
        // The colour follows the report's own success flag, and the reload follows the number
        // created. This one is green with nothing to load again.
        QTest::newRow("none created: no reload")
            << FakeReply::json(R"({"success":true,"total_rows":3,"successful":0,"failed":3})") << true << QString()
            << 0;
        // An unreadable count cannot rule out that records were created, so the lists are loaded
        // again to be sure.
        QTest::newRow("count unreadable: reload")
            << FakeReply::json(R"({"status":"success","total_rows":3,"successful":"?"})") << false << QString() << 1;
        // A refusal created nothing, so there is no reload. The person sees the app's own wording,
        // not the server's "Access denied".
        QTest::newRow("refused") << FakeReply::json(403, R"({"detail":"Access denied"})") << false
                                 << u"You are not allowed to do that."_s << 0;
        // A proxy's failure after the rows may have been created: a warning kept on the card, whatever its words.
        QTest::newRow("gateway failed: warned, reload")
            << FakeReply::json(502, R"({"message":"Permission denied"})") << false
            << u"Permission denied. "_s + kWriteMayHaveBeenMade << 1;
    }
    void bulkUploadOutcomes() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, green);
        QFETCH(QString, error);
        QFETCH(int, reloads);
        SchoolDataRig rig;
        int reloaded = 0;
        auto* card = rig.show(
            new BulkCard(*rig.f.container, rig.api(), u"name*"_s, BulkPaths::parents(), [&reloaded]() -> QCoro::Task<> {
                ++reloaded;
                co_return;
            }));
        QTemporaryDir dir;
        rig.dialog->answerWith({FakeFileDialog::fileAt(schoolDataSheet(dir, u"parents.xlsx"_s, 100))});
        rig.f.backend.on("POST", u"/admin/parents/bulk-upload"_s, reply);
        QTest::mouseClick(card->chooseButton(), Qt::LeftButton);
        // The keyboard confirms: Enter presses "Upload".
        AlertDialog* confirm = rig.dialogShown();
        QTest::keyClick(confirm->action(u"Upload"_s), Qt::Key_Return);
        // Both parts are needed: isUploading() is also false before the upload has begun, so the
        // request count shows that it really took place.
        QTRY_VERIFY(rig.f.backend.requestCount() == 1 && !card->isUploading());
        // Checked without waiting, so the reload callback must have run by the time the card stops
        // uploading.
        QCOMPARE(reloaded, reloads);
        if (error.isEmpty()) {
            QVERIFY(card->resultCard());
            QCOMPARE(card->resultCard()->background() == PaletteColors::kSuccessFill, green);
            QCOMPARE(card->resultCard()->findChild<QLabel*>(u"bulkResultMessage"_s)->text(),
                     green ? u"Upload complete."_s : u"Upload failed."_s);
        } else if (error.endsWith(kWriteMayHaveBeenMade)) {
            // The outcome is uncertain, so the warning stays on the card and is not repeated as a
            // passing message.
            QVERIFY(!card->resultCard());
            QVERIFY(card->warning()->isVisible());
            QCOMPARE(card->warning()->text(), error);
            QCOMPARE(rig.snack(), QString());
        } else {
            // A plain refusal leaves nothing on the card and appears only as an error message.
            QVERIFY(!card->resultCard());
            QVERIFY(!card->warning()->isVisible());
            QCOMPARE(rig.snack(), error);
            QVERIFY(rig.snackIsError());
        }
    }

    void templateIsSavedPrivatelyAndOpened() {
        SchoolDataRig rig;
        auto* card = rig.show(new BulkCard(*rig.f.container, rig.api(), u"name*"_s, BulkPaths::staff(), {}));
        FakeReply held = FakeReply::bytes("full_name,phone_number\n", "text/csv");
        // Holding the reply keeps the request open, so the "Preparing…" state can be looked at
        // before it ends.
        held.held = true;
        rig.f.backend.on("GET", kStaffTemplate, held);
        QTest::mouseClick(card->templateButton(), Qt::LeftButton);
        QCOMPARE(card->templateButton()->text(), u"Preparing…"_s);
        QVERIFY(!card->templateButton()->isEnabled());
        // An upload can start meanwhile.
        QVERIFY(card->chooseButton()->isEnabled());
        // The request reaches the backend a little later than the click. Releasing before it has
        // arrived would leave nothing to release.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        rig.f.backend.releaseHeld();
        // The name is fixed and has no time in it, unlike the CSV exports, so the second download
        // below reports the same path.
        const QString saved = *rig.folders->privateTempFolder() + u"/staff_template.csv"_s;
        QTRY_COMPARE(rig.opener->opened, QStringList{saved});
        QCOMPARE(card->templateButton()->text(), u"Template"_s);
        QVERIFY(card->templateButton()->isEnabled());

        rig.opener->result = false;
        rig.f.backend.on("GET", kStaffTemplate, FakeReply::bytes("full_name\n", "text/csv"));
        QTest::mouseClick(card->templateButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.snack(), u"Saved to "_s + QDir::toNativeSeparators(saved));

        rig.f.backend.on("GET", kStaffTemplate, FakeReply::json(403, R"({"detail":"Forbidden"})"));
        QTest::mouseClick(card->templateButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.snack(), u"You are not allowed to do that."_s);
        QVERIFY(rig.snackIsError());
    }

    void sectionCardPicture() {
        SchoolDataRig rig;
        // 45 rows are more than one page of 40, so the picture is taken of a list that has more to
        // show.
        QList<Json> rows = schoolDataRecords(45, u"Pupil"_s);
        RecordList* list = schoolDataList(rows);
        CollapsibleCard* card =
            rig.show(recordSectionCard(u"list"_s, u"View staff"_s, u"12 active of 14"_s, list, true));
        QVERIFY(card->isExpanded());
        // The object name is made from the title, which lets a test find a section by what it is
        // called.
        QCOMPARE(card->objectName(), u"section:View staff"_s);
        QTRY_VERIFY(list->isVisible());
        const QImage picture = saveScreenshot(card, u"school_data_section_card"_s);
        QVERIFY(!picture.isNull());
        QTest::mouseClick(card->header(), Qt::LeftButton);
        QVERIFY(!card->isExpanded());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file has to be included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstSchoolData)
#include "tst_school_data.moc"
