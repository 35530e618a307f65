/*
 * Runs the subjects tab: one card opens the add-subject dialog, another pairs a subject with a
 * teacher, and every loaded row gets a card of its own. The overrides supply the request, the row
 * order, the upkeep of the choices and the drawing, while loading, confirming and writing go
 * through AcademicSection. A pick in either drop-down only stores a choice and redraws the
 * controls; assign() reads the stored choices later. The subject is remembered by id, not by
 * picker position, so it stays the same subject when a reload moves it in the list.
 */
#include "shells/staff/screens/academic/subjects_section.h"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/providers/provider_container.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/academic/add_subject_dialog.h"
#include "shells/staff/widgets/inline_retry.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// The container is kept by reference and used after the add-subject dialog closes, so it must
// outlive the section.
SubjectsSection::SubjectsSection(ProviderContainer& container, std::shared_ptr<const AcademicApi> api,
                                 std::shared_ptr<Clock> clock, QWidget* parent)
    : AcademicSection(std::move(api), std::move(clock), parent), m_container(container) {
    setObjectName(u"SubjectsSection"_s);
    buildFrame(u"Could not load subjects."_s, u"Subjects and their teachers"_s, false);

    auto* create = new Card(Card::Style::Outlined);
    create->setObjectName(u"createCard"_s);
    create->contentLayout()->addWidget(
        subHeading(u"Create a subject"_s, u"A new subject becomes available in the Results tab straight away."_s));
    m_addSubject = new Button(u"add"_s, u"Add subject"_s, Button::Variant::Tonal);
    m_addSubject->setObjectName(u"addSubjectButton"_s);
    connect(m_addSubject, &QPushButton::clicked, this, [this] { addSubject(); });
    create->contentLayout()->addWidget(m_addSubject, 0, Qt::AlignLeft);
    topLayout()->addWidget(create);

    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(u"assignCard"_s);
    card->contentLayout()->addWidget(subHeading(u"Assign a teacher to a subject"_s));
    card->contentLayout()->addWidget(makeStaffRetry(u"Staff could not be loaded."_s));
    m_subjectPicker = new DropDown(u"Subject"_s);
    m_subjectPicker->setObjectName(u"subjectPicker"_s);
    connect(m_subjectPicker, &DropDown::activated, this, [this](int index, const QString&) {
        // The index counts the names as render() listed them, so the same filtered list is built
        // again to turn it back into an id. With rows Art, Maths, maths the picker shows two
        // names, and index 1 means the first Maths row.
        const AcademicRows pickable = pickableSubjects();
        if (index >= 0 && index < pickable.size()) {
            m_chosenSubject = rowInt(pickable[index], "id");
        }
        // A pick changes no row, so the row cards are left as they are.
        render(false);
    });
    card->contentLayout()->addWidget(m_subjectPicker);
    m_teacherPicker = new DropDown(u"Teacher (name and staff ID)"_s);
    m_teacherPicker->setObjectName(u"teacherPicker"_s);
    connect(m_teacherPicker, &DropDown::activated, this, [this](int index, const QString&) {
        if (index >= 0 && index < m_options.size()) {
            m_chosenTeacher = m_options[index];
        }
        render(false);
    });
    card->contentLayout()->addWidget(m_teacherPicker);
    Button* assignButton = makeAssignButton();
    connect(assignButton, &QPushButton::clicked, this, [this] { assign(); });
    card->contentLayout()->addWidget(assignButton, 0, Qt::AlignLeft);
    topLayout()->addWidget(card);

    // Comes last because render() uses both pickers without a null check. It also has to wait for
    // this constructor: while the base constructor runs, virtual calls do not reach this class's
    // overrides.
    load();
}

AcademicRows SubjectsSection::uniqueSubjects() const {
    AcademicRows unique;
    QStringList seen;
    for (const Json& row : m_rows) {
        const QString name = rowText(row, "subject_name").toLower();
        // The row order decides which duplicate is kept: Maths with id 4 ahead of maths with id 9
        // leaves only id 4.
        if (name.isEmpty() || seen.contains(name)) {
            continue;
        }
        seen.append(name);
        unique.append(row);
    }
    return unique;
}

AcademicRows SubjectsSection::pickableSubjects() const {
    AcademicRows pickable;
    for (const Json& row : uniqueSubjects()) {
        // The id is checked after duplicates are dropped, so only the first row of a name counts
        // here.
        if (rowInt(row, "id")) {
            pickable.append(row);
        }
    }
    return pickable;
}

std::optional<Json> SubjectsSection::subjectById(std::optional<qint64> id) const {
    // Two empty optionals compare equal, so without this check an empty id would match the first
    // row whose own id cannot be read.
    if (!id) {
        return std::nullopt;
    }
    for (const Json& row : m_rows) {
        if (rowInt(row, "id") == id) {
            return row;
        }
    }
    return std::nullopt;
}

QCoro::Task<AcademicResult<AcademicRows>> SubjectsSection::fetchRows(std::shared_ptr<const AcademicApi> api) const {
    return api->listSubjectTeachers();
}

void SubjectsSection::sortRows(AcademicRows& rows) const {
    // Stable, so rows whose names differ only in case keep the order they arrived in, and that
    // order settles which of them uniqueSubjects() keeps.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return rowText(a, "subject_name").toLower() < rowText(b, "subject_name").toLower();
    });
}

void SubjectsSection::rebindChoices(bool staffLoaded) {
    // After a failed load a missing row does not prove that the subject is gone, so the choice is
    // kept. After a good load a choice that no row matches is dropped.
    if (!m_loadError && !subjectById(m_chosenSubject)) {
        m_chosenSubject.reset();
    }
    if (staffLoaded) {
        m_chosenTeacher = rebound(m_chosenTeacher);
    }
}

void SubjectsSection::render(bool rows) {
    renderFrame();
    const AcademicRows pickable = pickableSubjects();
    QStringList names;
    int selected = -1;
    for (const Json& row : pickable) {
        if (m_chosenSubject && rowInt(row, "id") == m_chosenSubject && selected < 0) {
            // Taken before the name is appended, so the count so far is the index of this name:
            // with two names already listed, the third gets 2. If nothing matches, -1 leaves the
            // picker without a selection.
            selected = int(names.size());
        }
        names.append(rowText(row, "subject_name"));
    }
    // The items are replaced only when the names differ, but the index is set on every pass
    // because the choice can change while the names do not.
    if (m_subjectPicker->items() != names) {
        m_subjectPicker->setItems(names);
    }
    m_subjectPicker->setCurrentIndex(selected);
    fillStaffPicker(m_teacherPicker, m_options, m_chosenTeacher);
    renderAssignButton(true);
    if (rows) {
        QList<Card*> cards;
        for (const Json& row : m_rows) {
            cards.append(cardFor(row));
        }
        setRowCards(cards, u"No subjects have been created yet."_s);
    }
}

Card* SubjectsSection::cardFor(const Json& row) {
    const QString subject = rowText(row, "subject_name");
    // A readable staff_id alone decides whether the subject counts as taught. Without one the card
    // gets the muted badge and no remove button.
    const bool hasTeacher = rowInt(row, "staff_id").has_value();
    const ColorScheme& c = Theme::colors();
    auto* badge = new LetterAvatar;
    badge->setLetters(subject.left(1).toUpper());
    if (hasTeacher) {
        badge->setColors(c.primaryContainer, c.onPrimaryContainer);
    } else {
        badge->setColors(c.surfaceContainerHighest, c.onSurfaceVariant);
    }
    if (!hasTeacher) {
        Card* card = rowCard(badge, subject, u"No teacher assigned"_s, {});
        return card;
    }
    QStringList details;
    if (const QString code = rowText(row, "staff_code"); !code.isEmpty()) {
        details.append(u"Staff ID: "_s + code);
    }
    if (const QString department = rowText(row, "department"); !department.isEmpty()) {
        details.append(department);
    }
    auto* removeButton = new IconButton(u"person_remove"_s, u"Remove teacher"_s);
    removeButton->setObjectName(u"removeButton"_s);
    removeButton->setIconColor(c.error);
    // remove() needs the row's id for its request, so the button is disabled when there is none.
    removeButton->setEnabled(rowInt(row, "id").has_value());
    // The row is captured by value, so the click does not depend on m_rows, which a reload may
    // have replaced by then.
    connect(removeButton, &QToolButton::clicked, this, [this, row] { remove(row); });
    return rowCard(badge, subject + u"  ·  "_s + rowText(row, "full_name"), details.join(u"  •  "_s), {removeButton});
}

QCoro::Task<> SubjectsSection::assign() {
    const std::optional<Json> subject = subjectById(m_chosenSubject);
    if (!subject || !m_chosenTeacher) {
        // Points at the picker that still needs a choice. If both are empty, that is the subject
        // picker.
        refuse(u"Pick both a subject and a teacher."_s, subject ? m_teacherPicker : m_subjectPicker);
        co_return;
    }
    const std::optional<qint64> subjectId = rowInt(*subject, "id");
    if (!subjectId) {
        co_return;
    }
    const QString subjectName = rowText(*subject, "subject_name");
    const StaffOption teacher = *m_chosenTeacher;
    // Compares names and not ids, because several rows can carry one subject. If Maths has a row
    // for staff 7 and another for staff 9, choosing staff 9 is refused even though the picker
    // stands for the first row.
    const bool alreadyTeaches = std::any_of(m_rows.begin(), m_rows.end(), [&](const Json& row) {
        return rowText(row, "subject_name").toLower() == subjectName.toLower() && rowInt(row, "staff_id") == teacher.id;
    });
    if (alreadyTeaches) {
        refuse(teacher.name + u" already teaches "_s + subjectName + u'.', m_teacherPicker);
        co_return;
    }
    const qint64 chosenSubject = *subjectId;
    // The request works on copies of the id and the teacher, so a later pick cannot alter it. The
    // second callback clears only the teacher, which keeps the subject picked for another
    // assignment.
    QCoro::Task<> assigning =
        applyAssignment([chosenSubject, teacher](
                            const AcademicApi& api) { return api.assignSubjectTeacher(chosenSubject, teacher.id); },
                        [this] { m_chosenTeacher.reset(); });
    co_await assigning;
}

// Takes the row by value so that the coroutine holds its own copy while it waits; the card whose
// button started it may be gone by then. The id alone goes into the request, and the names serve
// the question.
QCoro::Task<> SubjectsSection::remove(Json row) {
    const std::optional<qint64> subjectId = rowInt(row, "id");
    if (!subjectId) {
        co_return;
    }
    const qint64 id = *subjectId;
    QCoro::Task<> removing = removeAfterConfirming(
        u"Remove teacher?"_s,
        rowText(row, "full_name") + u" will no longer teach "_s + rowText(row, "subject_name") + u'.',
        [id](const AcademicApi& api) { return api.removeSubjectTeacher(id); });
    co_await removing;
}

QCoro::Task<> SubjectsSection::addSubject() {
    // The section can be destroyed while the dialog is open, so this guard is tested before any
    // member is used again.
    QPointer<SubjectsSection> self(this);
    ProviderContainer* container = &m_container;
    QCoro::Task<> dialog = showAddSubjectDialog(this, container);
    co_await dialog;
    if (!self) {
        co_return;
    }
    // The dialog hands back no result, so both steps run however it was closed. The provider is
    // invalidated for its other readers, and load() then refreshes this section's own rows.
    container->invalidate(staffSubjectsProvider);
    co_await load();
}

}  // namespace zorvi
