#pragma once

#include "shells/staff/screens/academic/academic_section.h"

namespace zorvi {

// Which staff member supervises each teacher's lesson plans. A teacher keeps one supervisor: assigning one to
// a teacher who has a supervisor replaces it after a confirmation (the old ones are removed first).
class SupervisorsSection : public AcademicSection {
    Q_OBJECT
public:
    SupervisorsSection(std::shared_ptr<const AcademicApi> api, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

    DropDown* teacherPicker() const { return m_teacherPicker; }
    DropDown* supervisorPicker() const { return m_supervisorPicker; }

    QCoro::Task<> assign();
    QCoro::Task<> remove(Json row);

protected:
    QCoro::Task<AcademicResult<AcademicRows>> fetchRows(std::shared_ptr<const AcademicApi> api) const override;
    void sortRows(AcademicRows& rows) const override;
    void rebindChoices(bool staffLoaded) override;
    void render(bool rows) override;

private:
    Card* cardFor(const Json& row);

    std::optional<StaffOption> m_chosenTeacher;
    std::optional<StaffOption> m_chosenSupervisor;
    DropDown* m_teacherPicker = nullptr;
    DropDown* m_supervisorPicker = nullptr;
};

}  // namespace zorvi
