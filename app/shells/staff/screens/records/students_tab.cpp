/*
 * Runs the student sections of the school records page: one lists and exports students, the others
 * create, update, link, promote, deactivate or bulk upload them. The constructor builds the
 * sections and then calls render(), which copies the controller's state into the widgets. The
 * actions are coroutines: they check the input, call the API through the controller and let
 * endRecordAction() report the outcome. A result that may have changed data is followed by
 * load(true), except after linking a parent. Since the person can go on clicking during an await,
 * choices are copied beforehand, and the update form numbers its requests to drop late replies.
 */
#include "shells/staff/screens/records/students_tab.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/circular_progress.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/drop_down.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/list_tile.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/segmented_button.h"
#include "core/ui/text_field.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/records/record_options.h"
#include "shells/staff/data/records/records_export.h"
#include "shells/staff/data/records/student_records.h"
#include "shells/staff/screens/records/bulk_card.h"
#include "shells/staff/screens/records/class_student_choice.h"
#include "shells/staff/screens/records/record_fields.h"
#include "shells/staff/screens/records/record_list.h"
#include "shells/staff/screens/records/record_sections.h"
#include "shells/staff/widgets/inline_retry.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Serves as both the label and the marker for "no filter". The drop-down handler turns this text
// into nullopt and render() turns nullopt back into it, so both sides have to use the same
// constant.
const QString kAllClasses = u"All classes"_s;

// Builds one row for RecordList. A record without a name gets the fallback text, and the avatar is
// made from that same text, so the two agree.
QWidget* studentRow(const Json& student) {
    const QString name = recordText(recordValue(student, "name"), unknownNameText());
    auto* tile = new ListTile(name, studentRowSubtitle(student));
    tile->setDense(true);
    tile->setClickable(false);
    tile->setLeadingWidget(recordAvatar(name));
    return tile;
}

// The values are passed by position, so their order has to follow StudentFields. The last one, the
// parent, is left empty: create() fills it in afterwards, while saveUpdate() leaves it so, because
// the update form has no parent field.
StudentFields studentFieldsOf(TextField* name, DropDown* className, RecordDateField* birth, TextField* admission,
                              DropDown* gender) {
    return {name->text(), className->currentText(), birth->text(), admission->text(), gender->currentText(), {}};
}

}  // namespace

StudentsTab::StudentsTab(ProviderContainer& container, std::shared_ptr<const SchoolRecordsApi> api, QWidget* parent)
    : RecordsTabPage(new StudentRecordsController(api), u"Could not load students."_s, parent), m_container(container) {
    setObjectName(u"SchoolDataStudentsTab"_s);
    // The controller is created in the call to the base constructor, before any member of this
    // class exists, so its typed pointer is looked up among the children here. It has to be set
    // before render() reads it at the end.
    m_controller = findChild<StudentRecordsController*>();
    // This section has to stay the first one added: render() writes the student counts into
    // section(0).
    addSection(u"list"_s, u"View students"_s, QString(), buildList(), true);
    addSection(u"person_add"_s, u"Create student"_s, u"Add one student"_s, buildCreate());
    addSection(u"edit"_s, u"Update student"_s, u"Edit a student's record"_s, buildUpdate());
    addSection(u"link"_s, u"Assign parent"_s, u"Link a parent to a student"_s, buildAssign());
    addSection(u"trending_up"_s, u"Promote student"_s, u"Move a student to a new class"_s, buildPromote());
    addSection(u"person_off"_s, u"Deactivate student"_s, u"Remove a student from the active roll"_s, buildDeactivate());
    // The API pointer is moved away here, so nothing below may use it. The controller took its own
    // copy in the initializer list.
    m_bulk = new BulkCard(container, std::move(api),
                          u"name*, class_name*, date_of_birth, admission_number, gender, parent_id"_s,
                          BulkPaths::students(), [this] { return m_controller->load(true); });
    addSection(u"upload_file"_s, u"Bulk upload"_s, u"CSV / Excel upload and template"_s, m_bulk);
    // Has to come last, since it touches widgets from the list, create, update, assign, promote
    // and deactivate sections.
    render();
}

// ---- View students ------------------------------------------------------------------------------------------------

QWidget* StudentsTab::buildList() {
    // The order of the segments is a rule: index 0 is the active view and index 1 the inactive
    // one, both in the handler below and in render().
    m_view = new SegmentedButton;
    m_view->setObjectName(u"studentsView"_s);
    m_view->addSegment(u"Active"_s);
    m_view->addSegment(u"Inactive"_s);
    connect(m_view, &SegmentedButton::currentChanged, this, [this](int index) {
        // render() sets the index from the controller, and this test keeps that from coming back
        // as a new request. With the inactive view already on and index 1, both sides are true and
        // nothing is called.
        if ((index == 1) != m_controller->inactiveView()) {
            m_controller->setInactiveView(index == 1);
        }
    });
    m_inactiveRetry = new InlineRetry(u"Could not load inactive students."_s);
    // Calls the controller directly, although the inactive view is already on when this retry
    // shows. The comparison in the segment handler would swallow such a repeated request.
    connect(m_inactiveRetry, &InlineRetry::retryRequested, this, [this] { m_controller->setInactiveView(true); });
    m_classFilter = recordDropDown(QStringList{kAllClasses} + schoolClasses(), u"Class"_s, kAllClasses);
    m_classFilter->setObjectName(u"studentsClassFilter"_s);
    connect(m_classFilter, &DropDown::activated, this, [this](int, const QString& text) {
        m_controller->setClassFilter(text == kAllClasses ? std::nullopt : std::optional<QString>(text));
    });
    m_reloadExport = new ReloadExportRow(m_container);
    connect(m_reloadExport, &ReloadExportRow::reloadRequested, this, [this] { m_controller->load(true); });
    connect(m_reloadExport, &ReloadExportRow::exportRequested, this, [this] { exportShown(); });
    m_list = new RecordList(u"Search name, class or admission no."_s, u"No students to show."_s, &studentMatches,
                            &studentRow);
    m_list->setObjectName(u"studentsList"_s);
    return recordColumn({m_view, m_inactiveRetry, m_classFilter, m_reloadExport, m_list});
}

// Exports the controller's shownList(), the same list that render() gives to RecordList. Text
// typed into the list's search field is not consulted here. The view, header and rows are gathered
// before the await, so switching the view while the file is being shared cannot mix the two lists.
QCoro::Task<> StudentsTab::exportShown() {
    const bool inactive = m_controller->inactiveView();
    QList<QList<Json>> rows;
    const QStringList header = studentExportHeader();
    for (const Json& student : m_controller->shownList()) {
        // The cells are picked by the same header that is passed on below, which keeps the columns
        // and their titles in step.
        rows.append(recordCells(student, header));
    }
    QCoro::Task<> sharing = shareRecordsCsv(this, &m_container, studentExportName(inactive), header, std::move(rows));
    co_await sharing;
}

// ---- Create student -----------------------------------------------------------------------------------------------

QWidget* StudentsTab::buildCreate() {
    // Name, class and date of birth are attached to this form, so its validate() covers them.
    // Admission number, gender and parent are not, so they cannot hold up a create.
    m_createForm = new RecordForm(this);
    m_createName = recordTextField(u"Student name *"_s, m_createForm,
                                   [](const QString& v) { return validateRequired(v, u"Name"_s); });
    m_createName->setObjectName(u"createName"_s);
    // Starts with no class chosen; the empty text then fails the validator until the person picks
    // one.
    m_createClass = recordDropDown(schoolClasses(), u"Class *"_s, {}, true, m_createForm,
                                   [](const QString& v) -> std::optional<QString> {
                                       return v.isEmpty() ? std::optional<QString>(u"Choose a class."_s) : std::nullopt;
                                   });
    m_createClass->setObjectName(u"createClass"_s);
    m_createBirth = new RecordDateField(u"Date of birth"_s, m_container.read(clockProvider), m_createForm);
    m_createBirth->setObjectName(u"createBirth"_s);
    m_createAdmission = recordTextField(u"Admission number"_s);
    m_createAdmission->setObjectName(u"createAdmission"_s);
    m_createGender = recordDropDown({u"Male"_s, u"Female"_s}, u"Gender"_s);
    m_createGender->setObjectName(u"createGender"_s);
    m_createParentsRetry = new InlineRetry(u"Parents could not be loaded."_s);
    connect(m_createParentsRetry, &InlineRetry::retryRequested, this, [this] { m_controller->load(true); });
    m_createParent = new RecordPickerField(u"Parent (optional)"_s, true);
    m_createParent->setObjectName(u"createParent"_s);
    connect(m_createParent, &RecordPickerField::tapped, this, [this] { chooseParent(m_createParent); });
    connect(m_createParent, &RecordPickerField::cleared, this, [this] { m_createParent->setSelected(std::nullopt); });
    // The callback returns the task of create() instead of dropping it, so the button can tell
    // when the work has ended.
    auto* button = new RecordActionButton(u"Create student"_s, u"Creating…"_s, u"add"_s, [this] { return create(); });
    button->setObjectName(u"createStudent"_s);
    m_createWarning = recordWriteWarning(u"createWarning"_s);
    return recordColumn({m_createName, m_createClass, m_createBirth, m_createAdmission, m_createGender,
                         m_createParentsRetry, m_createParent, m_createWarning, button});
}

// Shared by the create and assign sections; the field passed in is both the source of the present
// choice and the place the new one goes.
QCoro::Task<> StudentsTab::chooseParent(RecordPickerField* field) {
    // The field can be destroyed while the picker is open, so it is watched and tested again after
    // the await.
    QPointer<RecordPickerField> target(field);
    const std::optional<RecordOption>& current = field->selected();
    QCoro::Task<std::optional<RecordOption>> picking =
        showRecordPicker(this, parentOptions(m_controller->parents()),
                         current ? std::optional<qint64>(current->id) : std::nullopt, u"Choose parent"_s);
    const std::optional<RecordOption> picked = co_await picking;
    // Leaving the picker without a choice returns no value, and the earlier selection then stays
    // as it was.
    if (target && picked) {
        target->setSelected(picked);
    }
}

// Stops at the first invalid form, before anything is sent. The parent is added to the fields only
// if one was picked.
QCoro::Task<> StudentsTab::create() {
    if (!m_createForm->validate()) {
        co_return;
    }
    StudentFields fields =
        studentFieldsOf(m_createName, m_createClass, m_createBirth, m_createAdmission, m_createGender);
    if (const std::optional<RecordOption>& parent = m_createParent->selected()) {
        fields.parentId = parent->id;
    }
    QCoro::Task<RecordActionEnd> ending =
        endRecordAction(this, m_createWarning, m_controller->api().createStudent(studentCreateBody(fields)));
    const RecordActionEnd end = co_await ending;
    // There are three outcomes. If nothing can have changed, the input stays and no reload is
    // made. If the student may have been created but the action is not done, the lists reload and
    // the input stays. If it is done, the fields are emptied first and the lists reload after.
    if (!end.mayHaveChanged) {
        co_return;
    }
    if (end.done) {
        m_createName->setText(QString());
        m_createBirth->setText(QString());
        m_createAdmission->setText(QString());
        m_createClass->setCurrentIndex(-1);
        m_createGender->setCurrentIndex(-1);
        m_createParent->setSelected(std::nullopt);
        // Follows the setters, so the form is reset with its final, empty values and no further
        // edit comes after it.
        m_createForm->reset();
    }
    QCoro::Task<> reloading = m_controller->load(true);
    co_await reloading;
}

// ---- Update student -----------------------------------------------------------------------------------------------

QWidget* StudentsTab::buildUpdate() {
    m_updateChoice = new ClassStudentChoice;
    m_updateChoice->setObjectName(u"updateChoice"_s);
    connect(m_updateChoice, &ClassStudentChoice::classChosen, this, [this] {
        // Raising the number makes a reply still on its way count as outdated. That load then
        // returns without touching m_loadingRecord, so the flag has to be cleared here or the
        // spinner would stay.
        ++m_recordRequest;
        m_record.reset();
        m_loadingRecord = false;
        renderUpdate();
    });
    connect(m_updateChoice, &ClassStudentChoice::studentChosen, this,
            [this](const RecordOption& option) { loadStudent(option); });
    m_recordLoading = new CircularProgress;
    m_updateForm = new RecordForm(this);
    m_updateName =
        recordTextField(u"Name"_s, m_updateForm, [](const QString& v) { return validateRequired(v, u"Name"_s); });
    m_updateName->setObjectName(u"updateName"_s);
    m_updateClass = recordDropDown(schoolClasses(), u"Class"_s);
    m_updateClass->setObjectName(u"updateClass"_s);
    m_updateBirth = new RecordDateField(u"Date of birth"_s, m_container.read(clockProvider), m_updateForm);
    m_updateBirth->setObjectName(u"updateBirth"_s);
    m_updateAdmission = recordTextField(u"Admission number"_s);
    m_updateAdmission->setObjectName(u"updateAdmission"_s);
    m_updateGender = recordDropDown({u"Male"_s, u"Female"_s}, u"Gender"_s);
    m_updateGender->setObjectName(u"updateGender"_s);
    auto* save = new RecordActionButton(u"Save changes"_s, u"Saving…"_s, u"save"_s, [this] { return saveUpdate(); });
    save->setObjectName(u"saveStudent"_s);
    m_updateWarning = recordWriteWarning(u"updateWarning"_s);
    // The fields, warning and button share one box, so renderUpdate() can show or hide the whole
    // form with a single call.
    m_updateFormBox = recordColumn(
        {m_updateName, m_updateClass, m_updateBirth, m_updateAdmission, m_updateGender, m_updateWarning, save});
    m_updateFormBox->setObjectName(u"updateForm"_s);
    auto* box = recordColumn({m_updateChoice, m_recordLoading, m_updateFormBox});
    qobject_cast<QVBoxLayout*>(box->layout())->setAlignment(m_recordLoading, Qt::AlignHCenter);
    return box;
}

// Takes the option by value because the coroutine goes on after the signal that delivered it has
// returned; a reference could dangle by the time option.record is needed.
QCoro::Task<> StudentsTab::loadStudent(RecordOption option) {
    QPointer<StudentsTab> self(this);
    // Each load remembers its own number. If the first student gets 4 and a second is chosen
    // before the reply, the member becomes 5; the first reply then finds 4 against 5 and stops,
    // and the second one fills the form.
    const int request = ++m_recordRequest;
    m_record.reset();
    m_loadingRecord = true;
    renderUpdate();
    QCoro::Task<RecordResult<Json>> fetching = m_controller->api().student(option.id);
    const RecordResult<Json> fetched = co_await fetching;
    // A reply for a student the person has since left would fill the form under another name.
    if (!self || request != m_recordRequest) {
        co_return;
    }
    m_loadingRecord = false;
    // When the fetch fails, the record that came with the chosen option is used, so the form still
    // opens. Whatever ends up in m_record is also what saveUpdate() compares the input with.
    m_record = fetched.isOk() ? fetched.data() : option.record;
    fillUpdateForm();
    renderUpdate();
}

// Needs m_record to hold a value, as it is dereferenced without a test; loadStudent() sets it just
// before the call.
void StudentsTab::fillUpdateForm() {
    const Json& record = *m_record;
    m_updateName->setText(recordText(recordValue(record, "name")));
    m_updateBirth->setText(recordDate(recordValue(record, "date_of_birth")));
    m_updateAdmission->setText(recordText(recordValue(record, "admission_number")));
    // The items depend on the record and go in before the text, so that the student's class is
    // looked up in the new list and not in that of the student shown before.
    m_updateClass->setItems(updateClassItems(record));
    m_updateClass->setCurrentText(recordText(recordValue(record, "class_name")));
    m_updateGender->setCurrentText(recordText(recordValue(record, "gender")));
    m_updateForm->reset();
}

// Gives three states: the spinner while loading, the form once there is a record, and neither when
// no student is chosen. loadStudent() drops the old record before it sets the flag, so the spinner
// and the form do not show together.
void StudentsTab::renderUpdate() {
    m_recordLoading->setVisible(m_loadingRecord);
    m_updateFormBox->setVisible(m_record.has_value());
}

// Sends only the differences between the input and m_record. It returns without a message if no
// record is loaded, no student is chosen or the form is invalid.
QCoro::Task<> StudentsTab::saveUpdate() {
    QPointer<StudentsTab> self(this);
    // A copy, because the choice can be cleared or changed during the awaits below, and the id is
    // needed again for the second fetch.
    const std::optional<RecordOption> student = m_updateChoice->student();
    if (!m_record || !student || !m_updateForm->validate()) {
        co_return;
    }
    const Json changes = studentChanges(
        *m_record, studentFieldsOf(m_updateName, m_updateClass, m_updateBirth, m_updateAdmission, m_updateGender));
    if (changes.empty()) {
        // Pressed again after a warning, the answer is that nothing is left to send.
        m_updateWarning->clear();
        showRecordToast(this, u"No changes to save."_s);
        co_return;
    }
    QCoro::Task<RecordActionEnd> ending =
        endRecordAction(this, m_updateWarning, m_controller->api().updateStudent(student->id, changes));
    const RecordActionEnd end = co_await ending;
    if (!end.mayHaveChanged) {
        co_return;
    }
    if (end.done) {
        ++m_recordRequest;
        m_updateChoice->clearStudent();
        m_record.reset();
        renderUpdate();
    }
    // Read after the possible increase above. Two awaits follow, and choosing another class or
    // student during either raises the member, so the comparison at the end fails and the new
    // student's record is not overwritten by the old one's.
    const int request = m_recordRequest;
    QCoro::Task<> reloading = m_controller->load(true);
    co_await reloading;
    if (!self || end.done) {
        co_return;
    }
    // Under the warning the form keeps what was typed, compared with the student as the server now holds them: a
    // second press sends only what is still needed.
    QCoro::Task<RecordResult<Json>> fetching = m_controller->api().student(student->id);
    const RecordResult<Json> fetched = co_await fetching;
    // Only the basis for comparison is replaced; the fields are not refilled. If the fetch fails,
    // the earlier record stays as that basis.
    if (self && request == m_recordRequest && m_record && fetched.isOk()) {
        m_record = fetched.data();
    }
}

// ---- Assign parent ------------------------------------------------------------------------------------------------

QWidget* StudentsTab::buildAssign() {
    m_assignChoice = new ClassStudentChoice;
    m_assignChoice->setObjectName(u"assignChoice"_s);
    m_assignParentsRetry = new InlineRetry(u"Parents could not be loaded."_s);
    connect(m_assignParentsRetry, &InlineRetry::retryRequested, this, [this] { m_controller->load(true); });
    m_assignParent = new RecordPickerField(u"Parent"_s);
    m_assignParent->setObjectName(u"assignParent"_s);
    connect(m_assignParent, &RecordPickerField::tapped, this, [this] { chooseParent(m_assignParent); });
    auto* button =
        new RecordActionButton(u"Assign parent"_s, u"Assigning…"_s, u"link"_s, [this] { return assignParent(); });
    button->setObjectName(u"assignButton"_s);
    m_assignWarning = recordWriteWarning(u"assignWarning"_s);
    return recordColumn({m_assignChoice, m_assignParentsRetry, m_assignParent, m_assignWarning, button});
}

// Links the chosen parent to the chosen student. It does not reload the lists afterwards, unlike
// the other actions here.
QCoro::Task<> StudentsTab::assignParent() {
    const std::optional<RecordOption> student = m_assignChoice->student();
    const std::optional<RecordOption> parent = m_assignParent->selected();
    if (!student || !parent) {
        showRecordToast(this, u"Choose a student and a parent."_s, true);
        // Moves the focus to what is missing. With a student chosen it must be the parent;
        // otherwise the student comes first, even if both are missing, and the choice itself names
        // the widget to focus.
        focusToMend(student ? static_cast<QWidget*>(m_assignParent) : m_assignChoice->toMend());
        co_return;
    }
    QCoro::Task<RecordActionEnd> ending =
        endRecordAction(this, m_assignWarning, m_controller->api().assignParent(parent->id, student->id));
    // Unless the action is done, both selections stay, so the button can be pressed again without
    // choosing anew.
    if (const RecordActionEnd end = co_await ending; !end.done) {
        co_return;
    }
    m_assignChoice->clearStudent();
    m_assignParent->setSelected(std::nullopt);
}

// ---- Promote student ----------------------------------------------------------------------------------------------

QWidget* StudentsTab::buildPromote() {
    m_promoteChoice = new ClassStudentChoice(u"Current class"_s);
    m_promoteChoice->setObjectName(u"promoteChoice"_s);
    // Starts without items; renderPromote() fills it according to the chosen student.
    m_newClass = recordDropDown({}, u"New class"_s, {}, false);
    m_newClass->setObjectName(u"newClass"_s);
    // A new class chosen for the previous student must not carry over, so it is dropped along with
    // the change of current class.
    connect(m_promoteChoice, &ClassStudentChoice::classChosen, this, [this] {
        m_chosenNewClass.reset();
        renderPromote();
    });
    connect(m_promoteChoice, &ClassStudentChoice::studentChosen, this, [this](const RecordOption& option) {
        // Proposes the class that follows the student's present one. The person can still pick
        // another, which overwrites this value in the handler below.
        m_chosenNewClass = nextClassAfter(recordText(recordValue(option.record, "class_name")));
        renderPromote();
    });
    connect(m_newClass, &DropDown::activated, this, [this](int, const QString& text) { m_chosenNewClass = text; });
    auto* button =
        new RecordActionButton(u"Promote"_s, u"Promoting…"_s, u"trending_up"_s, [this] { return promote(); });
    button->setObjectName(u"promoteButton"_s);
    m_promoteWarning = recordWriteWarning(u"promoteWarning"_s);
    return recordColumn({m_promoteChoice, m_newClass, m_promoteWarning, button});
}

// Shows m_chosenNewClass in the drop-down. That member, not the widget's text, is what promote()
// sends, so code that changes it has to call this to keep the two alike. Without a student the
// drop-down is disabled.
void StudentsTab::renderPromote() {
    const std::optional<RecordOption>& student = m_promoteChoice->student();
    const QStringList items =
        promotionClasses(student ? recordText(recordValue(student->record, "class_name")) : QString());
    // This runs on every render(), so the items are replaced only when they differ. The text is
    // set after them, because it has to be found in the new list.
    if (m_newClass->items() != items) {
        m_newClass->setItems(items);
    }
    m_newClass->setCurrentText(m_chosenNewClass.value_or(QString()));
    m_newClass->setEnabled(student.has_value());
}

QCoro::Task<> StudentsTab::promote() {
    QPointer<StudentsTab> self(this);
    // Student and class are copied before the dialog opens. What is sent is therefore the pair the
    // person confirmed, even if the selection changes in the meantime.
    const std::optional<RecordOption> student = m_promoteChoice->student();
    const std::optional<QString> newClass = m_chosenNewClass;
    if (!student || !newClass) {
        showRecordToast(this, u"Choose a student and the new class."_s, true);
        focusToMend(student ? static_cast<QWidget*>(m_newClass) : m_promoteChoice->toMend());
        co_return;
    }
    // The fallback is wording for the dialog only; the request carries just the student's id and
    // the new class.
    const QString from = recordText(recordValue(student->record, "class_name"), u"no class"_s);
    QCoro::Task<bool> asking =
        AlertDialog::confirm(this, u"Promote student?"_s,
                             student->title + u" moves from "_s + from + u" to "_s + *newClass + u"."_s, u"Promote"_s);
    const bool confirmed = co_await asking;
    // The tab may have been destroyed while the dialog was open, so this is tested before any
    // member is used again.
    if (!self || !confirmed) {
        co_return;
    }
    QCoro::Task<RecordActionEnd> ending =
        endRecordAction(this, m_promoteWarning, m_controller->api().promote(student->id, *newClass));
    const RecordActionEnd end = co_await ending;
    if (!end.mayHaveChanged) {
        co_return;
    }
    if (end.done) {
        m_promoteChoice->clearStudent();
        m_chosenNewClass.reset();
        // Both values have just been cleared, so the drop-down is emptied and disabled at once
        // instead of after the reload.
        renderPromote();
    }
    QCoro::Task<> reloading = m_controller->load(true);
    co_await reloading;
}

// ---- Deactivate student -------------------------------------------------------------------------------------------

QWidget* StudentsTab::buildDeactivate() {
    m_deactivateChoice = new ClassStudentChoice;
    m_deactivateChoice->setObjectName(u"deactivateChoice"_s);
    auto* button = new RecordActionButton(
        u"Deactivate"_s, u"Deactivating…"_s, u"person_off"_s, [this] { return deactivate(); }, true);
    button->setObjectName(u"deactivateButton"_s);
    m_deactivateWarning = recordWriteWarning(u"deactivateWarning"_s);
    return recordColumn({m_deactivateChoice, m_deactivateWarning, button});
}

// Asks for confirmation and then deactivates the student copied at the start, so the name in the
// dialog and the id in the request belong to the same person.
QCoro::Task<> StudentsTab::deactivate() {
    QPointer<StudentsTab> self(this);
    const std::optional<RecordOption> student = m_deactivateChoice->student();
    if (!student) {
        showRecordToast(this, u"Choose a student."_s, true);
        focusToMend(m_deactivateChoice->toMend());
        co_return;
    }
    QCoro::Task<bool> asking = AlertDialog::confirm(
        this, u"Deactivate "_s + student->title + u"?"_s,
        u"The student leaves the active roll and will no longer appear in class lists."_s, u"Deactivate"_s, true);
    const bool confirmed = co_await asking;
    if (!self || !confirmed) {
        co_return;
    }
    QCoro::Task<RecordActionEnd> ending =
        endRecordAction(this, m_deactivateWarning, m_controller->api().deactivateStudent(student->id));
    const RecordActionEnd end = co_await ending;
    // An uncertain outcome still goes on to the reload, so the lists show what the server holds,
    // but the student stays selected for another try. Only a finished action clears the choice.
    if (!end.mayHaveChanged) {
        co_return;
    }
    if (end.done) {
        m_deactivateChoice->clearStudent();
    }
    QCoro::Task<> reloading = m_controller->load(true);
    co_await reloading;
}

// ---- State to widgets ---------------------------------------------------------------------------------------------

void StudentsTab::render() {
    const StudentRecordsController& c = *m_controller;
    // The counts come from the full lists and not from shownList(). With 42 active and 3 inactive
    // students the text is "42 active" in the active view and "42 active · 3 inactive" in the
    // other.
    QString subtitle = QString::number(c.active().size()) + u" active"_s;
    if (c.inactiveView()) {
        subtitle += u" · "_s + QString::number(c.inactive().size()) + u" inactive"_s;
    }
    section(0)->setSubtitle(subtitle);
    m_view->setCurrentIndex(c.inactiveView() ? 1 : 0);
    m_inactiveRetry->setVisible(c.inactiveView() && c.inactiveFailed());
    m_classFilter->setCurrentText(c.classFilter().value_or(kAllClasses));
    const QList<Json> shown = c.shownList();
    m_reloadExport->setExportEnabled(!shown.isEmpty());
    // Names the view and class filter the rows belong to. Without a class filter it is just
    // "active:" or "inactive:", so the same class in the two views still gives two keys. It is set
    // only when it differs, so a plain reload replaces the rows under the same key.
    const QString key = (c.inactiveView() ? u"inactive:"_s : u"active:"_s) + c.classFilter().value_or(QString());
    if (m_list->key() != key) {
        m_list->setKey(key);
    }
    m_list->setRows(shown);
    m_createParentsRetry->setVisible(c.parentsFailed());
    m_assignParentsRetry->setVisible(c.parentsFailed());
    // The four choices get the active students whatever view or class filter the list shows, so
    // browsing inactive students does not change whom the actions offer.
    for (ClassStudentChoice* choice : {m_updateChoice, m_assignChoice, m_promoteChoice, m_deactivateChoice}) {
        choice->setStudents(c.active());
    }
    // These two come after the choices have their new students, because renderPromote() reads the
    // student from its choice.
    renderUpdate();
    renderPromote();
}

}  // namespace zorvi
