/*
 * Lets staff give each class a teacher, and edit or remove the assignments already made. The base
 * class loads the assignment rows and the active staff; from these two lists the section works out
 * which classes and teachers are still free and fills its pickers with them. A pick is stored and
 * followed by render(false), which leaves the row cards alone, while a changed list rebuilds them.
 * Each change is handed to the base class as a function that makes one api call, and the base
 * class reports the outcome and reloads the list.
 */
#include "shells/staff/screens/academic/class_teachers_section.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/theme.h"
#include "shells/staff/widgets/inline_retry.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Leaves out empty parts so that no separator stands alone: an empty phone number with the
// department "Science" gives just "Science".
QString joinedParts(const QStringList& parts) {
    QStringList present;
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            present.append(part);
        }
    }
    return present.join(u"  •  "_s);
}

}  // namespace

ClassTeachersSection::ClassTeachersSection(std::shared_ptr<const AcademicApi> api, std::shared_ptr<Clock> clock,
                                           QWidget* parent)
    : AcademicSection(std::move(api), std::move(clock), parent) {
    setObjectName(u"ClassTeachersSection"_s);
    // The frame has to be built first, because topLayout() has nothing to return before it.
    buildFrame(u"Could not load class teachers."_s, u"Current assignments"_s, true);

    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(u"assignCard"_s);
    card->contentLayout()->addWidget(subHeading(u"Assign a class teacher"_s));
    m_classPicker = new DropDown(u"Class (unassigned only)"_s);
    m_classPicker->setObjectName(u"classPicker"_s);
    // The index refers to the list that render() put in the picker, so the same list is worked out
    // again here. An index outside it falls back to the first free class, or to an empty name when
    // there is none.
    connect(m_classPicker, &DropDown::activated, this, [this](int index, const QString&) {
        const QStringList unassigned = unassignedClasses();
        m_chosenClass = index >= 0 && index < unassigned.size() ? unassigned[index] : unassigned.value(0);
        render(false);
    });
    card->contentLayout()->addWidget(m_classPicker);
    m_everyClassAssigned =
        Theme::label(u"Every class already has a teacher."_s, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_everyClassAssigned->setObjectName(u"everyClassAssigned"_s);
    card->contentLayout()->addWidget(m_everyClassAssigned);
    card->contentLayout()->addWidget(makeStaffRetry(u"Teachers could not be loaded."_s));
    m_teacherPicker = new DropDown(u"Teacher (not yet a class teacher)"_s);
    m_teacherPicker->setObjectName(u"teacherPicker"_s);
    // The index counts within the available teachers, not within all staff. With staff A, B and C
    // where B already has a class, index 1 means C.
    connect(m_teacherPicker, &DropDown::activated, this, [this](int index, const QString&) {
        const QList<StaffOption> available = availableTeachers();
        if (index >= 0 && index < available.size()) {
            m_chosenTeacher = staffById(available[index].id);
        }
        render(false);
    });
    card->contentLayout()->addWidget(m_teacherPicker);
    Button* assignButton = makeAssignButton();
    connect(assignButton, &QPushButton::clicked, this, [this] { assign(); });
    card->contentLayout()->addWidget(assignButton, 0, Qt::AlignLeft);
    topLayout()->addWidget(card);

    // Must stay last: the coroutine starts running at once, and render() uses the pickers and
    // labels made above.
    load();
}

// The order here is the order in the pickers. The names are compared exactly with the class_name
// of the rows, so a row with another spelling leaves the class here counted as unassigned.
const QStringList& ClassTeachersSection::schoolClasses() {
    static const QStringList classes = {u"Creche"_s,    u"Nursery 1"_s, u"Nursery 2"_s, u"Reception"_s,
                                        u"Primary 1"_s, u"Primary 2"_s, u"Primary 3"_s, u"Primary 4"_s,
                                        u"Primary 5"_s, u"Primary 6"_s, u"JS1"_s,       u"JS2"_s,
                                        u"JS3"_s,       u"SS1"_s,       u"SS2"_s,       u"SS3"_s};
    return classes;
}

// Starts from the fixed list, so the result keeps school order and a row whose class is not in
// that list has no effect. With rows for JS1 and JS2, the other 14 of the 16 classes remain.
QStringList ClassTeachersSection::unassignedClasses() const {
    QStringList assigned;
    for (const Json& row : m_rows) {
        assigned.append(rowText(row, "class_name"));
    }
    QStringList unassigned;
    for (const QString& name : schoolClasses()) {
        if (!assigned.contains(name)) {
            unassigned.append(name);
        }
    }
    return unassigned;
}

QList<StaffOption> ClassTeachersSection::availableTeachers() const {
    QList<qint64> assigned;
    for (const Json& row : m_rows) {
        // A row without a readable staff_id excludes nobody.
        if (const std::optional<qint64> id = rowInt(row, "staff_id")) {
            assigned.append(*id);
        }
    }
    QList<StaffOption> available;
    for (const StaffOption& option : m_options) {
        if (!assigned.contains(option.id)) {
            available.append(option);
        }
    }
    return available;
}

QCoro::Task<AcademicResult<AcademicRows>> ClassTeachersSection::fetchRows(
    std::shared_ptr<const AcademicApi> api) const {
    return api->listClassTeachers();
}

// Sorts by plain text and not in school order: Creche, JS1, Nursery 1, Primary 1, Reception, SS1.
// Rows with the same class name keep the order they came in.
void ClassTeachersSection::sortRows(AcademicRows& rows) const {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Json& a, const Json& b) { return rowText(a, "class_name") < rowText(b, "class_name"); });
}

// When the staff could not be loaded the chosen teacher is kept, so a failed reload does not lose
// the choice. The chosen class needs nothing here, as render() and assign() check it against the
// free classes themselves.
void ClassTeachersSection::rebindChoices(bool staffLoaded) {
    if (staffLoaded) {
        m_chosenTeacher = rebound(m_chosenTeacher);
    }
}

void ClassTeachersSection::render(bool rows) {
    renderFrame();
    const QStringList unassigned = unassignedClasses();
    // A chosen class that is no longer free gives way to the first free one. If JS2 was chosen and
    // has since been assigned, the picker shows the first unassigned class instead.
    const QString classShown = unassigned.contains(m_chosenClass) ? m_chosenClass : unassigned.value(0);
    // The items are replaced only when they differ, so a render after a mere pick leaves the
    // picker's list as it is. With no free class the index below becomes -1 and the label takes
    // the picker's place.
    if (m_classPicker->items() != unassigned) {
        m_classPicker->setItems(unassigned);
    }
    m_classPicker->setCurrentIndex(int(unassigned.indexOf(classShown)));
    m_classPicker->setVisible(!unassigned.isEmpty());
    m_everyClassAssigned->setVisible(unassigned.isEmpty());

    const QList<StaffOption> available = availableTeachers();
    const bool teacherAvailable =
        m_chosenTeacher && std::any_of(available.begin(), available.end(),
                                       [this](const StaffOption& o) { return o.id == m_chosenTeacher->id; });
    fillStaffPicker(m_teacherPicker, available, teacherAvailable ? m_chosenTeacher : std::nullopt);
    // Only the lack of a free class disables the button. A missing teacher is answered on the
    // click, where assign() can say what to mend.
    renderAssignButton(!unassigned.isEmpty());

    if (rows) {
        QList<Card*> cards;
        for (const Json& row : m_rows) {
            cards.append(cardFor(row));
        }
        setRowCards(cards, u"No classes have been assigned yet."_s);
    }
}

Card* ClassTeachersSection::cardFor(const Json& row) {
    const QString className = rowText(row, "class_name");
    const QString since = rowText(row, "created_at");
    auto* badge = new LetterAvatar;
    badge->setLetters(className.left(1));
    badge->setColors(Theme::colors().primaryContainer, Theme::colors().onPrimaryContainer);
    // Updating and removing both address the assignment by its id, so a row without one is shown
    // with its buttons disabled.
    const bool hasId = rowInt(row, "id").has_value();
    auto* edit = new IconButton(u"edit"_s, u"Edit"_s);
    edit->setObjectName(u"editButton"_s);
    edit->setEnabled(hasId);
    // The row is captured by copy and stays valid when a reload replaces m_rows. The explicit
    // this-> is needed because the local button hides the method of the same name.
    connect(edit, &QToolButton::clicked, this, [this, row] { this->edit(row); });
    auto* removeButton = new IconButton(u"delete_outline"_s, u"Remove"_s);
    removeButton->setObjectName(u"removeButton"_s);
    removeButton->setIconColor(Theme::colors().error);
    removeButton->setEnabled(hasId);
    connect(removeButton, &QToolButton::clicked, this, [this, row] { remove(row); });
    return rowCard(badge, className + u"  ·  "_s + rowText(row, "full_name"),
                   joinedParts({rowText(row, "phone_number"), rowText(row, "department"),
                                since.isEmpty() ? QString() : u"Since "_s + datePart(since)}),
                   {edit, removeButton});
}

QCoro::Task<> ClassTeachersSection::assign() {
    if (!m_chosenTeacher) {
        refuse(u"Pick a teacher first."_s, m_teacherPicker);
        co_return;
    }
    const QStringList unassigned = unassignedClasses();
    if (unassigned.isEmpty()) {
        co_return;
    }
    // Uses the same fallback as render(), so the class sent is the one the picker shows even when
    // the user never picked one.
    const QString className = unassigned.contains(m_chosenClass) ? m_chosenClass : unassigned.first();
    const qint64 teacherId = m_chosenTeacher->id;
    QCoro::Task<> assigning = applyAssignment(
        [className, teacherId](const AcademicApi& api) { return api.assignClassTeacher(className, teacherId); },
        [this] { m_chosenTeacher.reset(); });
    co_await assigning;
}

// Takes the row by value because the coroutine goes on using it after the dialog closes, when the
// card that started it may be gone.
QCoro::Task<> ClassTeachersSection::edit(Json row) {
    QPointer<ClassTeachersSection> self(this);
    const std::optional<qint64> id = rowInt(row, "id");
    if (!id) {
        co_return;
    }
    const QString rowClass = rowText(row, "class_name");
    const std::optional<qint64> rowStaff = rowInt(row, "staff_id");
    // Unlike the assign form, this dialog offers every class and all loaded staff, including those
    // already assigned.
    QStringList choices = schoolClasses();
    // A class outside the fixed list is put first, so that the assignment's present class can be
    // shown and kept.
    if (!rowClass.isEmpty() && !choices.contains(rowClass)) {
        choices.prepend(rowClass);
    }
    // This copy fills the picker and later turns its index back into a person. A reload while the
    // dialog is open may replace m_options, and the index would then point at someone else.
    const QList<StaffOption> options = m_options;

    auto* dialog = new AlertDialog(this, u"Edit class teacher"_s);
    dialog->setObjectName(u"editClassTeacherDialog"_s);
    auto* classPicker = new DropDown(u"Class"_s, choices);
    classPicker->setObjectName(u"editClassPicker"_s);
    classPicker->setCurrentText(rowClass.isEmpty() ? choices.first() : rowClass);
    auto* teacherPicker = new DropDown(u"Teacher"_s);
    teacherPicker->setObjectName(u"editTeacherPicker"_s);
    fillStaffPicker(teacherPicker, options, rowStaff ? staffById(*rowStaff) : std::nullopt);
    dialog->contentLayout()->addWidget(classPicker);
    dialog->contentLayout()->addWidget(teacherPicker);
    dialog->addAction(u"Cancel"_s, QDialog::Rejected);
    dialog->addAction(u"Save"_s, QDialog::Accepted, Button::Variant::Filled);
    // The pickers go with the dialog; read them as it closes.
    QString chosenClass;
    std::optional<qint64> chosenTeacher;
    // The two results are captured by reference; they live in the coroutine, which stays suspended
    // in showModal() while the dialog is open. The handler also runs on "Cancel", but its values
    // are then not used.
    connect(dialog, &QDialog::finished, dialog, [&, classPicker, teacherPicker, choices, options](int) {
        chosenClass = classPicker->currentIndex() >= 0 ? classPicker->currentText() : choices.first();
        const int teacher = teacherPicker->currentIndex();
        chosenTeacher =
            teacher >= 0 && teacher < options.size() ? std::optional<qint64>(options[teacher].id) : std::nullopt;
    });
    const int answer = co_await showModal(dialog);
    // The section may have been destroyed while the dialog was open, so this check comes before
    // any use of its members.
    if (!self || answer != QDialog::Accepted) {
        co_return;
    }
    // Only what differs from the row is sent. For a row with JS1 and teacher 7, choosing JS2 and
    // leaving the teacher gives a new class of JS2 and no new teacher.
    const std::optional<QString> newClass =
        chosenClass != rowClass ? std::optional<QString>(chosenClass) : std::nullopt;
    // An empty teacher picker counts as no change, so this dialog can replace a teacher but not
    // clear one. If the row had no readable staff_id, any chosen teacher counts as new.
    const std::optional<qint64> newTeacher = chosenTeacher && chosenTeacher != rowStaff ? chosenTeacher : std::nullopt;
    // With nothing changed, no request is made and the list is not reloaded.
    if (!newClass && !newTeacher) {
        report(u"No changes."_s, false);
        co_return;
    }
    const qint64 assignmentId = *id;
    QCoro::Task<> updating = applyChange([assignmentId, newClass, newTeacher](const AcademicApi& api) {
        return api.updateClassTeacher(assignmentId, newClass, newTeacher);
    });
    co_await updating;
}

QCoro::Task<> ClassTeachersSection::remove(Json row) {
    const std::optional<qint64> id = rowInt(row, "id");
    if (!id) {
        co_return;
    }
    // The question names the person and the class, but the removal needs only the id, copied into
    // the function so that it does not depend on the row.
    const qint64 assignmentId = *id;
    QCoro::Task<> removing = removeAfterConfirming(
        u"Remove class teacher?"_s,
        rowText(row, "full_name") + u" will no longer be the class teacher of "_s + rowText(row, "class_name") + u'.',
        [assignmentId](const AcademicApi& api) { return api.removeClassTeacher(assignmentId); });
    co_await removing;
}

}  // namespace zorvi
