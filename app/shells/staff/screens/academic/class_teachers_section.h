#pragma once

#include <QStringList>

#include "shells/staff/screens/academic/academic_section.h"

class QLabel;

namespace zorvi {

// Assigns a class teacher to each class of the school's fixed list, and edits or removes an assignment.
// A class that has a teacher leaves the assign picker, and so does a teacher who has a class.
class ClassTeachersSection : public AcademicSection {
    Q_OBJECT
public:
    ClassTeachersSection(std::shared_ptr<const AcademicApi> api, std::shared_ptr<Clock> clock,
                         QWidget* parent = nullptr);

    // The school's classes, in the order the pickers list them.
    static const QStringList& schoolClasses();

    // The classes no row names, in the fixed order.
    QStringList unassignedClasses() const;
    // The options of staff who teach no class yet.
    QList<StaffOption> availableTeachers() const;

    DropDown* classPicker() const { return m_classPicker; }
    DropDown* teacherPicker() const { return m_teacherPicker; }
    QLabel* everyClassAssigned() const { return m_everyClassAssigned; }

    QCoro::Task<> assign();
    QCoro::Task<> edit(Json row);
    QCoro::Task<> remove(Json row);

protected:
    QCoro::Task<AcademicResult<AcademicRows>> fetchRows(std::shared_ptr<const AcademicApi> api) const override;
    void sortRows(AcademicRows& rows) const override;
    void rebindChoices(bool staffLoaded) override;
    void render(bool rows) override;

private:
    Card* cardFor(const Json& row);

    QString m_chosenClass = QStringLiteral("Creche");
    std::optional<StaffOption> m_chosenTeacher;
    DropDown* m_classPicker = nullptr;
    DropDown* m_teacherPicker = nullptr;
    QLabel* m_everyClassAssigned = nullptr;
};

}  // namespace zorvi
