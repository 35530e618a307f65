#pragma once

// A class drop-down over the classes of a student list and, under it, the "Student" picker over that class's
// students. The drop-down shows the chosen class only while it is among the choices, and the picker is enabled
// only then: a class that vanishes after a reload shows empty and disables the picker, the choices stay.

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>

#include "shells/staff/data/records/record_rules.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

class DropDown;
class RecordPickerField;

class ClassStudentChoice : public QWidget {
    Q_OBJECT
public:
    explicit ClassStudentChoice(const QString& classLabel = QStringLiteral("Class"), QWidget* parent = nullptr);

    // The students offered (and whose classes are the choices); the choices made stay.
    void setStudents(QList<Json> students);

    std::optional<QString> chosenClass() const { return m_class; }
    // The chosen class while it is among the choices.
    std::optional<QString> validClass() const;
    const std::optional<RecordOption>& student() const { return m_student; }
    void clearStudent();

    DropDown* classBox() const { return m_classBox; }
    RecordPickerField* studentField() const { return m_studentField; }
    // Where a refusal for want of a student sends the focus: the class while none of the choices is chosen (the
    // picker is disabled then), else the student picker.
    QWidget* toMend() const;

    // What a tap on the picker does: the sheet "Choose student" over the valid class's students.
    QCoro::Task<> pickStudent();

Q_SIGNALS:
    void classChosen();
    void studentChosen(const RecordOption& option);

private:
    void render();

    QList<Json> m_students;
    QStringList m_choices;
    std::optional<QString> m_class;
    std::optional<RecordOption> m_student;
    DropDown* m_classBox = nullptr;
    RecordPickerField* m_studentField = nullptr;
};

}  // namespace zorvi
