/*
 * Builds a page of six sections to list, export, create, edit, link and bulk-upload parents. They
 * share one ParentRecordsController, which holds the parents, links, students and link filter, and
 * render() copies that state into the widgets. Creating, saving, linking and unlinking each send a
 * request through the controller's api() and, if the data may have changed, call load(true) to
 * read it again. Dialogs and requests are awaited, and the user can change a selection meanwhile,
 * so the parent or student concerned is copied before the wait.
 */
#include "shells/staff/screens/records/parents_tab.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/circular_progress.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/divider.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/list_tile.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/records/record_options.h"
#include "shells/staff/data/records/records_export.h"
#include "shells/staff/screens/records/bulk_card.h"
#include "shells/staff/screens/records/class_student_choice.h"
#include "shells/staff/screens/records/record_fields.h"
#include "shells/staff/screens/records/record_list.h"
#include "shells/staff/screens/records/record_sections.h"
#include "shells/staff/widgets/inline_retry.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Serves both as the label of the first filter item and as the value that stands for no filter:
// buildLinks() turns it into nullopt, and render() turns nullopt back into it.
const QString kAllLinkClasses = u"All classes"_s;

QWidget* parentRow(const Json& record) {
    // The fallback for a missing name is applied once, so the title and the avatar are made from
    // the same text.
    const QString name = recordText(recordValue(record, "name"), unknownNameText());
    auto* tile = new ListTile(name, recordText(recordValue(record, "phone_number")));
    tile->setDense(true);
    tile->setClickable(false);
    tile->setLeadingWidget(recordAvatar(name));
    return tile;
}

// Puts the plural in brackets instead of choosing a form: 1 and "parent" give "1 parent(s)", 3 and
// "link" give "3 link(s)".
QString countOf(qsizetype count, const QString& noun) {
    return QString::number(count) + u' ' + noun + u"(s)"_s;
}

}  // namespace

ParentsTab::ParentsTab(ProviderContainer& container, std::shared_ptr<const SchoolRecordsApi> api, QWidget* parent)
    : RecordsTabPage(new ParentRecordsController(api), u"Could not load parents."_s, parent), m_container(container) {
    setObjectName(u"SchoolDataParentsTab"_s);
    // The controller was created in the base class's initializer, so its pointer is looked up
    // among this page's children. This must come before render(), which dereferences it.
    m_controller = findChild<ParentRecordsController*>();
    // render() writes the parent count to section(0) and the link count to section(1), so these
    // two calls must stay first and in this order.
    addSection(u"list"_s, u"View parents"_s, QString(), buildParents(), true);
    addSection(u"link"_s, u"Parent–student links"_s, QString(), buildLinks());
    addSection(u"person_add"_s, u"Create parent"_s, u"Add a parent"_s, buildCreate());
    addSection(u"edit"_s, u"Update parent"_s, u"Edit a parent record"_s, buildUpdate());
    addSection(u"add_link"_s, u"Link parent to student"_s, u"Create a new parent–student link"_s, buildLink());
    // This is the last use of api, which the controller already received as a copy of the shared
    // pointer, so it can be moved here. The callback lets an upload refresh the whole page, not
    // just the card.
    addSection(u"upload_file"_s, u"Bulk upload"_s, u"CSV / Excel upload and template"_s,
               new BulkCard(container, std::move(api), u"name*, phone_number*, date_of_birth"_s, BulkPaths::parents(),
                            [this] { return m_controller->load(true); }));
    // Needs the widgets of all the build methods above, since it dereferences the rows, lists,
    // retry lines and the class and student choice without null checks.
    render();
}

// ---- Parents and links --------------------------------------------------------------------------------------------

QWidget* ParentsTab::buildParents() {
    m_parentsRow = new ReloadExportRow(m_container);
    connect(m_parentsRow, &ReloadExportRow::reloadRequested, this, [this] { m_controller->load(true); });
    connect(m_parentsRow, &ReloadExportRow::exportRequested, this, [this] { exportParents(); });
    m_parentList = new RecordList(u"Search name or phone"_s, u"No parents to show."_s, &parentMatches, &parentRow);
    m_parentList->setObjectName(u"parentList"_s);
    return recordColumn({m_parentsRow, m_parentList});
}

QWidget* ParentsTab::buildLinks() {
    m_linksRetry = new InlineRetry(u"Links could not be loaded. The list may be out of date."_s);
    connect(m_linksRetry, &InlineRetry::retryRequested, this, [this] { m_controller->load(true); });
    m_linkFilter = recordDropDown({kAllLinkClasses}, u"Class"_s, kAllLinkClasses);
    m_linkFilter->setObjectName(u"linkClassFilter"_s);
    connect(m_linkFilter, &DropDown::activated, this, [this](int, const QString& text) {
        // Only the controller stores the filter, and render() reads it back from there. "All
        // classes" is passed as nullopt, "5A" as "5A".
        m_controller->setLinkFilter(text == kAllLinkClasses ? std::nullopt : std::optional<QString>(text));
    });
    m_linksRow = new ReloadExportRow(m_container);
    connect(m_linksRow, &ReloadExportRow::reloadRequested, this, [this] { m_controller->load(true); });
    connect(m_linksRow, &ReloadExportRow::exportRequested, this, [this] { exportLinks(); });
    // The row builder captures this, unlike the free function parentRow(), because linkRow() looks
    // at m_unlinking and connects its button to the page.
    m_linkList = new RecordList(u"Search parent, student or class"_s, u"No parent-student links yet."_s, &linkMatches,
                                [this](const Json& link) { return linkRow(link); });
    m_linkList->setObjectName(u"linkList"_s);
    // One warning serves the unlinking of any row, so it stands above the list and doesn't depend
    // on a row that may be gone after a reload.
    m_unlinkWarning = recordWriteWarning(u"unlinkWarning"_s);
    return recordColumn({m_linksRetry, m_linkFilter, m_linksRow, m_unlinkWarning, m_linkList});
}

QWidget* ParentsTab::linkRow(const Json& link) {
    const QString parentName = linkParentName(link);
    const QString studentName = linkStudentName(link);
    auto* tile = new ListTile(parentName + u"  →  "_s + studentName, linkRowSubtitle(link));
    tile->setDense(true);
    tile->setClickable(false);
    tile->setLeadingIcon(u"link"_s);
    const std::optional<qint64> id = recordInt(recordValue(link, "link_id"));
    // While its request runs, a link shows a spinner instead of the button, so the row offers no
    // second tap. unlink() adds the id before the request and removes it afterwards.
    if (id && m_unlinking.contains(*id)) {
        auto* spinner = new CircularProgress(18, 2);
        spinner->setObjectName(u"unlinking"_s);
        tile->setTrailingWidget(spinner);
        return tile;
    }
    auto* button = new IconButton(u"link_off"_s, u"Unlink"_s);
    button->setObjectName(u"unlink"_s);
    button->setIconColor(Theme::colors().error);
    // A link without a readable link_id still gets its button, but disabled and unconnected, since
    // there is no id to send.
    button->setEnabled(id.has_value());
    if (id) {
        // The id and both names are captured by value, because the click comes long after this
        // call and can't rely on the link reference.
        connect(button, &QAbstractButton::clicked, this,
                [this, linkId = *id, parentName, studentName] { unlink(linkId, parentName, studentName); });
    }
    tile->setTrailingWidget(button);
    return tile;
}

QCoro::Task<> ParentsTab::exportParents() {
    const QStringList header = parentExportHeader();
    QList<QList<Json>> rows;
    // Rows come from the controller and not from the list widget, so text typed in the list's
    // search box isn't consulted. The same header picks the cells and heads the file, which keeps
    // the columns aligned.
    for (const Json& record : m_controller->parents()) {
        rows.append(recordCells(record, header));
    }
    QCoro::Task<> sharing = shareRecordsCsv(this, &m_container, u"parents.csv"_s, header, std::move(rows));
    co_await sharing;
}

QCoro::Task<> ParentsTab::exportLinks() {
    const QStringList header = linkExportHeader();
    QList<QList<Json>> rows;
    // Takes the links that render() also gives to the list, so the class filter applies to the
    // file: with "5A" chosen, the export is made from that filter's links.
    for (const Json& link : m_controller->shownLinks()) {
        rows.append(recordCells(link, header));
    }
    QCoro::Task<> sharing = shareRecordsCsv(this, &m_container, u"parent_student_links.csv"_s, header, std::move(rows));
    co_await sharing;
}

QCoro::Task<> ParentsTab::unlink(qint64 linkId, QString parentName, QString studentName) {
    // Taps for a link whose request is already running end here, before a dialog opens. The names
    // are taken by value, so they last as long as the coroutine needs them.
    if (m_unlinking.contains(linkId)) {
        co_return;
    }
    QPointer<ParentsTab> self(this);
    QCoro::Task<bool> asking =
        AlertDialog::confirm(this, u"Remove link?"_s,
                             parentName + u" will no longer be linked to "_s + studentName + u"."_s, u"Remove"_s, true);
    const bool confirmed = co_await asking;
    // The id joins m_unlinking only after the confirmation, so the set is checked again. If two
    // dialogs for link 7 were both confirmed, the first inserts 7 and the second stops here,
    // leaving one request.
    if (!self || !confirmed || m_unlinking.contains(linkId)) {
        co_return;
    }
    // The insertion must precede render(), which hands the rows to the list again so that
    // linkRow() can find the id and show the spinner.
    m_unlinking.insert(linkId);
    render();
    QCoro::Task<RecordActionEnd> ending = endRecordAction(this, m_unlinkWarning, m_controller->api().unlink(linkId));
    const RecordActionEnd end = co_await ending;
    if (!self) {
        co_return;
    }
    // The id is removed whatever the outcome, before the early return below. Otherwise a failed
    // unlink would leave the row with a spinner and block further tries.
    m_unlinking.remove(linkId);
    render();
    if (!end.mayHaveChanged) {
        co_return;
    }
    QCoro::Task<> reloading = m_controller->load(true);
    co_await reloading;
}

// ---- Create and update --------------------------------------------------------------------------------------------

QWidget* ParentsTab::buildCreate() {
    m_createForm = new RecordForm(this);
    m_createName = recordTextField(u"Parent name *"_s, m_createForm,
                                   [](const QString& v) { return validateRequired(v, u"Name"_s); });
    m_createName->setObjectName(u"createParentName"_s);
    m_createPhone = recordTextField(u"Phone number *"_s, m_createForm, &validatePhone, true, {}, RecordKeyboard::Phone);
    m_createPhone->setObjectName(u"createParentPhone"_s);
    m_createBirth = new RecordDateField(u"Date of birth"_s, m_container.read(clockProvider), m_createForm);
    m_createBirth->setObjectName(u"createParentBirth"_s);
    // The button receives the task that create() returns, not a plain click handler, so it has the
    // whole action to wait for, up to the end of the reload.
    auto* button = new RecordActionButton(u"Create parent"_s, u"Creating…"_s, u"add"_s, [this] { return create(); });
    button->setObjectName(u"createParent"_s);
    m_createWarning = recordWriteWarning(u"createWarning"_s);
    return recordColumn({m_createName, m_createPhone, m_createBirth, m_createWarning, button});
}

QCoro::Task<> ParentsTab::create() {
    if (!m_createForm->validate()) {
        co_return;
    }
    QCoro::Task<RecordActionEnd> ending =
        endRecordAction(this, m_createWarning,
                        m_controller->api().createParent(
                            parentCreateBody(m_createName->text(), m_createPhone->text(), m_createBirth->text())));
    const RecordActionEnd end = co_await ending;
    // A request that changed nothing ends here with the input kept. One that may have changed
    // something always leads to a reload, but the fields are emptied only when it is known to be
    // done, so an uncertain entry can still be compared with the list.
    if (!end.mayHaveChanged) {
        co_return;
    }
    if (end.done) {
        m_createName->setText(QString());
        m_createPhone->setText(QString());
        m_createBirth->setText(QString());
        m_createForm->reset();
    }
    QCoro::Task<> reloading = m_controller->load(true);
    co_await reloading;
}

QWidget* ParentsTab::buildUpdate() {
    m_updatePicker = new RecordPickerField(u"Parent"_s);
    m_updatePicker->setObjectName(u"updateParentPicker"_s);
    connect(m_updatePicker, &RecordPickerField::tapped, this, [this] { pickForUpdate(); });
    m_updateForm = new RecordForm(this);
    m_updateName =
        recordTextField(u"Name"_s, m_updateForm, [](const QString& v) { return validateRequired(v, u"Name"_s); });
    m_updateName->setObjectName(u"updateParentName"_s);
    m_updatePhone = recordTextField(u"Phone number"_s, m_updateForm, &validatePhone, true, {}, RecordKeyboard::Phone);
    m_updatePhone->setObjectName(u"updateParentPhone"_s);
    m_updateBirth = new RecordDateField(u"Date of birth"_s, m_container.read(clockProvider), m_updateForm);
    m_updateBirth->setObjectName(u"updateParentBirth"_s);
    auto* save = new RecordActionButton(u"Save changes"_s, u"Saving…"_s, u"save"_s, [this] { return saveUpdate(); });
    save->setObjectName(u"saveParent"_s);
    auto* reset = new RecordActionButton(
        u"Reset password"_s, u"Resetting…"_s, u"lock_reset"_s, [this] { return resetPassword(); }, true);
    reset->setObjectName(u"resetParentPassword"_s);
    m_updateWarning = recordWriteWarning(u"updateWarning"_s);
    // Saving and resetting the password have separate warnings, so the outcome of one isn't shown
    // in the place of the other.
    m_resetWarning = recordWriteWarning(u"resetWarning"_s);
    m_updateBox = recordColumn(
        {m_updateName, m_updatePhone, m_updateBirth, m_updateWarning, save, new Divider,
         recordSubHeading(u"Password"_s),
         recordHint(u"Push the school's default parent password back onto this account. The parent must change it "
                    u"at their next login. You will not see the value."_s),
         m_resetWarning, reset});
    m_updateBox->setObjectName(u"updateParentForm"_s);
    // Stays hidden until pickForUpdate() has filled it, because both saving and resetting need a
    // selected parent.
    m_updateBox->setVisible(false);
    return recordColumn({m_updatePicker, m_updateBox});
}

QCoro::Task<> ParentsTab::pickForUpdate() {
    QPointer<ParentsTab> self(this);
    const std::optional<RecordOption> current = m_updatePicker->selected();
    QCoro::Task<std::optional<RecordOption>> picking =
        showRecordPicker(this, parentOptions(m_controller->parents()),
                         current ? std::optional<qint64>(current->id) : std::nullopt, u"Choose parent"_s);
    const std::optional<RecordOption> picked = co_await picking;
    // Without a pick, the earlier parent, its record and any edits in the fields remain as they
    // were.
    if (!self || !picked) {
        co_return;
    }
    m_updatePicker->setSelected(picked);
    // Keeps the record as it was loaded. saveUpdate() compares the fields with it to find the
    // changes, so it must be replaced together with the picker's selection and the field texts.
    m_updateRecord = picked->record;
    m_updateName->setText(recordText(recordValue(picked->record, "name")));
    m_updatePhone->setText(recordText(recordValue(picked->record, "phone_number")));
    m_updateBirth->setText(recordDate(recordValue(picked->record, "date_of_birth")));
    m_updateForm->reset();
    m_updateBox->setVisible(true);
}

QCoro::Task<> ParentsTab::saveUpdate() {
    QPointer<ParentsTab> self(this);
    // A copy, so the id sent and the id compared after the reload are the same even if another
    // parent is picked during the waits.
    const std::optional<RecordOption> parent = m_updatePicker->selected();
    if (!parent || !m_updateRecord || !m_updateForm->validate()) {
        co_return;
    }
    // Holds just the differences from the loaded record; an empty result means there is nothing to
    // send, so no request is made.
    const Json changes =
        parentChanges(*m_updateRecord, m_updateName->text(), m_updatePhone->text(), m_updateBirth->text());
    if (changes.empty()) {
        // Pressed again after a warning, the answer is that nothing is left to send.
        m_updateWarning->clear();
        showRecordToast(this, u"No changes to save."_s);
        co_return;
    }
    QCoro::Task<RecordActionEnd> ending =
        endRecordAction(this, m_updateWarning, m_controller->api().updateParent(parent->id, changes));
    const RecordActionEnd end = co_await ending;
    if (!end.mayHaveChanged) {
        co_return;
    }
    if (end.done) {
        // Selection, loaded record and visible form are given up together, so a further save needs
        // a new pick. If the outcome is uncertain, all three stay for another try.
        m_updatePicker->setSelected(std::nullopt);
        m_updateRecord.reset();
        m_updateBox->setVisible(false);
    }
    QCoro::Task<> reloading = m_controller->load(true);
    co_await reloading;
    // After an uncertain save the form is still open, so its record must follow the list just
    // read. Say "Ann" was changed to "Anna": if the new list already has "Anna", a second press
    // finds no changes. This is skipped if the page is gone or another parent, say 9 instead of 4,
    // was picked meanwhile.
    if (self && !end.done && m_updatePicker->selected() && m_updatePicker->selected()->id == parent->id) {
        followReread(m_updateRecord, m_updatePicker->selected(), m_controller->parents());
    }
}

QCoro::Task<> ParentsTab::resetPassword() {
    const std::optional<RecordOption> parent = m_updatePicker->selected();
    if (!parent) {
        co_return;
    }
    QCoro::Task<> resetting =
        resetRecordPassword(this, m_resetWarning, parent->title, u"parent"_s,
                            [this, id = parent->id] { return m_controller->api().resetParentPassword(id); });
    co_await resetting;
}

// ---- Link ---------------------------------------------------------------------------------------------------------

QWidget* ParentsTab::buildLink() {
    m_linkParent = new RecordPickerField(u"Parent"_s);
    m_linkParent->setObjectName(u"linkParent"_s);
    connect(m_linkParent, &RecordPickerField::tapped, this, [this] { chooseParent(m_linkParent); });
    m_studentsRetry = new InlineRetry(u"Students could not be loaded."_s);
    connect(m_studentsRetry, &InlineRetry::retryRequested, this, [this] { m_controller->load(true); });
    m_linkChoice = new ClassStudentChoice;
    m_linkChoice->setObjectName(u"linkChoice"_s);
    auto* button =
        new RecordActionButton(u"Link parent to student"_s, u"Linking…"_s, u"link"_s, [this] { return link(); });
    button->setObjectName(u"linkButton"_s);
    m_linkWarning = recordWriteWarning(u"linkWarning"_s);
    return recordColumn({m_linkParent, m_studentsRetry, m_linkChoice, m_linkWarning, button});
}

QCoro::Task<> ParentsTab::chooseParent(RecordPickerField* field) {
    QPointer<RecordPickerField> target(field);
    // This refers into the field, so it is read only before the wait. Afterwards the field is
    // reached through target alone, which is null if the field was deleted.
    const std::optional<RecordOption>& current = field->selected();
    QCoro::Task<std::optional<RecordOption>> picking =
        showRecordPicker(this, parentOptions(m_controller->parents()),
                         current ? std::optional<qint64>(current->id) : std::nullopt, u"Choose parent"_s);
    const std::optional<RecordOption> picked = co_await picking;
    if (target && picked) {
        target->setSelected(picked);
    }
}

QCoro::Task<> ParentsTab::link() {
    const std::optional<RecordOption> parent = m_linkParent->selected();
    const std::optional<RecordOption> student = m_linkChoice->student();
    if (!parent || !student) {
        showRecordToast(this, u"Choose a parent and a student."_s, true);
        // The focus goes to the first thing lacking: the parent picker if no parent is chosen,
        // otherwise the place named by toMend(), which is the class box without a valid class and
        // the student picker with one.
        focusToMend(parent ? m_linkChoice->toMend() : static_cast<QWidget*>(m_linkParent));
        co_return;
    }
    QCoro::Task<RecordActionEnd> ending =
        endRecordAction(this, m_linkWarning, m_controller->api().link(parent->id, student->id));
    const RecordActionEnd end = co_await ending;
    if (!end.mayHaveChanged) {
        co_return;
    }
    if (end.done) {
        // Clears the parent and the student but leaves the class, so another student of that class
        // can be linked without choosing it again. If the outcome is uncertain, both choices stay.
        m_linkParent->setSelected(std::nullopt);
        m_linkChoice->clearStudent();
    }
    QCoro::Task<> reloading = m_controller->load(true);
    co_await reloading;
}

// ---- State to widgets ---------------------------------------------------------------------------------------------

void ParentsTab::render() {
    const ParentRecordsController& c = *m_controller;
    section(0)->setSubtitle(countOf(c.parents().size(), u"parent"_s));
    section(1)->setSubtitle(countOf(c.links().size(), u"link"_s));
    m_parentsRow->setExportEnabled(!c.parents().isEmpty());
    m_parentList->setRows(c.parents());

    m_linksRetry->setVisible(c.linksFailed());
    const QStringList filterItems = QStringList{kAllLinkClasses} + c.linkClassChoices();
    // The items are replaced only when they differ, and before the current text is set, so that
    // the text is chosen against the new list.
    if (m_linkFilter->items() != filterItems) {
        m_linkFilter->setItems(filterItems);
    }
    const std::optional<QString> filter = c.linkFilter();
    m_linkFilter->setCurrentText(filter.value_or(kAllLinkClasses));
    const QList<Json> shown = c.shownLinks();
    m_linksRow->setExportEnabled(!shown.isEmpty());
    // The key names the filter: "links:" for all classes, "links:5A" for 5A. It changes with the
    // filter and not on a plain reload, and is set before the rows that belong to it.
    const QString key = u"links:"_s + filter.value_or(QString());
    if (m_linkList->key() != key) {
        m_linkList->setKey(key);
    }
    m_linkList->setRows(shown);

    m_studentsRetry->setVisible(c.studentsFailed());
    // Passes on the students of every render, including those during an unlink. The choices made
    // in the link form survive this, so a reload doesn't empty a half-filled form.
    m_linkChoice->setStudents(c.students());
}

}  // namespace zorvi
