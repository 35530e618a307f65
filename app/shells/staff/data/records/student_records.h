#pragma once

// The Students tab without its widgets: the roll (active, inactive) and the parents drop-down list with their
// load, the view switch, and the rules of its forms: the bodies sent, the class that follows in a promotion,
// the class filter and the export.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "shells/staff/data/records/records_tab_controller.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

// What a student form holds, as typed or chosen.
struct StudentFields {
    QString name;
    QString className;
    QString dateOfBirth;
    QString admissionNumber;
    QString gender;
    std::optional<qint64> parentId;
};

// A new student: "name" and "class_name" always, the others only when given.
Json studentCreateBody(const StudentFields& fields);
// The values that are not empty and differ from the record (its date of birth by its first ten characters).
Json studentChanges(const Json& record, const StudentFields& fields);

// The class after className on the school's ladder; none after "SS3" and for a class not on it.
std::optional<QString> nextClassAfter(const QString& className);
// The classes a student can be promoted to: the ladder without the student's own class.
QStringList promotionClasses(const QString& ownClass);
// The update form's classes: the ladder, after the record's own class when that is not on it.
QStringList updateClassItems(const Json& record);

// The students whose "class_name" (trimmed) is exactly the filter; all of them without one.
QList<Json> studentsInClass(const QList<Json>& students, const std::optional<QString>& filter);
// The list's search: name, class or admission number.
bool studentMatches(const Json& student, const QString& search);
// The row's second line: class, admission number and gender, "N/A" for each one missing.
QString studentRowSubtitle(const Json& student);
// The export's header and file name ("students_active.csv" or "students_inactive.csv").
QStringList studentExportHeader();
QString studentExportName(bool inactive);

class StudentRecordsController : public RecordsTabController {
    Q_OBJECT
public:
    explicit StudentRecordsController(std::shared_ptr<const SchoolRecordsApi> api, QObject* parent = nullptr);

    const QList<Json>& active() const { return m_active; }
    const QList<Json>& inactive() const { return m_inactive; }
    const QList<Json>& parents() const { return m_parents; }
    bool parentsFailed() const { return m_parentsFailed; }
    bool inactiveFailed() const { return m_inactiveFailed; }
    bool inactiveView() const { return m_inactiveView; }
    std::optional<QString> classFilter() const { return m_classFilter; }

    // The list shown: the view's list, then the class filter.
    QList<Json> shownList() const;
    // The classes of the section pickers: those of the active list.
    QStringList classChoices() const;
    // The class when it is among classChoices(), else none.
    std::optional<QString> validClass(const std::optional<QString>& className) const;

    // Shows the view at once; the inactive view then fetches its list.
    QCoro::Task<> setInactiveView(bool inactive);
    void setClassFilter(std::optional<QString> className);

protected:
    QCoro::Task<RecordResult<RecordRows>> fetchMain() override;
    QCoro::Task<std::function<void()>> fetchRest() override;
    void applyMain(RecordRows rows) override;

private:
    QList<Json> m_active;
    QList<Json> m_inactive;
    QList<Json> m_parents;
    bool m_parentsFailed = false;
    bool m_inactiveFailed = false;
    bool m_inactiveView = false;
    std::optional<QString> m_classFilter;
};

}  // namespace zorvi
