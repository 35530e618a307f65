/*
 * Keeps a class choice and a student choice in step. A class tap, a new student list or a picked
 * student changes the members, and render() then copies them to the two widgets. The chosen class
 * is stored apart from the choices on offer, so validClass() decides at each use whether it still
 * counts.
 */
#include "shells/staff/screens/records/class_student_choice.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/ui/drop_down.h"
#include "shells/staff/data/records/record_options.h"
#include "shells/staff/screens/records/record_fields.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ClassStudentChoice::ClassStudentChoice(const QString& classLabel, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_classBox = recordDropDown({}, classLabel);
    m_classBox->setObjectName(u"classChoice"_s);
    m_studentField = new RecordPickerField(u"Student"_s);
    m_studentField->setObjectName(u"studentChoice"_s);
    column->addWidget(m_classBox);
    column->addWidget(m_studentField);
    connect(m_classBox, &DropDown::activated, this, [this](int, const QString& text) {
        m_class = text;
        // The student was picked from the former class's list, so it goes before render();
        // classChosen() comes last, so a listener finds members and widgets already in step.
        m_student.reset();
        render();
        Q_EMIT classChosen();
    });
    connect(m_studentField, &RecordPickerField::tapped, this, [this] { pickStudent(); });
    render();
}

void ClassStudentChoice::setStudents(QList<Json> students) {
    m_students = std::move(students);
    m_choices = classChoices(m_students);
    render();
}

QWidget* ClassStudentChoice::toMend() const {
    if (validClass()) {
        return m_studentField;
    }
    return m_classBox;
}

std::optional<QString> ClassStudentChoice::validClass() const {
    // With "5A" chosen and a reload that offers only "5B" this gives nullopt, yet m_class keeps
    // "5A", so a later list with "5A" makes it valid again.
    return m_class && m_choices.contains(*m_class) ? m_class : std::nullopt;
}

void ClassStudentChoice::clearStudent() {
    m_student.reset();
    render();
}

void ClassStudentChoice::render() {
    if (m_classBox->items() != m_choices) {
        m_classBox->setItems(m_choices);
    }
    const std::optional<QString> valid = validClass();
    m_classBox->setCurrentText(valid.value_or(QString()));
    m_studentField->setSelected(m_student);
    m_studentField->setEnabled(valid.has_value());
}

QCoro::Task<> ClassStudentChoice::pickStudent() {
    const std::optional<QString> valid = validClass();
    if (!valid) {
        co_return;
    }
    QPointer<ClassStudentChoice> self(this);
    QCoro::Task<std::optional<RecordOption>> picking =
        showRecordPicker(this, studentOptions(m_students, valid),
                         m_student ? std::optional<qint64>(m_student->id) : std::nullopt, u"Choose student"_s);
    const std::optional<RecordOption> picked = co_await picking;
    // The widget may be deleted during the wait, so self is tested before a member is touched;
    // without a pick the earlier student stays.
    if (!self || !picked) {
        co_return;
    }
    m_student = picked;
    render();
    Q_EMIT studentChosen(*picked);
}

}  // namespace zorvi
