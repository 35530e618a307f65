/*
 * Runs the tab that pairs teachers with supervisors: two pickers over the same staff options, an
 * assign button and a card per assignment. Most of the work is in assign(), because replacing a
 * supervisor takes two requests, a removal and then an assignment. It asks first, checks after
 * each of its own waits that the section still exists, and tells applyAssignment() whether the
 * removal already went through. Loading, confirming and the shared write handling come from
 * AcademicSection.
 */
#include "shells/staff/screens/academic/supervisors_section.h"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/theme.h"
#include "shells/staff/widgets/inline_retry.h"

namespace zorvi {

using namespace Qt::StringLiterals;

SupervisorsSection::SupervisorsSection(std::shared_ptr<const AcademicApi> api, std::shared_ptr<Clock> clock,
                                       QWidget* parent)
    : AcademicSection(std::move(api), std::move(clock), parent) {
    setObjectName(u"SupervisorsSection"_s);
    buildFrame(u"Could not load supervisor assignments."_s, u"Current assignments"_s, true);

    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(u"assignCard"_s);
    card->contentLayout()->addWidget(subHeading(u"Assign a supervisor to a teacher"_s));
    card->contentLayout()->addWidget(makeStaffRetry(u"Staff could not be loaded."_s));
    m_teacherPicker = new DropDown(u"Teacher"_s);
    m_teacherPicker->setObjectName(u"teacherPicker"_s);
    m_supervisorPicker = new DropDown(u"Supervisor"_s);
    m_supervisorPicker->setObjectName(u"supervisorPicker"_s);
    for (DropDown* picker : {m_teacherPicker, m_supervisorPicker}) {
        // Both pickers share this handler, and the captured pointer tells which choice to set.
        // Nothing here stops the same person from being picked twice; assign() refuses that.
        connect(picker, &DropDown::activated, this, [this, picker](int index, const QString&) {
            if (index >= 0 && index < m_options.size()) {
                (picker == m_teacherPicker ? m_chosenTeacher : m_chosenSupervisor) = m_options[index];
            }
            render(false);
        });
        card->contentLayout()->addWidget(picker);
    }
    Button* assignButton = makeAssignButton();
    connect(assignButton, &QPushButton::clicked, this, [this] { assign(); });
    card->contentLayout()->addWidget(assignButton, 0, Qt::AlignLeft);
    topLayout()->addWidget(card);

    // Started once both pickers exist, since render() fills them without a null check.
    load();
}

QCoro::Task<AcademicResult<AcademicRows>> SupervisorsSection::fetchRows(std::shared_ptr<const AcademicApi> api) const {
    return api->listSupervisorAssignments();
}

void SupervisorsSection::sortRows(AcademicRows& rows) const {
    // Stable, so several rows of one teacher stay in the order they arrived in.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return rowText(a, "teacher_name").toLower() < rowText(b, "teacher_name").toLower();
    });
}

void SupervisorsSection::rebindChoices(bool staffLoaded) {
    // Both choices are staff options, so they are matched again only against a staff list that has
    // loaded. The assignment rows play no part, unlike in the subjects tab.
    if (staffLoaded) {
        m_chosenTeacher = rebound(m_chosenTeacher);
        m_chosenSupervisor = rebound(m_chosenSupervisor);
    }
}

void SupervisorsSection::render(bool rows) {
    renderFrame();
    fillStaffPicker(m_teacherPicker, m_options, m_chosenTeacher);
    fillStaffPicker(m_supervisorPicker, m_options, m_chosenSupervisor);
    renderAssignButton(true);
    // Picks and changes of the busy state pass false, which spares the row cards a rebuild.
    if (rows) {
        QList<Card*> cards;
        for (const Json& row : m_rows) {
            cards.append(cardFor(row));
        }
        setRowCards(cards, u"No supervisors have been assigned yet."_s);
    }
}

Card* SupervisorsSection::cardFor(const Json& row) {
    auto* badge = new IconLabel(u"supervisor_account"_s, Theme::colors().onPrimaryContainer, 20);
    badge->setBackground(Theme::colors().primaryContainer, 40, 20);
    auto* removeButton = new IconButton(u"delete_outline"_s, u"Remove"_s);
    removeButton->setObjectName(u"removeButton"_s);
    removeButton->setIconColor(Theme::colors().error);
    // Removal goes by the teacher's id, not by an id of the row, so a row without a readable
    // teacher_id cannot be removed from here.
    removeButton->setEnabled(rowInt(row, "teacher_id").has_value());
    connect(removeButton, &QToolButton::clicked, this, [this, row] { remove(row); });
    const QString since = rowText(row, "created_at");
    // A row without a creation time gets an empty second line instead of a bare "Since".
    return rowCard(badge, rowText(row, "teacher_name") + u"  ·  "_s + rowText(row, "supervisor_name"),
                   since.isEmpty() ? QString() : u"Since "_s + datePart(since), {removeButton});
}

QCoro::Task<> SupervisorsSection::assign() {
    // The confirmation and the removal request both suspend this coroutine, and the section may be
    // destroyed meanwhile. The pointer then turns null, which is tested before any member is
    // touched.
    QPointer<SupervisorsSection> self(this);
    if (!m_chosenTeacher || !m_chosenSupervisor) {
        refuse(u"Pick both a teacher and a supervisor."_s, m_chosenTeacher ? m_supervisorPicker : m_teacherPicker);
        co_return;
    }
    const StaffOption teacher = *m_chosenTeacher;
    const StaffOption supervisor = *m_chosenSupervisor;
    // Compared by id, since two members of staff can share a name.
    if (teacher.id == supervisor.id) {
        refuse(u"Teacher and supervisor must be different people."_s, m_supervisorPicker);
        co_return;
    }
    // The coroutine's own shared pointer keeps the API object alive during the removal request,
    // even if the section goes away.
    const std::shared_ptr<const AcademicApi> api = m_api;
    // Judged from the loaded rows, without asking the server again.
    const bool hasSupervisor = std::any_of(m_rows.begin(), m_rows.end(),
                                           [&](const Json& row) { return rowInt(row, "teacher_id") == teacher.id; });
    // Once the old supervisors are gone the list no longer matches the server, whatever comes next.
    bool removedOld = false;
    if (hasSupervisor) {
        QCoro::Task<bool> asking =
            confirm(u"Replace supervisor?"_s,
                    teacher.name + u" already has a supervisor. It will be replaced by "_s + supervisor.name + u'.',
                    u"Replace"_s, false);
        const bool confirmed = co_await asking;
        // The guard is tested first. Declining changes nothing, and both choices stay picked.
        if (!self || !confirmed) {
            co_return;
        }
        // Raised only after the confirmation and drawn at once, so that the busy state covers the
        // removal too. The failure path below lowers it by hand; on success it is still set when
        // applyAssignment() takes over.
        m_assigning = true;
        render(false);
        clearWriteWarning();
        QCoro::Task<AcademicResult<QString>> removing = api->removeSupervisor(teacher.id);
        const AcademicResult<QString> removed = co_await removing;
        if (!self) {
            co_return;
        }
        // If the removal fails, no assignment is sent. The list is reloaded only when the failed
        // request may still have changed something on the server.
        if (!removed.isOk()) {
            m_assigning = false;
            render(false);
            reportChange(removed);
            if (removed.mayHaveChanged()) {
                co_await load();
            }
            co_return;
        }
        removedOld = true;
    }
    // The request uses the copies made before the first wait, so picks made during the
    // confirmation do not affect it. The second callback clears both choices.
    QCoro::Task<> assigning = applyAssignment(
        [teacher, supervisor](const AcademicApi& api) { return api.assignSupervisor(teacher.id, supervisor.id); },
        [this] {
            m_chosenTeacher.reset();
            m_chosenSupervisor.reset();
        },
        removedOld);
    co_await assigning;
}

QCoro::Task<> SupervisorsSection::remove(Json row) {
    const std::optional<qint64> teacherId = rowInt(row, "teacher_id");
    if (!teacherId) {
        co_return;
    }
    const qint64 id = *teacherId;
    // The request names only the teacher, so it covers all of that teacher's supervisors, as the
    // question says. With two rows for one teacher, either delete button sends the same request.
    QCoro::Task<> removing =
        removeAfterConfirming(u"Remove supervisor?"_s,
                              u"All supervisors assigned to "_s + rowText(row, "teacher_name") +
                                  u" will be removed (including "_s + rowText(row, "supervisor_name") + u")."_s,
                              [id](const AcademicApi& api) { return api.removeSupervisor(id); });
    co_await removing;
}

}  // namespace zorvi
