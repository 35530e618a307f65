#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/staff_models.h"

class QLabel;

namespace zorvi {

class DropDown;
class LinearProgress;

// The communication book's "Class" and "Student" pickers: the classes the teacher may pick, then the chosen
// class's roster. Each shows a thin bar while loading and the load error's text on failure. Picking a class
// clears the student.
class CommunicationPickers : public QWidget {
    Q_OBJECT
public:
    explicit CommunicationPickers(ProviderContainer& container, QWidget* parent = nullptr);

    QString chosenClass() const { return m_class; }
    std::optional<ClassStudent> chosenStudent() const { return m_student; }
    void clearStudent();
    void setPickersEnabled(bool enabled);

    DropDown* classPicker() const { return m_classPicker; }
    DropDown* studentPicker() const { return m_studentPicker; }
    QLabel* classError() const { return m_classError; }
    QLabel* studentError() const { return m_studentError; }

Q_SIGNALS:
    void studentChanged();

private:
    void showClasses(const AsyncValue<QStringList>& classes);
    void showRoster(const AsyncValue<QList<ClassStudent>>& roster);
    void pickClass(const QString& className);

    ProviderContainer& m_container;
    QString m_class;
    std::optional<ClassStudent> m_student;
    QList<ClassStudent> m_roster;
    LinearProgress* m_classLoading = nullptr;
    QLabel* m_classError = nullptr;
    DropDown* m_classPicker = nullptr;
    QWidget* m_studentBox = nullptr;
    LinearProgress* m_studentLoading = nullptr;
    QLabel* m_studentError = nullptr;
    DropDown* m_studentPicker = nullptr;
    Subscription m_classesSubscription;
    Subscription m_rosterSubscription;
};

}  // namespace zorvi
