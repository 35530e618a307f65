// Assessment administration: the draft's checks and payload, the sections document, and the profile page over
// the fake backend through the real client, driven as a person would.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

#include "core/api/api_error.h"
#include "core/auth/router/router.h"
#include "core/desktop/desktop_providers.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/list_tile.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/assessment/assessment_draft.h"
#include "shells/staff/data/assessment/assessment_profile_controller.h"
#include "shells/staff/data/assessment/assessment_sections.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/academic/academic_settings_screen.h"
#include "shells/staff/screens/assessment/assessment_profile_screen.h"
#include "shells/staff/screens/assessment/draft_text_cell.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

const QString kProfilesToken = u"h.eyJ1c2VyX2lkIjoxfQ.s"_s;
const QString kSections = u"/results/admin/assessment/sections"_s;
const QString kFreezes = u"/results/admin/assessment/freezes"_s;
// The list of freezes is read from the plural path; this singular one takes the POST that freezes
// a term and the DELETE that removes a freeze.
const QString kFreeze = u"/results/admin/assessment/freeze"_s;
const QString kPreview = u"/results/admin/assessment/preview-report-card"_s;

// The key is appended untouched, so callers pass it already percent-encoded, as in
// "senior%20school".
QString profilePath(const QString& key) {
    return u"/results/admin/assessment/profile/"_s + key;
}

// The default profile with the given members replaced.
AssessmentDraft draftWith(const Json& changes) {
    // Only total_marks, components and grading_bands are looked at. Another member in the changes
    // has no effect on the draft.
    AssessmentDraft draft = AssessmentDraft::fromProfile(defaultAssessmentProfile());
    if (changes.contains("total_marks")) {
        draft.totalMarks = changes["total_marks"].get<qint64>();
    }
    if (changes.contains("components")) {
        // Components are keyed by slot, and a slot that no component has changes nothing.
        for (const auto& [slot, change] : changes["components"].items()) {
            for (AssessmentComponent& c : draft.components) {
                if (c.slot == QString::fromStdString(slot)) {
                    // The change is merged over the component's own JSON, so {"max":12.5} keeps
                    // the label, order and switch. Going back through fromJson means a fraction or
                    // a huge maximum is read by the same rules as any other component JSON.
                    Json json = c.toJson();
                    json.update(change);
                    c = AssessmentComponent::fromJson(json);
                }
            }
        }
    }
    if (changes.contains("grading_bands")) {
        // Bands are replaced as a whole, not merged, so an empty array leaves the draft without
        // bands.
        draft.bands.clear();
        for (const Json& band : changes["grading_bands"]) {
            draft.bands.append(GradeBand::fromJson(band));
        }
    }
    return draft;
}

// The limits are doubles even when given as whole numbers, so they are dumped as 0.0 and 39.0.
Json band(double min, double max, const char* grade) {
    return Json{{"min", min}, {"max", max}, {"grade", grade}, {"interpretation", ""}};
}

QByteArray profileReply(const Json& profile = defaultAssessmentProfile().toJson()) {
    return QByteArray::fromStdString(Json{{"success", true}, {"data", profile}}.dump());
}

// The document is spliced in as raw text: it must be valid JSON by itself, and its members reach
// the client in the order written here.
QByteArray sectionsReply(const char* document) {
    return QByteArray(R"({"success":true,"data":)") + document + '}';
}

// A reply cut after the server acted: a write that may have been made.
FakeReply cutProfilesReply() {
    FakeReply cut = FakeReply::ok();
    cut.drop = FakeReply::Drop::BeforeReply;
    return cut;
}
// The whole banner text: the connection failure first, then the shared sentence saying that the
// write may have been made.
const QString kProfilesCutText =
    u"The server closed the connection before the reply was complete. "_s + kWriteMayHaveBeenMade.toString();

// The second key holds a space, which lets the tests tell apart how a key is written in a path, a
// query and a file name. Both labels differ from their keys, so a test can see which of the two is
// shown.
const char* kTwoSections = R"({"default":"default","sections":{"default":{"label":"Secondary","classes":["JS1","JS2"]},
    "senior school":{"label":"Senior","classes":[]}}})";

// Hosts the page for one test. The constructor prepares the session and the replies for opening,
// and a test then calls open(). Registering a path again replaces its reply, so a test changes
// what the server says between steps, or before open() when the first load matters.
struct ProfilesRig {
    // This member, the opener and the folders stand before the fixture because its overrides take
    // them while it is being constructed. Members are destroyed in reverse order, so the three are
    // still there while the fixture goes.
    SessionHold hold;
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    AuthScreenFixture f;
    // Null until open() or the test itself sets it. The lookups below that search the whole page
    // need it set.
    AssessmentProfileScreen* screen = nullptr;

    // The term and session given here are what a freeze sends and what the preview dialog is
    // filled with. A test passes an empty session to see the freeze refused.
    explicit ProfilesRig(TermSession current = {u"2025/2026"_s, u"Second Term"_s})
        : f({sessionFromTest(&hold),
             currentTermSessionProvider.overrideWith([current](Ref&) { return readyTask(current); }),
             fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
             foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders))}) {
        // The same token goes into the storage and into the session, so both describe one sign-in.
        f.storage->setEntry(TokenStore::kToken, kProfilesToken);
        setTestSession(*f.container, makeSession(u"staff"_s, {u"result.assessment"_s}, false, 1, kProfilesToken));
        // The session provider has finished before a test shows a page.
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        f.window.resize(900, 1100);
        // Opening the page reads the sections, the selected section's profile and the freezes, so
        // each has a reply from the start.
        backend().on("GET", kSections, FakeReply::json(sectionsReply(kTwoSections)));
        backend().on("GET", profilePath(u"default"_s), FakeReply::json(profileReply()));
        // Registered under the encoded form of the key "senior school", the form in which the
        // request arrives.
        backend().on("GET", profilePath(u"senior%20school"_s), FakeReply::json(profileReply()));
        backend().on("GET", kFreezes, FakeReply::json(R"({"success":true,"data":[]})"));
    }
    // A destructor's body runs before the members are destroyed, so the hold is opened while the
    // fixture still exists.
    ~ProfilesRig() { hold.open(); }

    FakeBackend& backend() { return f.backend; }
    // An empty string means that no toast is showing, so comparing with QString() checks that
    // nothing was told that way.
    QString snack() const { return f.snacks->isShowing() ? f.snacks->currentText() : QString(); }

    // Opens the page and waits for the selected section's profile.
    AssessmentProfileScreen* open() {
        screen = f.show<AssessmentProfileScreen>();
        // The action bar is waited for along with the two loading flags because it stays hidden
        // when a profile fails to load. A test that expects such a failure shows the page itself
        // instead of calling this.
        if (!QTest::qWaitFor([this] {
                const AssessmentProfileState shown = state();
                return !shown.sectionsLoading && !shown.profileLoading && actionBar()->isVisible();
            })) {
            // Running out of time only warns. The page is returned all the same, and the test's
            // own checks then decide.
            qWarning("the profile did not load");
        }
        return screen;
    }
    // What the page's controller holds.
    AssessmentProfileState state() const { return f.container->read(assessmentProfileControllerProvider); }
    // The page's pieces, by their names.
    QWidget* actionBar() { return field<QWidget>(u"actionBar"_s); }
    Button* saveButton() { return field<Button>(u"saveButton"_s); }
    Button* previewButton() { return field<Button>(u"previewButton"_s); }
    QLabel* unsavedLabel() { return field<QLabel>(u"unsavedLabel"_s); }
    DropDown* sectionPicker() { return field<DropDown>(u"sectionPicker"_s); }
    CollapsibleCard* sectionsCard() { return field<CollapsibleCard>(u"sectionsCard"_s); }
    CollapsibleCard* freezesCard() { return field<CollapsibleCard>(u"freezesCard"_s); }
    // The editor's band and skill-group cards, in draft order.
    QList<QWidget*> bandRows() { return screen->findChildren<QWidget*>(u"bandRow"_s); }
    // The list is a snapshot: a card added later is found only by a fresh call.
    QList<QWidget*> skillGroupRows() { return screen->findChildren<QWidget*>(u"groupRow"_s); }
    // Finds a descendant by type and object name, by default a text cell anywhere on the page.
    // Names such as componentMax or bandGrade repeat in each row, so those lookups pass the row as
    // the second argument; fields of a dialog are looked up within the dialog.
    template <typename T = DraftTextCell>
    T* field(const QString& name, QWidget* within = nullptr) {
        // The result is null when no descendant has both the name and the type. The widget
        // searched from is never itself the result.
        return (within ? within : static_cast<QWidget*>(screen))->findChild<T*>(name);
    }
    // Focus changes are only seen in the active window.
    void activate() {
        if (QApplication::activeWindow() != &f.window) {
            QApplication::setActiveWindow(&f.window);
        }
    }
    // Replaces the cell's whole text with real key presses, so input filters and per-key updates
    // take part. The focus stays in the cell afterwards; what happens on leaving it needs
    // leaveField().
    void type(DraftTextCell* cell, const QString& text) {
        activate();
        // A cell holds either a one-line field or a text area. A null lineField() means the area
        // is the one to type in.
        if (TextField* line = cell->lineField()) {
            line->lineEdit()->setFocus();
            line->lineEdit()->selectAll();
            QTest::keyClicks(line->lineEdit(), text);
        } else {
            cell->areaField()->editor()->setFocus();
            cell->areaField()->editor()->selectAll();
            QTest::keyClicks(cell->areaField()->editor(), text);
        }
    }
    // Empties a one-line cell with a single Delete over the selected text. A cell made with a text
    // area cannot be passed, since lineField() is used without a check.
    void clear(DraftTextCell* cell) {
        activate();
        cell->lineField()->lineEdit()->setFocus();
        cell->lineField()->lineEdit()->selectAll();
        QTest::keyClick(cell->lineField()->lineEdit(), Qt::Key_Delete);
    }
    // Moves the focus to the save button without pressing it, which ends the edit in the cell and
    // lets it rewrite its text, such as "007" to "7".
    void leaveField() {
        activate();
        saveButton()->setFocus();
    }
    // Waits up to a second and a half for a visible dialog and returns null if none comes.
    // Checking that no dialog is open therefore takes the whole wait. Dialogs that exist but are
    // hidden do not count.
    AlertDialog* dialog() {
        AlertDialog* open = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (AlertDialog* d : f.window.findChildren<AlertDialog*>()) {
                    if (d->isVisible()) {
                        // With several visible dialogs the last one found is returned.
                        open = d;
                    }
                }
                return open != nullptr;
            },
            1500);
        return open;
    }
    // Presses the dialog's action with the given label, waiting for the dialog first, so a test
    // can call this straight after the click that opens it.
    void answer(const QString& label) {
        AlertDialog* d = dialog();
        // On failure this returns from the helper only, and the calling test goes on to its next
        // line.
        QVERIFY(d);
        QTest::mouseClick(d->action(label), Qt::LeftButton);
    }
};

}  // namespace

// The draft and sections document tests work on plain values without a page. The page tests build
// a fresh ProfilesRig in each run, so no replies or edits pass from one to another. A slot whose
// name ends in _data supplies the rows for the slot of the same name without it.
class TstAssessmentProfiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode moves the standard paths to separate test folders, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // --- the draft ---

    void validateDraftListsEveryProblem_data() {
        // Each row gives the JSON for draftWith and the exact problems expected, in the order they
        // are reported.
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<QStringList>("problems");
        // The other rows' sums start from here: the enabled CA components add up to 60 and the
        // exam is 40, which makes the 100 of the total.
        QTest::newRow("default profile") << QByteArray("{}") << QStringList();
        // One value gives two problems: 0 is out of range and no longer equals the components'
        // 100. The bands are not mentioned because they reach past 0.
        QTest::newRow("total 0") << QByteArray(R"({"total_marks":0})")
                                 << QStringList{u"Total marks must be between 1 and 1000."_s,
                                                u"Enabled component maximums add up to 100, but total marks is 0."_s};
        // The exam at 941 plus the CA components' 60 makes 1001, so the sum agrees with the total.
        // What is left is the range and the bands, which still end at 100. Band limits are printed
        // with a decimal, the total without.
        QTest::newRow("total 1001, bands short")
            << QByteArray(R"({"total_marks":1001,"components":{"exam":{"max":941}}})")
            << QStringList{u"Total marks must be between 1 and 1000."_s,
                           u"Grading bands do not reach 1001; the highest band ends at 100.0."_s};
        // Switching the components off also takes their maximums out of the sum, which leaves only
        // the exam's 40.
        QTest::newRow("every CA off")
            << QByteArray(R"({"components":{"ca1":{"enabled":false},"ca2":{"enabled":false},"ca3":{"enabled":false},
                "project":{"enabled":false},"assignment":{"enabled":false},"attendance_score":{"enabled":false}}})")
            << QStringList{u"At least one enabled CA component is required."_s,
                           u"Enabled component maximums add up to 40, but total marks is 100."_s};
        QTest::newRow("exam off") << QByteArray(R"({"components":{"exam":{"enabled":false}}})")
                                  << QStringList{u"An enabled exam component is required."_s,
                                                 u"Enabled component maximums add up to 60, but total marks is 100."_s};
        // A label of spaces counts as blank, and the message names the slot since there is no
        // label to show.
        QTest::newRow("blank label") << QByteArray(R"({"components":{"ca1":{"label":"   "}}})")
                                     << QStringList{u"The enabled component \"ca1\" needs a label."_s};
        // A component that is switched off may have a blank label. The exam goes from 40 to 50 to
        // make up for the 10 that ca1 no longer adds, so the sum stays 100.
        QTest::newRow("blank label, switched off")
            << QByteArray(R"({"components":{"ca1":{"label":" ","enabled":false},"exam":{"max":50}}})") << QStringList();
        // Each maximum loses its fraction before the sum is made: 12 and 7 in place of 10 and 10
        // give 99, although 12.5 and 7.5 would have made exactly 100.
        QTest::newRow("fraction dropped as sent")
            << QByteArray(R"({"components":{"ca1":{"max":12.5},"ca2":{"max":7.5}}})")
            << QStringList{u"Enabled component maximums add up to 99, but total marks is 100."_s};
        // Nothing covers 40 to 69 and the bands are listed out of order, yet there is no problem:
        // the checks look at both ends and at overlaps, not at holes between bands.
        QTest::newRow("gaps not reported")
            << QByteArray(QByteArray::fromStdString(
                   Json{{"grading_bands", {band(0, 39, "F"), band(80, 100, "A"), band(70, 79, "B")}}}.dump()))
            << QStringList();
        QTest::newRow("does not cover 0")
            << QByteArray::fromStdString(Json{{"grading_bands", {band(10, 100, "A")}}}.dump())
            << QStringList{u"Grading bands do not cover 0; the lowest band starts at 10.0."_s};
        QTest::newRow("does not reach total")
            << QByteArray::fromStdString(Json{{"grading_bands", {band(0, 49, "F"), band(50, 90, "A")}}}.dump())
            << QStringList{u"Grading bands do not reach 100; the highest band ends at 90.0."_s};
        // Both bands contain the mark 50, and that is enough to overlap. The message names B first
        // because the bands are compared in order of their minimum, not in the order of the draft.
        QTest::newRow("overlap on a shared limit")
            << QByteArray::fromStdString(Json{{"grading_bands", {band(50, 100, "A"), band(0, 50, "B")}}}.dump())
            << QStringList{u"Grading bands overlap between B and A."_s};
        // The second band only has to start above the end of the one before it; 79.5 after 79 is
        // enough, and a step of a whole mark is not needed.
        QTest::newRow("half a mark apart")
            << QByteArray::fromStdString(Json{{"grading_bands", {band(0, 79, "B"), band(79.5, 100, "A")}}}.dump())
            << QStringList();
        // A repeated message is not merged: each band without a grade adds its own line, and a
        // single space counts as no grade.
        QTest::newRow("empty grades, each reported")
            << QByteArray::fromStdString(Json{{"grading_bands", {band(0, 49, " "), band(50, 100, "")}}}.dump())
            << QStringList{u"Every grading band needs a grade label."_s, u"Every grading band needs a grade label."_s};
        // Ordered by minimum the bands are F from 0, A from 61 and C from 69. C comes last, so its
        // 60 is taken as the highest end although A reaches 100, and its 69 lies inside A. The
        // grade is shown trimmed, as 'C'.
        QTest::newRow("min above max, still ordered")
            << QByteArray::fromStdString(
                   Json{{"grading_bands", {band(0, 59, "F"), band(69, 60, " C "), band(61, 100, "A")}}}.dump())
            << QStringList{u"Grading band 'C' has min 69.0 greater than max 60.0."_s,
                           u"Grading bands do not reach 100; the highest band ends at 60.0."_s,
                           u"Grading bands overlap between A and C."_s};
        // A maximum of 1e300 neither wraps round nor turns negative. The sum stays at the top of
        // the 64-bit range and is printed with the digits that a double near that limit has.
        QTest::newRow("maximum beyond every whole number")
            << QByteArray(R"({"components":{"ca1":{"max":1e300}}})")
            << QStringList{u"Enabled component maximums add up to 9223372036854776000, but total marks is 100."_s};
        // The problems found before the band checks are still reported. With no bands the list
        // ends there, without further lines about covering 0 or reaching the total.
        QTest::newRow("no bands stops the checks")
            << QByteArray(R"({"total_marks":0,"grading_bands":[]})")
            << QStringList{u"Total marks must be between 1 and 1000."_s,
                           u"Enabled component maximums add up to 100, but total marks is 0."_s,
                           u"At least one grading band is required."_s};
    }
    void validateDraftListsEveryProblem() {
        QFETCH(QByteArray, changes);
        QFETCH(QStringList, problems);
        // Comparing the whole list checks the wording, the order and that there is no extra
        // problem.
        QCOMPARE(draftWith(Json::parse(changes.toStdString())).validate(), problems);
    }

    void payloadHasTheSavedShape() {
        AssessmentDraft draft = draftWith(Json::parse(R"({"components":{"ca1":{"max":12.5,"label":" CA one "}}})"));
        draft.version = 4;
        // The skills are switched off but given a group, to show that the payload keeps what the
        // switch hides.
        draft.skillsEnabled = false;
        draft.skillGroups = {SkillGroup{u"Habits"_s, {u"Neat"_s}}};
        const Json payload = draft.payload();
        // The first 44 characters end right after the "components" key, so this fixes the order of
        // the leading members as well as their values.
        QCOMPARE(payload.dump().substr(0, 44), std::string(R"({"version":4,"total_marks":100,"components":)"));
        // The maximum 12.5 is sent as the whole number 12, while the label keeps its outer spaces:
        // checking a label trims it, sending it does not.
        QCOMPARE(payload["components"][0].dump(),
                 std::string(R"({"slot":"ca1","label":" CA one ","max":12,"type":"ca","order":1,"enabled":true})"));
        // Band limits are sent as decimals, 80.0 and 100.0, unlike the whole component maximums.
        QCOMPARE(payload["grading_bands"][0].dump(),
                 std::string(R"({"min":80.0,"max":100.0,"grade":"A","interpretation":"Distinction"})"));
        QCOMPARE(payload["skills"].dump(),
                 std::string(R"({"enabled":false,"scale":{"min":1,"max":5,"labels":["Poor","Fair","Good","Very Good",)"
                             R"("Excellent"]},"groups":[{"name":"Habits","skills":["Neat"]}]})"));
        QCOMPARE(payload["layout"].size(), std::size_t(9));
    }

    void fieldTextsReadBack_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 80.0 << u"80"_s;
        QTest::newRow("half") << 79.5 << u"79.5"_s;
        // The text is the shortest one that reads back as the same double, not the longer digits
        // that 0.1 has in binary.
        QTest::newRow("shortest") << 0.1 << u"0.1"_s;
    }
    void fieldTextsReadBack() {
        QFETCH(double, value);
        QFETCH(QString, text);
        // The number is written as text and that text is read back, so the pair must agree in both
        // directions.
        QCOMPARE(fieldNumberText(value), text);
        QCOMPARE(fieldDecimal(text), value);
        // Text that is not a number reads as 0 instead of failing.
        QCOMPARE(fieldDecimal(u"1.2.3"_s), 0.0);
        // Entries are trimmed and blank ones dropped, so stray commas add no empty skills.
        QCOMPARE(commaSeparated(u", ,Neat , , Tidy"_s), (QStringList{u"Neat"_s, u"Tidy"_s}));
    }

    // --- sections document ---

    void sectionsDocumentIsReadAndRewritten() {
        // Missing data and data that is not an object both give one section, "All Classes", under
        // the key "default", so there is always something to select.
        const AssessmentSections fallback = AssessmentSections::fromData(nullptr);
        const Json notAnObject = Json::array();
        QCOMPARE(fallback.list(), (QList<AssessmentSection>{{u"default"_s, u"All Classes"_s, {}}}));
        QCOMPARE(fallback.defaultKey(), u"default"_s);
        QCOMPARE(AssessmentSections::fromData(&notAnObject).list().size(), 1);

        // Each odd shape is here once: a default that is not listed, a section without a label, a
        // class that is a number, a section that is plain text, and a member the reader does not
        // know.
        const AssessmentSections doc(Json::parse(
            R"({"default":"ghost","sections":{"junior":{"classes":["JS1",2]},"odd":"text","senior":{"label":"Senior","extra":1}}})"));
        // The section without a label takes its key as the label, the number 2 becomes the class
        // "2", and the entry that is plain text is left out of the list.
        QCOMPARE(doc.list(), (QList<AssessmentSection>{{u"junior"_s, u"junior"_s, {u"JS1"_s, u"2"_s}},
                                                       {u"senior"_s, u"Senior"_s, {}}}));
        QCOMPARE(doc.labelFor(u"senior"_s), u"Senior"_s);
        // An unlisted key stands as its own label, and an empty key gives "default" even though
        // this document names "ghost" as its default.
        QCOMPARE(doc.labelFor(u"ghost"_s), u"ghost"_s);
        QCOMPARE(doc.labelFor(QString()), u"default"_s);

        // A value returned here is the reason not to add the key, and nullopt means it can be
        // added. Keys are compared with their case, so "Junior" may stand beside "junior".
        QCOMPARE(doc.addProblem(QString()), u"A key is required."_s);
        QCOMPARE(doc.addProblem(u"junior"_s), u"Section \"junior\" already exists."_s);
        QCOMPARE(doc.addProblem(u"Junior"_s), std::nullopt);
        // The new section goes last, with its key as the label since none was given. What was
        // there is written back as it was, including the entry that the list leaves out. The
        // document itself does not change; the result is a new one.
        QCOMPARE(
            doc.withAdded(u"primary"_s, {}, {u"P1"_s}).dump(),
            std::string(R"({"default":"ghost","sections":{"junior":{"classes":["JS1",2]},"odd":"text",)"
                        R"("senior":{"label":"Senior","extra":1},"primary":{"label":"primary","classes":["P1"]}}})"));
        // Editing keeps unknown members and the place; the switch off never takes the mark away.
        QCOMPARE(doc.withEdited(u"senior"_s, {}, {u"SS1"_s}, false).dump(),
                 std::string(R"({"default":"ghost","sections":{"junior":{"classes":["JS1",2]},"odd":"text",)"
                             R"("senior":{"label":"senior","extra":1,"classes":["SS1"]}}})"));
        // With the switch on, the edited section becomes the default in place of "ghost".
        QCOMPARE(doc.withEdited(u"junior"_s, u"Junior"_s, {}, true)["default"], "junior");
        // A default that is gone, or never listed, falls to the first remaining section.
        QCOMPARE(doc.withDeleted(u"senior"_s)["default"], "junior");
        const AssessmentSections two(Json::parse(R"({"default":"b","sections":{"a":{},"b":{}}})"));
        QCOMPARE(two.withDeleted(u"b"_s).dump(), std::string(R"({"default":"a","sections":{"a":{}}})"));
        // Deleting a section that is not the default leaves the default where it was.
        QCOMPARE(two.withDeleted(u"a"_s)["default"], "b");
    }

    // Lines are trimmed, which also removes the carriage return, and blank ones are dropped. A
    // repeated class keeps its first place, and case counts, so "js1" stays beside "JS1".
    void classesAreParsedOncePerLine() {
        QCOMPARE(AssessmentSections::parseClasses(u"  JS1 \r\n\n\nJS2\nJS1\njs1\n   \n"_s),
                 (QStringList{u"JS1"_s, u"JS2"_s, u"js1"_s}));
    }

    // --- the page ---

    void opensOnTheDefaultSectionClean() {
        ProfilesRig rig;
        rig.open();
        QCOMPARE(rig.state().selected, u"default"_s);
        // The picker shows the section's label while the state holds its key.
        QCOMPARE(rig.sectionPicker()->currentText(), u"Secondary"_s);
        QVERIFY(rig.previewButton()->isVisible() && rig.saveButton()->isVisible());
        QVERIFY(!rig.unsavedLabel()->isVisible());
        QVERIFY(!rig.freezesCard()->isExpanded());
        // The first number is the sum of the enabled components and the second the draft's total
        // marks.
        QCOMPARE(rig.field<QLabel>(u"totalLine"_s)->text(), u"Total 100 / 100"_s);
        QCOMPARE(rig.bandRows().size(), 6);
        saveScreenshot(&rig.f.window, u"assessment_profile_editor"_s);
    }

    void typingBackClearsTheUnsavedMark() {
        ProfilesRig rig;
        rig.open();
        DraftTextCell* total = rig.field(u"totalMarks"_s);
        // The label and the total line follow each key press; the field does not have to be left
        // first.
        rig.type(total, u"90"_s);
        QVERIFY(rig.unsavedLabel()->isVisible());
        QCOMPARE(rig.field<QLabel>(u"totalLine"_s)->text(),
                 u"Total 100 / 90. The enabled components must add up to 90."_s);
        // The mark depends on whether the draft differs from the loaded profile, not on whether
        // something was typed, so putting 100 back clears it.
        rig.type(total, u"100"_s);
        QVERIFY(!rig.unsavedLabel()->isVisible());
        // A maximum typed as "007" reads "7" once left.
        DraftTextCell* max = rig.field(u"componentMax"_s, rig.field<QWidget>(u"component:ca1"_s));
        rig.type(max, u"007"_s);
        rig.leaveField();
        QCOMPARE(max->text(), u"7"_s);
    }

    void removingABandKeepsTheOtherRows() {
        ProfilesRig rig;
        rig.open();
        // The row widgets are remembered before the removal so that they can be compared with the
        // ones on the page afterwards.
        QList<QWidget*> rows = rig.bandRows();
        DraftTextCell* thirdGrade = rig.field(u"bandGrade"_s, rows[2]);
        rig.type(thirdGrade, u"C+"_s);
        QTest::mouseClick(rows[1]->findChild<IconButton*>(u"removeBand"_s), Qt::LeftButton);
        QCOMPARE(rig.bandRows().size(), 5);
        // The same widget has moved from the third place to the second. Were the rows rebuilt
        // instead, this pointer and the cell inside it could not be used below.
        QCOMPARE(rig.bandRows()[1], rows[2]);
        QCOMPARE(thirdGrade->text(), u"C+"_s);
        // The draft's own list has closed up too, so the typed grade is now at index 1, matching
        // the row.
        QCOMPARE(rig.state().draft.bands[1].grade, u"C+"_s);
        // Letters cannot be typed into a limit; an unreadable one is stored as 0 and reads 0 when left.
        DraftTextCell* min = rig.field(u"bandMin"_s, rows[2]);
        // The letter is refused by the field but the second dot is accepted, which leaves "1.2.3",
        // a text that is not a number.
        rig.type(min, u"1.2.3x"_s);
        QCOMPARE(min->text(), u"1.2.3"_s);
        // The draft already holds 0 while the field still shows what was typed; the two agree
        // again once the field is left.
        QCOMPARE(rig.state().draft.bands[1].min, 0.0);
        rig.leaveField();
        QCOMPARE(min->text(), u"0"_s);
    }

    void skillFieldsNormaliseWhenLeft() {
        ProfilesRig rig;
        rig.open();
        DraftTextCell* scaleMax = rig.field(u"scaleMax"_s);
        // An empty scale maximum does not stay empty: leaving the field puts 5 back.
        rig.clear(scaleMax);
        rig.leaveField();
        QCOMPARE(scaleMax->text(), u"5"_s);
        rig.type(scaleMax, u"4"_s);
        QCOMPARE(rig.state().draft.skillScale.max, 4);
        QTest::mouseClick(rig.field<Button>(u"addGroupButton"_s), Qt::LeftButton);
        // A new group is added at the end, and the rows are looked up after the click so that its
        // card is among them.
        QWidget* group = rig.skillGroupRows().constLast();
        DraftTextCell* skills = rig.field(u"groupSkills"_s, group);
        // The draft gets the parsed list and the field is rewritten from it, joined with a comma
        // and a space.
        rig.type(skills, u", ,Neat , , Tidy"_s);
        rig.leaveField();
        QCOMPARE(rig.state().draft.skillGroups.constLast().skills, (QStringList{u"Neat"_s, u"Tidy"_s}));
        QCOMPARE(skills->text(), u"Neat, Tidy"_s);
        // Switched off, the skills are hidden and still sent.
        rig.field<QCheckBox>(u"skillsSwitch"_s)->click();
        QVERIFY(!rig.field<QWidget>(u"skillsBody"_s)->isVisible());
        QCOMPARE(rig.state().draft.payload()["skills"]["groups"].size(), rig.state().draft.skillGroups.size());
    }

    void saveShowsProblemsOrTheServersAnswer() {
        ProfilesRig rig;
        AssessmentProfileScreen* screen = rig.open();
        // An emptied total counts as 0, so the draft fails its own checks and nothing is posted.
        rig.clear(rig.field(u"totalMarks"_s));
        QTest::mouseClick(rig.saveButton(), Qt::LeftButton);
        QCOMPARE(rig.state().actionError,
                 u"Total marks must be between 1 and 1000.\n"
                 "Enabled component maximums add up to 100, but total marks is 0."_s);
        QVERIFY(rig.field<Banner>(u"actionError"_s)->isVisible());
        QVERIFY(rig.backend().requests("POST", profilePath(u"default"_s)).isEmpty());
        saveScreenshot(&rig.f.window, u"assessment_profile_errors"_s);

        rig.type(rig.field(u"totalMarks"_s), u"100"_s);
        rig.type(rig.field(u"componentLabel"_s, rig.field<QWidget>(u"component:ca1"_s)), u"Test 1"_s);
        // A reply that arrives without a "success" member counts as refused. With no message in
        // it, the page uses its own text and the edits stay unsaved.
        rig.backend().on("POST", profilePath(u"default"_s), FakeReply::json(R"({"status":"success"})"));
        QCoro::waitFor(screen->saveProfile());
        QCOMPARE(rig.state().actionError, u"Could not save the profile."_s);
        QVERIFY(rig.state().isDirty());
        // When the refusal has a message, that message is shown instead of the general one.
        rig.backend().on("POST", profilePath(u"default"_s), FakeReply::json(R"({"success":false,"message":"Locked"})"));
        QCoro::waitFor(screen->saveProfile());
        QCOMPARE(rig.state().actionError, u"Locked"_s);

        rig.backend().on("POST", profilePath(u"default"_s), FakeReply::ok());
        // What the server holds after the save, so that a profile read afterwards agrees with the
        // draft and the unsaved mark goes.
        Json saved = defaultAssessmentProfile().toJson();
        saved["components"][0]["label"] = "Test 1";
        rig.backend().on("GET", profilePath(u"default"_s), FakeReply::json(profileReply(saved)));
        QCoro::waitFor(screen->saveProfile());
        // The two refused saves were posted as well, so only the last request belongs to the one
        // that succeeded.
        const Json sent = bodyOf(rig.backend().requests("POST", profilePath(u"default"_s)).constLast());
        QCOMPARE(sent["components"][0]["label"], "Test 1");
        // The maximum left untouched goes out as the whole number 10, not as 10.0.
        QCOMPARE(sent["components"][0]["max"].dump(), std::string("10"));
        QCOMPARE(rig.state().editorNotice, u"Profile saved."_s);
        QVERIFY(rig.field<Banner>(u"editorNotice"_s)->isVisible());
        QVERIFY(!rig.unsavedLabel()->isVisible() && rig.state().actionError.isEmpty());
    }

    // A save that may have been made is told over the action bar, past a toast's time, until the next save; the
    // profile is read again under it and the draft kept as typed, so "Unsaved changes" says what the server does not
    // hold. A failed read is told beside the warning.
    void saveThatMayHaveBeenMadeReadsTheProfileAgain_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("made");            // the server holds the draft afterwards
        QTest::addColumn<QString>("readFailure");  // the profile's read fails with this, unless empty
        const QString gateway = u"The server is temporarily unavailable. "_s + kWriteMayHaveBeenMade.toString();
        QTest::newRow("reply cut, made") << cutProfilesReply() << kProfilesCutText << true << QString();
        QTest::newRow("bad gateway, not made")
            << FakeReply::bytes("<html>Gateway</html>", "text/html", 502) << gateway << false << QString();
        // Both messages must show at once here: the warning about the save and the error from the
        // read that followed it.
        QTest::newRow("reply cut, read fails") << cutProfilesReply() << kProfilesCutText << true << u"Locked"_s;
    }
    void saveThatMayHaveBeenMadeReadsTheProfileAgain() {
        using namespace std::chrono_literals;
        QFETCH(FakeReply, reply);
        QFETCH(QString, warning);
        QFETCH(bool, made);
        QFETCH(QString, readFailure);
        ProfilesRig rig;
        AssessmentProfileScreen* screen = rig.open();
        rig.type(rig.field(u"componentLabel"_s, rig.field<QWidget>(u"component:ca1"_s)), u"Test 1"_s);
        QVERIFY(rig.state().isDirty());
        Json saved = defaultAssessmentProfile().toJson();
        // When the write was made, the server's copy carries the typed label, so the read that
        // follows finds no difference from the draft.
        if (made) {
            saved["components"][0]["label"] = "Test 1";
        }
        rig.backend().on("GET", profilePath(u"default"_s),
                         readFailure.isEmpty() ? FakeReply::json(profileReply(saved))
                                               : FakeReply::json(R"({"success":false,"message":"Locked"})"));
        rig.backend().on("POST", profilePath(u"default"_s), reply);
        // Opening the page has already read the profile, so the reads are counted before the save
        // and exactly one more is expected after it.
        const qsizetype reads = rig.backend().requests("GET", profilePath(u"default"_s)).size();
        QCoro::waitFor(screen->saveProfile());
        auto* shown = rig.field<WriteWarning>(u"saveWarning"_s);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), warning);
        QCOMPARE(rig.snack(), QString());
        QCOMPARE(rig.backend().requests("GET", profilePath(u"default"_s)).size(), reads + 1);
        // The draft keeps the typed label in each row, even where the profile read back still has
        // the old one.
        QCOMPARE(rig.state().draft.components[0].label, u"Test 1"_s);
        QCOMPARE(rig.state().actionError, readFailure);
        // The mark goes only when the save was made and the read confirmed it. If the read fails,
        // the page has nothing new to compare with, so the edit still counts as unsaved.
        QCOMPARE(rig.unsavedLabel()->isVisible(), !made || !readFailure.isEmpty());
        // The fixture's clock is moved by hand, so the six seconds pass without real waiting.
        rig.f.clock->advance(6s);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), warning);

        // Reading works again in each row from here on, so the next save can end without an error.
        rig.backend().on("GET", profilePath(u"default"_s), FakeReply::json(profileReply(saved)));
        FakeReply ok = FakeReply::ok();
        // Holding the reply stops the save half way. That lets the test see that the warning goes
        // when a new save starts, not when it succeeds.
        ok.held = true;
        rig.backend().on("POST", profilePath(u"default"_s), ok);
        QTest::mouseClick(rig.saveButton(), Qt::LeftButton);
        QVERIFY(!shown->isVisible());
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        rig.backend().releaseHeld();
        QTRY_COMPARE(rig.state().editorNotice, u"Profile saved."_s);
        QVERIFY(!shown->isVisible());
    }

    void unsavedEditsAskBeforeAnotherSection() {
        ProfilesRig rig;
        rig.open();
        rig.type(rig.field(u"totalMarks"_s), u"90"_s);
        DropDown* picker = rig.sectionPicker();
        // Choosing by hand is acted out in two steps: the picker changes what it shows, then the
        // signal tells the page. By the time the question is asked the picker already shows the
        // other section, so Cancel has to put it back.
        picker->setCurrentIndex(1);
        Q_EMIT picker->activated(1, u"Senior"_s);
        QCOMPARE(rig.dialog()->title(), u"Discard unsaved changes?"_s);
        rig.answer(u"Cancel"_s);
        QTRY_COMPARE(picker->currentText(), u"Secondary"_s);
        QCOMPARE(rig.state().selected, u"default"_s);
        QCOMPARE(rig.state().draft.totalMarks, 90);

        picker->setCurrentIndex(1);
        Q_EMIT picker->activated(1, u"Senior"_s);
        rig.answer(u"Discard"_s);
        // Both parts are waited for, since the new section's profile must have arrived before its
        // draft is compared.
        QTRY_VERIFY(rig.state().selected == u"senior school"_s && !rig.state().profileLoading);
        // The 100 comes from the newly loaded profile; the typed 90 went with the discarded draft.
        QCOMPARE(rig.state().draft.totalMarks, 100);
        // The key travels as one percent-encoded path segment.
        QCOMPARE(rig.backend().requests("GET", profilePath(u"senior%20school"_s)).constLast().rawPath,
                 QByteArray("/results/admin/assessment/profile/senior%20school"));
    }

    void leavingAsksOnlyWithUnsavedEdits_data() {
        QTest::addColumn<bool>("edited");
        // An empty answer means that no question is expected.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("clean closes at once") << false << QString() << true;
        QTest::newRow("cancel stays") << true << u"Cancel"_s << false;
        QTest::newRow("discard closes") << true << u"Discard"_s << true;
    }
    void leavingAsksOnlyWithUnsavedEdits() {
        QFETCH(bool, edited);
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        ProfilesRig rig;
        // The router starts with one entry and the page pushed below adds a second. In the end,
        // one entry means that the page was closed and two that it stayed.
        Router& router = rig.f.bindRouter(u"/staff/home"_s);
        AssessmentProfileScreen* screen = rig.open();
        QWidget pushed;
        router.pushPage(&pushed);  // the page stands on a route page
        if (edited) {
            rig.type(rig.field(u"totalMarks"_s), u"90"_s);
        }
        IconButton* back = nullptr;
        // The back button is picked out by its tooltip.
        for (IconButton* button : screen->findChildren<IconButton*>()) {
            if (button->toolTip() == u"Back"_s) {
                back = button;
            }
        }
        QVERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        if (!answer.isEmpty()) {
            QCOMPARE(rig.dialog()->text(), u"You have edits to this profile that have not been saved."_s);
            rig.answer(answer);
        }
        QTRY_COMPARE(router.entries().size(), closed ? 1 : 2);
    }

    void freezingNeedsTheCurrentSession() {
        // The term is set but the session is empty; both are needed for a freeze.
        ProfilesRig rig(TermSession{QString(), u"First Term"_s});
        AssessmentProfileScreen* screen = rig.open();
        // This can be awaited directly because the refusal comes before any question, so there is
        // no dialog to answer.
        QCoro::waitFor(screen->freezeCurrentTerm());
        QCOMPARE(rig.snack(), u"The current term and session are not set in School Settings."_s);
        QVERIFY(rig.backend().requests("POST", kFreeze).isEmpty());
    }

    void freezeAndRemoveAfterAsking() {
        ProfilesRig rig;
        // The first read gives the list and the second, made after a freeze, is refused. The list
        // holds a full entry, one without a term and with a version that is not a number, and a
        // bare 7, which is dropped: two freezes remain.
        rig.backend().onSequence(
            "GET", kFreezes,
            {FakeReply::json(R"({"success":true,"data":[{"section":"primary","term":"First Term","session":"2024/2025",
                "profile_version":3,"frozen_by":"Admin","frozen_at":"2025-01-10T09:30:00Z"},
                {"section":"default","session":"2024/2025","profile_version":"x","frozen_at":"2025-01-1"}, 7]})"),
             FakeReply::json(R"({"status":"success"})")});
        AssessmentProfileScreen* screen = rig.open();
        QTRY_COMPARE(rig.state().freezes.size(), 2);
        rig.freezesCard()->setExpanded(true);
        const QList<QWidget*> rows = screen->findChildren<QWidget*>(u"freezeRow"_s);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rig.state().freezes[0].title(), u"primary · First Term 2024/2025"_s);
        // The time of day is cut from the date. In the second entry the unreadable version becomes
        // 0, the missing name leaves out the "by" part, and the date that is already shorter is
        // shown as it came.
        QCOMPARE(rig.state().freezes[0].detail(), u"Profile v3 · by Admin · 2025-01-10"_s);
        QCOMPARE(rig.state().freezes[1].detail(), u"Profile v0 · 2025-01-1"_s);
        // Nothing inside the card repeats its name, so a lookup by that name can only mean the
        // card itself.
        QCOMPARE(rig.freezesCard()->findChild<QWidget*>(u"freezesCard"_s), nullptr);

        // An entry without a term does nothing at all.
        QCoro::waitFor(screen->removeFreeze(rig.state().freezes[1]));
        QVERIFY(!rig.dialog() && rig.backend().requests("DELETE", kFreeze).isEmpty());

        rig.backend().on("POST", kFreeze, FakeReply::ok());
        QTest::mouseClick(rig.field<Button>(u"freezeButton"_s), Qt::LeftButton);
        QCOMPARE(rig.dialog()->title(), u"Freeze Second Term 2025/2026?"_s);
        rig.answer(u"Freeze"_s);
        QTRY_COMPARE(rig.backend().requests("POST", kFreeze).size(), 1);
        // The section is the one selected on the page; the term and session are the current ones
        // the rig was given.
        QCOMPARE(bodyOf(rig.backend().requests("POST", kFreeze)[0]).dump(),
                 std::string(R"({"section":"default","term":"Second Term","session":"2025/2026"})"));
        // The reload after it is refused: the list stays and the refusal is told.
        QTRY_COMPARE(rig.snack(), u"Could not load freezes."_s);
        QCOMPARE(rig.state().freezes.size(), 2);

        // The server refuses the removal, and its own message is what the toast must show.
        rig.backend().on("DELETE", kFreeze, FakeReply::json(R"({"success":false,"message":"Not yours"})"));
        // The rows are looked up again, since the ones found earlier may not have outlived the
        // reload.
        screen->findChildren<QWidget*>(u"freezeRow"_s)[0]->findChild<IconButton*>(u"removeFreeze"_s)->click();
        QCOMPARE(rig.dialog()->title(), u"Remove this freeze?"_s);
        rig.answer(u"Remove"_s);
        QTRY_COMPARE(rig.snack(), u"Not yours"_s);
        // The freeze to remove is named in the query, where a space is written as a plus sign and
        // the slash of the session as %2F.
        QCOMPARE(rig.backend().requests("DELETE", kFreeze)[0].rawQuery,
                 QByteArray("section=primary&term=First+Term&session=2024%2F2025"));
    }

    void previewSendsTheUnsavedDraft() {
        ProfilesRig rig;
        rig.open();
        DropDown* picker = rig.sectionPicker();
        // The section whose key has a space is chosen, so that its form in the query and in the
        // file name can be checked below.
        picker->setCurrentIndex(1);
        Q_EMIT picker->activated(1, u"Senior"_s);
        QTRY_VERIFY(rig.state().selected == u"senior school"_s && !rig.state().profileLoading);
        rig.type(rig.field(u"componentLabel"_s, rig.field<QWidget>(u"component:ca1"_s)), u"First test"_s);

        // An empty id sends nothing; Cancel neither.
        QTest::mouseClick(rig.previewButton(), Qt::LeftButton);
        // The dialog comes with the current term filled in, so only the student id is missing when
        // Preview is pressed.
        QCOMPARE(rig.field<TextField>(u"previewTermField"_s, rig.dialog())->text(), u"Second Term"_s);
        rig.answer(u"Preview"_s);
        QTRY_COMPARE(rig.snack(), u"Fill in a student id, term and session."_s);
        QTest::mouseClick(rig.previewButton(), Qt::LeftButton);
        rig.answer(u"Cancel"_s);
        QTRY_VERIFY(!rig.dialog());
        QVERIFY(rig.backend().requests("POST", kPreview).isEmpty());

        // No PDF: told so.
        QTest::mouseClick(rig.previewButton(), Qt::LeftButton);
        // The letter does not get through: the request carries the id 7.
        typeInto(rig.field<TextField>(u"sampleStudentField"_s, rig.dialog()), u"7a"_s);
        rig.answer(u"Preview"_s);
        // No reply has been set for the preview path yet, so there is no PDF to open.
        QTRY_COMPARE(rig.snack(), u"Could not generate the preview."_s);
        const RecordedRequest sent = rig.backend().requests("POST", kPreview).constLast();
        // The query carries the key's space as a plus sign, whereas the profile path writes it as
        // %20.
        QCOMPARE(sent.rawQuery,
                 QByteArray("section_key=senior+school&sample_student_id=7&term=Second+Term&session=2025%2F2026"));
        // The preview posts the same payload that a save would, with the label that has not been
        // saved.
        QCOMPARE(bodyOf(sent), rig.state().draft.payload());
        QCOMPARE(bodyOf(sent)["components"][0]["label"], "First test");

        rig.backend().on("POST", kPreview, FakeReply::bytes("%PDF-1.4 sample", "application/pdf"));
        QTest::mouseClick(rig.previewButton(), Qt::LeftButton);
        typeInto(rig.field<TextField>(u"sampleStudentField"_s, rig.dialog()), u"7"_s);
        rig.answer(u"Preview"_s);
        QTRY_COMPARE(rig.opener->opened.size(), 1);
        // The file name is built from the plain key, space included, and the student id.
        QVERIFY(rig.opener->opened[0].endsWith(u"/profile_preview_senior school_7.pdf"_s));
        // A preview saves nothing: the edits are still marked as unsaved and the profile path got
        // no POST.
        QVERIFY(rig.unsavedLabel()->isVisible());
        QVERIFY(rig.backend().requests("POST", profilePath(u"senior%20school"_s)).isEmpty());
    }

    void previewOfABadDraftListsTheProblems() {
        ProfilesRig rig;
        rig.open();
        // The first row is the top band, 80 to 100. Ending it at 90 leaves the total of 100 out of
        // reach.
        rig.type(rig.field(u"bandMax"_s, rig.bandRows()[0]), u"90"_s);
        QTest::mouseClick(rig.previewButton(), Qt::LeftButton);
        QCOMPARE(rig.state().actionError, u"Grading bands do not reach 100; the highest band ends at 90.0."_s);
        // The draft is checked before anything is asked, so the dialog for the student never
        // opens.
        QVERIFY(!rig.dialog());
    }

    void sectionsCardAddsEditsAndDeletes() {
        ProfilesRig rig;
        rig.open();
        // Both sections can be deleted, the default one included.
        QCOMPARE(rig.sectionsCard()->findChildren<QWidget*>(u"deleteSection"_s).size(), 2);

        // A used key is refused before anything is sent.
        QTest::mouseClick(rig.field<Button>(u"addSectionButton"_s), Qt::LeftButton);
        // The key is trimmed before it is compared, so the spaces do not get it past the check for
        // a used key.
        typeInto(rig.field<TextField>(u"sectionKeyField"_s, rig.dialog()), u"  default "_s);
        rig.answer(u"Add"_s);
        QTRY_COMPARE(rig.snack(), u"Section \"default\" already exists."_s);

        rig.backend().on("POST", kSections, FakeReply::ok());
        QTest::mouseClick(rig.field<Button>(u"addSectionButton"_s), Qt::LeftButton);
        AlertDialog* add = rig.dialog();
        typeInto(rig.field<TextField>(u"sectionKeyField"_s, add), u" primary "_s);
        // The text has a blank line, outer spaces and a repeated class, of which two clean entries
        // must remain. The label is left empty, so the key takes its place in what is sent.
        rig.field<TextArea>(u"sectionClassesField"_s, add)->setText(u"Primary 1\n\n Primary 2 \nPrimary 1"_s);
        rig.answer(u"Add"_s);
        QTRY_COMPARE(rig.backend().requests("POST", kSections).size(), 1);
        QCOMPARE(bodyOf(rig.backend().requests("POST", kSections)[0])["sections"]["primary"].dump(),
                 std::string(R"({"label":"primary","classes":["Primary 1","Primary 2"]})"));
        QTRY_COMPARE(rig.snack(), u"Sections saved."_s);

        // Deleting the default section makes the first remaining one the default.
        rig.sectionsCard()
            ->findChild<QWidget*>(u"sectionRow:default"_s)
            ->findChild<IconButton*>(u"deleteSection"_s)
            ->click();
        QCOMPARE(rig.dialog()->title(), u"Delete section \"Secondary\"?"_s);
        rig.answer(u"Delete"_s);
        QTRY_COMPARE(rig.backend().requests("POST", kSections).size(), 2);
        // The whole document is sent each time. "primary" is not in it because the fake server
        // still answers each read with the two sections it began with, and the page works from
        // what it last read.
        QCOMPARE(
            bodyOf(rig.backend().requests("POST", kSections)[1]).dump(),
            std::string(R"({"default":"senior school","sections":{"senior school":{"label":"Senior","classes":[]}}})"));
    }

    // A section's Edit pressed by keyboard: the saved change makes the rows anew, and the same row's Edit takes the
    // focus back.
    void sectionRowKeepsTheFocusAcrossTheRebuild() {
        ProfilesRig rig;
        rig.open();
        rig.sectionsCard()->setExpanded(true);
        rig.f.window.activateWindow();
        // Pressing with the keyboard needs the window to be active, so the test waits for that
        // first.
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        rig.backend().on("POST", kSections, FakeReply::ok());
        // What the server holds once the label is saved.
        rig.backend().on("GET", kSections, FakeReply::json(sectionsReply(R"({"default":"default","sections":{
            "default":{"label":"Secondary","classes":["JS1","JS2"]},"senior school":{"label":"Senior school",
            "classes":[]}}})")));
        // The button is looked up anew on each call, because saving replaces the row that holds
        // it. Null means that there is no such row at the moment.
        const auto editOf = [&rig] {
            QWidget* row = rig.sectionsCard()->findChild<QWidget*>(u"sectionRow:senior school"_s);
            return row ? row->findChild<IconButton*>(u"editSection"_s) : nullptr;
        };
        // This pointer turns null when the button is deleted, which is how the test later knows
        // that the rows were really made anew.
        QPointer<IconButton> edit = editOf();
        QVERIFY(edit);
        QTRY_VERIFY(edit->isVisible());
        // The key press leaves the focus on Edit as the dialog opens, and that is the place to
        // which it must return.
        pressWithKeyboard(edit);
        AlertDialog* dialog = rig.dialog();
        QVERIFY(dialog);
        rig.field<TextField>(u"sectionLabelField"_s, dialog)->setText(u"Senior school"_s);
        rig.answer(u"Save"_s);
        QTRY_COMPARE(rig.snack(), u"Sections saved."_s);
        // Only once the old button is gone does finding the focus on a button show that it moved
        // to the new one.
        QTRY_VERIFY(!edit);
        // The window's own focus: the offscreen platform may take the window's activation away as the dialog goes.
        QTRY_COMPARE(rig.f.window.focusWidget(), editOf());
    }

    // A sections change or a freeze that may have been made is told over the page or in the frozen terms, past a
    // toast's time, until the next change of its kind; what it changes is read again. A refusal is a toast.
    void changeThatMayHaveBeenMadeWarns_data() {
        QTest::addColumn<bool>("sections");  // else a freeze
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("warning");  // empty: the toast "Locked"
        QTest::newRow("section added, reply cut") << true << cutProfilesReply() << kProfilesCutText;
        QTest::newRow("section added, refused")
            << true << FakeReply::json(400, R"({"success":false,"message":"Locked"})") << QString();
        QTest::newRow("freeze, gateway timed out")
            << false << FakeReply::bytes("<html>Gateway</html>", "text/html", 504)
            << u"The server is temporarily unavailable. "_s + kWriteMayHaveBeenMade.toString();
        QTest::newRow("freeze, refused") << false << FakeReply::json(400, R"({"success":false,"message":"Locked"})")
                                         << QString();
    }
    void changeThatMayHaveBeenMadeWarns() {
        using namespace std::chrono_literals;
        QFETCH(bool, sections);
        QFETCH(FakeReply, reply);
        QFETCH(QString, warning);
        ProfilesRig rig;
        rig.open();
        rig.freezesCard()->setExpanded(true);
        const QString path = sections ? kSections : kFreeze;
        // A sections change is read back from the path it was written to, a freeze from the
        // separate list.
        const QString reread = sections ? kSections : kFreezes;
        auto* shown = rig.field<WriteWarning>(sections ? u"sectionsWarning"_s : u"freezesWarning"_s);
        // Makes the change as a person would and is used twice in a row. The key "primary" can be
        // added again because the sections read back from the fake server never include it.
        const auto press = [&] {
            if (sections) {
                QTest::mouseClick(rig.field<Button>(u"addSectionButton"_s), Qt::LeftButton);
                typeInto(rig.field<TextField>(u"sectionKeyField"_s, rig.dialog()), u"primary"_s);
                rig.answer(u"Add"_s);
            } else {
                QTest::mouseClick(rig.field<Button>(u"freezeButton"_s), Qt::LeftButton);
                rig.answer(u"Freeze"_s);
            }
        };
        // Opening waits for the sections and the profile but not for the freezes, so their first
        // read must be over before reads are counted.
        QTRY_VERIFY(!rig.state().freezesLoading);
        const qsizetype reads = rig.backend().requests("GET", reread).size();
        rig.backend().on("POST", path, reply);
        press();
        QTRY_COMPARE(rig.backend().requests("POST", path).size(), 1);
        // A refusal is a certain answer: the change was not made, so a toast is enough and the
        // warning stays hidden.
        if (warning.isEmpty()) {
            QTRY_COMPARE(rig.snack(), u"Locked"_s);
            QVERIFY(!shown->isVisible());
            return;
        }
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(shown->text(), warning);
        // One more read must follow, since only the server can say whether the change was made.
        QTRY_COMPARE(rig.backend().requests("GET", reread).size(), reads + 1);
        QCOMPARE(rig.snack(), QString());
        rig.f.clock->advance(6s);
        QVERIFY(shown->isVisible());

        FakeReply ok = FakeReply::ok();
        // With the reply held, the test can see that the old warning goes as soon as the next
        // change is sent.
        ok.held = true;
        rig.backend().on("POST", path, ok);
        press();
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        QVERIFY(!shown->isVisible());
        rig.backend().releaseHeld();
        QTRY_COMPARE(rig.snack(), sections ? u"Sections saved."_s : u"Term frozen."_s);
        QVERIFY(!shown->isVisible());
    }

    void emptyOrFailedLoadsShowTheirMessage() {
        ProfilesRig rig;
        rig.backend().on("GET", profilePath(u"default"_s), FakeReply::json(R"({"success":true,"data":null})"));
        // The page is shown directly because open() would wait for an action bar that does not
        // appear without a profile. The screen is stored in the rig so that its lookups work.
        AssessmentProfileScreen* screen = rig.screen = rig.f.show<AssessmentProfileScreen>();
        QTRY_COMPARE(rig.field<QLabel>(u"profileError"_s)->text(), u"Server returned an empty profile."_s);
        QVERIFY(rig.field<QLabel>(u"profileError"_s)->isVisible() && !rig.actionBar()->isVisible());

        // One member of the wrong type makes the whole profile unreadable; the page does not fall
        // back to a default value for it.
        rig.backend().on("GET", profilePath(u"default"_s),
                         FakeReply::json(R"({"success":true,"data":{"total_marks":"a hundred"}})"));
        QCoro::waitFor(screen->refresh());
        QCOMPARE(rig.field<QLabel>(u"profileError"_s)->text(),
                 u"The server sent an assessment profile that could not be read."_s);

        // When the sections themselves cannot be read, the server's message is shown together with
        // a button to try again.
        rig.backend().on("GET", kSections, FakeReply::json(R"({"success":false,"message":"No access"})"));
        QCoro::waitFor(screen->refresh());
        QCOMPARE(rig.field<QLabel>(u"sectionsError"_s)->text(), u"No access"_s);
        QVERIFY(rig.field<Button>(u"retryButton"_s)->isVisible());
    }

    void academicSettingsOpensTheProfiles() {
        ProfilesRig rig;
        Router& router = rig.f.bindRouter(u"/staff/home"_s);
        // This shows another screen, so the rig's own stays null and its lookups are not used
        // here.
        auto* entry = rig.f.show<AcademicSettingsScreen>();
        QVERIFY(entry->profilesEntry()->isVisible());
        QTest::mouseClick(entry->profilesEntry(), Qt::LeftButton);
        QCOMPARE(router.entries().size(), 2);
        // Holds the pushed page so that it is deleted when the test ends, after pop() has taken
        // its entry off the router.
        std::unique_ptr<QWidget> page(router.entries().constLast().page.data());
        QVERIFY(qobject_cast<AssessmentProfileScreen*>(page.get()));
        router.pop();
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the test class is declared in this source file and not in a header.
QTEST_MAIN(TstAssessmentProfiles)
#include "tst_assessment_profiles.moc"
