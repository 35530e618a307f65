/*
 * Lists staff and creates, edits, deactivates and bulk-loads them; the controller holds the
 * records and this class turns them into widgets. A write checks its input, awaits
 * endRecordAction() and, if anything may have changed, reloads silently, while render() redraws
 * the list on each controller change. The create and update forms both come from buildFields(),
 * whose keys tie the widgets to the record's fields. m_updateRecord starts as the record picked
 * and is the base that edits are compared with.
 */
#include "shells/staff/screens/records/staff_tab.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/divider.h"
#include "core/ui/drop_down.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/list_tile.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/segmented_button.h"
#include "core/ui/status_pill.h"
#include "core/ui/text_field.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/records/record_options.h"
#include "shells/staff/data/records/records_export.h"
#include "shells/staff/screens/records/bulk_card.h"
#include "shells/staff/screens/records/record_fields.h"
#include "shells/staff/screens/records/record_list.h"
#include "shells/staff/screens/records/record_sections.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QWidget* staffRow(const Json& record) {
    const QString name = recordText(recordValue(record, "full_name"), unknownNameText());
    auto* tile = new ListTile(name, staffRowSubtitle(record));
    tile->setDense(true);
    tile->setClickable(false);
    tile->setLeadingWidget(recordAvatar(name));
    const bool active = recordIsActive(recordValue(record, "active_status"));
    tile->setTrailingWidget(recordStatusChip(active ? u"Active"_s : u"Inactive"_s, active));
    return tile;
}

QString staffRoleHelp(bool allowed) {
    return allowed ? u"Controls access across the app. Spell it exactly."_s
                   : u"Only a super admin or proprietor can set the role title."_s;
}

}  // namespace

// Texts and dates end up in one map under their keys, so a key may stand in only one of the two; a
// second use would overwrite the first. active comes from the caller because only the update form
// has a checkbox: create() passes true.
StaffFields StaffFormFields::values(bool active) const {
    StaffFields fields;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        fields.texts.insert(it.key(), it.value()->text());
    }
    for (auto it = dates.begin(); it != dates.end(); ++it) {
        fields.texts.insert(it.key(), it.value()->text());
    }
    fields.gender = gender->currentText();
    fields.active = active;
    return fields;
}

// Every text and date field is written, so nothing typed there for the person picked before is
// left over. form->reset() comes last, once the new values are in place.
void StaffFormFields::fill(const Json& record) {
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        it.value()->setText(staffFieldValue(record, it.key()));
    }
    for (auto it = dates.begin(); it != dates.end(); ++it) {
        it.value()->setText(staffFieldValue(record, it.key()));
    }
    gender->setCurrentText(recordText(recordValue(record, "gender")));
    form->reset();
}

void StaffFormFields::clear() {
    for (TextField* field : texts) {
        field->setText(QString());
    }
    for (RecordDateField* field : dates) {
        field->setText(QString());
    }
    gender->setCurrentIndex(-1);
    form->reset();
}

StaffTab::StaffTab(ProviderContainer& container, std::shared_ptr<const SchoolRecordsApi> api, bool canSetRoleTitle,
                   QWidget* parent)
    : RecordsTabPage(new StaffRecordsController(api), u"Could not load staff."_s, parent),
      m_container(container),
      m_canSetRoleTitle(canSetRoleTitle) {
    setObjectName(u"SchoolDataStaffTab"_s);
    // The controller is made in the base initializer, before the members of this class exist, so
    // it cannot be stored there. The base makes it a child of the page, and findChild() gets it
    // back with its own type.
    m_controller = findChild<StaffRecordsController*>();
    // View staff must stay the first section, since render() writes the count on section(0).
    addSection(u"list"_s, u"View staff"_s, QString(), buildList(), true);
    addSection(u"person_add"_s, u"Create staff"_s, u"Add a staff record"_s, buildCreate());
    addSection(u"edit"_s, u"Update staff"_s, u"Edit a staff record"_s, buildUpdate());
    addSection(u"person_off"_s, u"Deactivate staff"_s, u"Remove access for a staff member"_s, buildDeactivate());
    addSection(u"upload_file"_s, u"Bulk upload"_s, u"CSV / Excel upload and template"_s,
               new BulkCard(container, std::move(api),
                            u"full_name*, phone_number*, staff_id, email, gender, department, leadership_cadre, "
                            u"role_title, employment_status, qualification, date_joined, salary_grade, date_of_birth"_s,
                            BulkPaths::staff(), [this] { return m_controller->load(true); }));
    // Both forms must be built by now, as this goes through the role field of each. render()
    // follows because the base constructor could not call it.
    renderRoleTitle();
    render();
}

// The flag has two uses: it sets the state of the fields here, and create() and saveUpdate() pass
// it on when they build what is sent.
void StaffTab::setCanSetRoleTitle(bool allowed) {
    m_canSetRoleTitle = allowed;
    renderRoleTitle();
}

void StaffTab::renderRoleTitle() {
    for (const StaffFormFields* fields : {&m_create, &m_update}) {
        // value() gives null for an unknown key, so buildFields() has to keep its role_title
        // field.
        TextField* role = fields->texts.value(u"role_title"_s);
        role->setEnabled(m_canSetRoleTitle);
        role->setHelperText(staffRoleHelp(m_canSetRoleTitle));
    }
}

// Each key has three uses: with the prefix it is the object name (create_email, update_email), and
// alone it is the entry values() hands on and the name fill() looks up in the record. Renaming one
// changes all three.
StaffFormFields StaffTab::buildFields(const QString& prefix) {
    StaffFormFields f;
    f.form = new RecordForm(this);
    const auto text = [&f, &prefix](const QString& key, const QString& label, RecordValidator check = {},
                                    RecordKeyboard keyboard = RecordKeyboard::Text) {
        TextField* field = recordTextField(label, f.form, std::move(check), true, {}, keyboard);
        field->setObjectName(prefix + key);
        f.texts.insert(key, field);
        return static_cast<QWidget*>(field);
    };
    const auto date = [this, &f, &prefix](const QString& key, const QString& label) {
        auto* field = new RecordDateField(label, m_container.read(clockProvider), f.form);
        field->setObjectName(prefix + key);
        f.dates.insert(key, field);
        return static_cast<QWidget*>(field);
    };
    f.gender = recordDropDown({u"Male"_s, u"Female"_s}, u"Gender"_s);
    f.gender->setObjectName(prefix + u"gender"_s);
    f.box = recordColumn({
        text(u"full_name"_s, u"Full name *"_s, [](const QString& v) { return validateRequired(v, u"Full name"_s); }),
        text(u"phone_number"_s, u"Phone number *"_s, &validatePhone, RecordKeyboard::Phone),
        text(u"staff_id"_s, u"Staff ID"_s),
        text(u"email"_s, u"Email"_s, &validateEmail, RecordKeyboard::Email),
        f.gender,
        text(u"department"_s, u"Department"_s),
        text(u"role_title"_s, u"Role title"_s),
        text(u"leadership_cadre"_s, u"Leadership cadre"_s),
        text(u"employment_status"_s, u"Employment status"_s),
        text(u"qualification"_s, u"Qualification"_s),
        date(u"date_joined"_s, u"Date joined"_s),
        date(u"date_of_birth"_s, u"Date of birth"_s),
        text(u"salary_grade"_s, u"Salary grade"_s),
    });
    return f;
}

// ---- View staff ---------------------------------------------------------------------------------------------------

QWidget* StaffTab::buildList() {
    m_view = new SegmentedButton;
    m_view->setObjectName(u"staffView"_s);
    m_view->addSegment(u"Active"_s);
    m_view->addSegment(u"Inactive"_s);
    m_view->addSegment(u"All"_s);
    // Connected after the segments are in, so adding them sends nothing to the controller. The
    // index is cast straight to StaffView, and render() casts back, so the segment order must
    // follow that enum.
    connect(m_view, &SegmentedButton::currentChanged, this,
            [this](int index) { m_controller->setView(StaffView(index)); });
    m_reloadExport = new ReloadExportRow(m_container);
    connect(m_reloadExport, &ReloadExportRow::reloadRequested, this, [this] { m_controller->load(true); });
    connect(m_reloadExport, &ReloadExportRow::exportRequested, this, [this] { exportShown(); });
    m_list = new RecordList(u"Search name, staff ID, department or role"_s, u"No staff records to show."_s,
                            &staffMatches, &staffRow);
    m_list->setObjectName(u"staffList"_s);
    return recordColumn({m_view, m_reloadExport, m_list});
}

QCoro::Task<> StaffTab::exportShown() {
    const QStringList header = staffExportHeader();
    QList<QList<Json>> rows;
    // shownList() is what RecordList is given, before the search box and the 40-row limit are
    // applied: with 95 records in it and a search that matches 3, the file gets 95 rows. The
    // header also picks the values from each record, which keeps the columns lined up.
    for (const Json& record : m_controller->shownList()) {
        rows.append(recordCells(record, header));
    }
    QCoro::Task<> sharing = shareRecordsCsv(this, &m_container, u"staff.csv"_s, header, std::move(rows));
    co_await sharing;
}

// ---- Create staff -------------------------------------------------------------------------------------------------

QWidget* StaffTab::buildCreate() {
    m_create = buildFields(u"create_"_s);
    auto* button = new RecordActionButton(u"Create staff"_s, u"Creating…"_s, u"add"_s, [this] { return create(); });
    button->setObjectName(u"createStaff"_s);
    m_createWarning = recordWriteWarning(u"createWarning"_s);
    return recordColumn({m_create.box, m_createWarning, button});
}

QCoro::Task<> StaffTab::create() {
    if (!m_create.form->validate()) {
        co_return;
    }
    QCoro::Task<RecordActionEnd> ending =
        endRecordAction(this, m_createWarning,
                        m_controller->api().createStaff(staffCreateBody(m_create.values(true), m_canSetRoleTitle)));
    const RecordActionEnd end = co_await ending;
    // There are three outcomes. If nothing can have changed, the form stays and no reload runs; if
    // the action is done, the form is emptied and the list reloaded; if something may have changed
    // without being done, the list is reloaded but the typed values stay for another try.
    if (!end.mayHaveChanged) {
        co_return;
    }
    if (end.done) {
        m_create.clear();
    }
    QCoro::Task<> reloading = m_controller->load(true);
    co_await reloading;
}

// ---- Update staff -------------------------------------------------------------------------------------------------

QWidget* StaffTab::buildUpdate() {
    m_updatePicker = new RecordPickerField(u"Staff member"_s);
    m_updatePicker->setObjectName(u"updatePicker"_s);
    connect(m_updatePicker, &RecordPickerField::tapped, this, [this] { pickForUpdate(); });
    m_update = buildFields(u"update_"_s);
    m_active = new QCheckBox(u"Active"_s);
    m_active->setObjectName(u"activeSwitch"_s);
    auto* save = new RecordActionButton(u"Save changes"_s, u"Saving…"_s, u"save"_s, [this] { return saveUpdate(); });
    save->setObjectName(u"saveStaff"_s);
    auto* reset = new RecordActionButton(
        u"Reset password"_s, u"Resetting…"_s, u"lock_reset"_s, [this] { return resetPassword(); }, true);
    reset->setObjectName(u"resetStaffPassword"_s);
    m_updateWarning = recordWriteWarning(u"updateWarning"_s);
    m_resetWarning = recordWriteWarning(u"resetWarning"_s);
    // What depends on a picked person sits in this one box, so renderUpdate() can show or hide it
    // in one step.
    m_updateBox = recordColumn(
        {m_update.box, m_active, recordHint(u"Inactive staff lose access to the app."_s),
         recordHint(u"Blank fields are left unchanged. A value cannot be cleared from here."_s), m_updateWarning, save,
         new Divider, recordSubHeading(u"Password"_s),
         recordHint(u"Push the school's default staff password back onto this account. The staff member must "
                    u"change it at their next login. You will not see the value."_s),
         m_resetWarning, reset});
    m_updateBox->setObjectName(u"updateStaffForm"_s);
    return recordColumn({m_updatePicker, m_updateBox});
}

QCoro::Task<> StaffTab::pickForUpdate() {
    QPointer<StaffTab> self(this);
    const std::optional<RecordOption> current = m_updatePicker->selected();
    QCoro::Task<std::optional<RecordOption>> picking =
        showRecordPicker(this, staffOptions(m_controller->rows()),
                         current ? std::optional<qint64>(current->id) : std::nullopt, u"Choose staff member"_s);
    const std::optional<RecordOption> picked = co_await picking;
    // A cancelled picker leaves the earlier choice and its unsaved edits alone; self is tested
    // because the tab may be gone after the wait.
    if (!self || !picked) {
        co_return;
    }
    m_updatePicker->setSelected(picked);
    // The snapshot and the fields are set from the same record, so staffChanges() later compares
    // the edits with what the form started from.
    m_updateRecord = picked->record;
    m_update.fill(picked->record);
    m_active->setChecked(recordIsActive(recordValue(picked->record, "active_status")));
    renderUpdate();
}

void StaffTab::renderUpdate() {
    m_updateBox->setVisible(m_updateRecord.has_value());
}

QCoro::Task<> StaffTab::saveUpdate() {
    QPointer<StaffTab> self(this);
    // A copy, because the picker can change while the steps below wait; the dialog, the request
    // and the last check all mean this person.
    const std::optional<RecordOption> member = m_updatePicker->selected();
    if (!member || !m_updateRecord || !m_update.form->validate()) {
        co_return;
    }
    const Json changes = staffChanges(*m_updateRecord, m_update.values(m_active->isChecked()), m_canSetRoleTitle);
    if (changes.empty()) {
        // Pressed again after a warning, the answer is that nothing is left to send.
        m_updateWarning->clear();
        showRecordToast(this, u"No changes to save."_s);
        co_return;
    }
    // contains() must come first: changes is const, and reading a missing key of a const JSON
    // object is undefined. Only a change to inactive asks for confirmation; other edits are sent
    // straight away.
    if (changes.contains("active_status") && changes["active_status"] == 0) {
        QCoro::Task<bool> asking =
            AlertDialog::confirm(this, u"Deactivate "_s + member->title + u"?"_s,
                                 u"They lose access to the app immediately."_s, u"Deactivate"_s, true);
        const bool confirmed = co_await asking;
        if (!self || !confirmed) {
            co_return;
        }
    }
    QCoro::Task<RecordActionEnd> ending =
        endRecordAction(this, m_updateWarning, m_controller->api().updateStaff(member->id, changes));
    const RecordActionEnd end = co_await ending;
    if (!end.mayHaveChanged) {
        co_return;
    }
    if (end.done) {
        m_updatePicker->setSelected(std::nullopt);
        m_updateRecord.reset();
        renderUpdate();
    }
    QCoro::Task<> reloading = m_controller->load(true);
    co_await reloading;
    // Reached with the form still open when the save may have gone through without being done. The
    // snapshot is followed into the reloaded rows only if the same person is still picked; another
    // may have been chosen during the waits, and that snapshot must be left alone.
    if (self && !end.done && m_updatePicker->selected() && m_updatePicker->selected()->id == member->id) {
        followReread(m_updateRecord, m_updatePicker->selected(), m_controller->rows());
    }
}

QCoro::Task<> StaffTab::resetPassword() {
    const std::optional<RecordOption> member = m_updatePicker->selected();
    if (!member) {
        co_return;
    }
    // The request is passed as a function, so nothing is sent until resetRecordPassword() calls
    // it. The id is captured by value and stays the same if the picker moves on meanwhile. Unsaved
    // edits in the form play no part.
    QCoro::Task<> resetting =
        resetRecordPassword(this, m_resetWarning, member->title, u"staff"_s,
                            [this, id = member->id] { return m_controller->api().resetStaffPassword(id); });
    co_await resetting;
}

// ---- Deactivate staff ---------------------------------------------------------------------------------------------

QWidget* StaffTab::buildDeactivate() {
    m_deactivatePicker = new RecordPickerField(u"Staff member"_s);
    m_deactivatePicker->setObjectName(u"deactivatePicker"_s);
    connect(m_deactivatePicker, &RecordPickerField::tapped, this, [this] { pickForDeactivation(); });
    auto* button = new RecordActionButton(
        u"Deactivate"_s, u"Deactivating…"_s, u"person_off"_s, [this] { return deactivate(); }, true);
    button->setObjectName(u"deactivateStaff"_s);
    m_deactivateWarning = recordWriteWarning(u"deactivateWarning"_s);
    return recordColumn({m_deactivatePicker,
                         recordHint(u"You can reactivate a staff member later from \"Update staff\"."_s),
                         m_deactivateWarning, button});
}

QCoro::Task<> StaffTab::pickForDeactivation() {
    QPointer<StaffTab> self(this);
    const std::optional<RecordOption> current = m_deactivatePicker->selected();
    QCoro::Task<std::optional<RecordOption>> picking =
        showRecordPicker(this, staffOptions(m_controller->rows(), true),
                         current ? std::optional<qint64>(current->id) : std::nullopt, u"Choose staff member"_s);
    const std::optional<RecordOption> picked = co_await picking;
    if (self && picked) {
        m_deactivatePicker->setSelected(picked);
    }
}

QCoro::Task<> StaffTab::deactivate() {
    QPointer<StaffTab> self(this);
    const std::optional<RecordOption> member = m_deactivatePicker->selected();
    if (!member) {
        // This button shows even with nobody picked, so such a press gets an answer; saveUpdate()
        // can return quietly because its button is hidden until someone is picked.
        showRecordToast(this, u"Choose a staff member."_s, true);
        focusToMend(m_deactivatePicker);
        co_return;
    }
    QCoro::Task<bool> asking =
        AlertDialog::confirm(this, u"Deactivate "_s + member->title + u"?"_s,
                             u"They lose access to the app immediately."_s, u"Deactivate"_s, true);
    const bool confirmed = co_await asking;
    if (!self || !confirmed) {
        co_return;
    }
    QCoro::Task<RecordActionEnd> ending =
        endRecordAction(this, m_deactivateWarning, m_controller->api().deactivateStaff(member->id));
    const RecordActionEnd end = co_await ending;
    // The same three outcomes as in create(), with the picked person in place of the form: the
    // choice is cleared only when the action is done.
    if (!end.mayHaveChanged) {
        co_return;
    }
    if (end.done) {
        m_deactivatePicker->setSelected(std::nullopt);
    }
    QCoro::Task<> reloading = m_controller->load(true);
    co_await reloading;
}

// ---- State to widgets ---------------------------------------------------------------------------------------------

void StaffTab::render() {
    // Runs on each controller change, so it leaves the form fields alone; a reload must not wipe
    // what is being typed.
    section(0)->setSubtitle(staffCountText(m_controller->rows()));
    m_view->setCurrentIndex(int(m_controller->view()));
    const QList<Json> shown = m_controller->shownList();
    m_reloadExport->setExportEnabled(!shown.isEmpty());
    // The key is only the view. A reload keeps it, and with it a typed search and a list opened to
    // 80 rows; another view changes it, which empties the search and goes back to 40.
    const QString key = QString::number(int(m_controller->view()));
    if (m_list->key() != key) {
        m_list->setKey(key);
    }
    m_list->setRows(shown);
    renderUpdate();
}

}  // namespace zorvi
