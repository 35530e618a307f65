#pragma once

#include "shells/staff/screens/academic/academic_section.h"

namespace zorvi {

class ProviderContainer;

// Creates school subjects (through the add-subject dialog) and sets the teacher of each subject.
class SubjectsSection : public AcademicSection {
    Q_OBJECT
public:
    SubjectsSection(ProviderContainer& container, std::shared_ptr<const AcademicApi> api, std::shared_ptr<Clock> clock,
                    QWidget* parent = nullptr);

    // The rows in order, the first of each name (compared in lower case); rows without a name left out.
    AcademicRows uniqueSubjects() const;

    DropDown* subjectPicker() const { return m_subjectPicker; }
    DropDown* teacherPicker() const { return m_teacherPicker; }
    Button* addSubjectButton() const { return m_addSubject; }
    std::optional<qint64> chosenSubject() const { return m_chosenSubject; }

    QCoro::Task<> assign();
    QCoro::Task<> remove(Json row);
    QCoro::Task<> addSubject();

protected:
    QCoro::Task<AcademicResult<AcademicRows>> fetchRows(std::shared_ptr<const AcademicApi> api) const override;
    void sortRows(AcademicRows& rows) const override;
    void rebindChoices(bool staffLoaded) override;
    void render(bool rows) override;

private:
    std::optional<Json> subjectById(std::optional<qint64> id) const;
    // The unique subjects that the picker can offer (a readable id).
    AcademicRows pickableSubjects() const;
    Card* cardFor(const Json& row);

    ProviderContainer& m_container;
    std::optional<qint64> m_chosenSubject;
    std::optional<StaffOption> m_chosenTeacher;
    Button* m_addSubject = nullptr;
    DropDown* m_subjectPicker = nullptr;
    DropDown* m_teacherPicker = nullptr;
};

}  // namespace zorvi
