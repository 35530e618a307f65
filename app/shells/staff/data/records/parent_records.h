#pragma once

// The Parents tab without its widgets: the parents, their links to students and the active students, loaded one
// after another; the links' class filter; and the rules of its forms and exports.

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "shells/staff/data/records/records_tab_controller.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

// A new parent: "name" and "phone_number" (trimmed, the phone as typed), "date_of_birth" when given.
Json parentCreateBody(const QString& name, const QString& phone, const QString& dateOfBirth);
// The values that are not empty and differ from the record (its date of birth by its first ten characters).
Json parentChanges(const Json& record, const QString& name, const QString& phone, const QString& dateOfBirth);

bool parentMatches(const Json& record, const QString& search);
QStringList parentExportHeader();

// A link's names as shown: "Unknown parent" and "Unknown student" when blank.
QString linkParentName(const Json& link);
QString linkStudentName(const Json& link);
// "Class: <class or N/A>  •  <parent's phone>".
QString linkRowSubtitle(const Json& link);
bool linkMatches(const Json& link, const QString& search);
QStringList linkExportHeader();

class ParentRecordsController : public RecordsTabController {
    Q_OBJECT
public:
    explicit ParentRecordsController(std::shared_ptr<const SchoolRecordsApi> api, QObject* parent = nullptr);

    const QList<Json>& parents() const { return m_parents; }
    const QList<Json>& links() const { return m_links; }
    const QList<Json>& students() const { return m_students; }
    bool linksFailed() const { return m_linksFailed; }
    bool studentsFailed() const { return m_studentsFailed; }

    // The links' class choices: those of the links' students, "No class" last when some have none.
    QStringList linkClassChoices() const;
    // The stored filter while it is among the choices; otherwise no filter applies.
    std::optional<QString> linkFilter() const;
    void setLinkFilter(std::optional<QString> className);
    // The links shown: all, or those of the filter's class.
    QList<Json> shownLinks() const;

protected:
    QCoro::Task<RecordResult<RecordRows>> fetchMain() override;
    QCoro::Task<std::function<void()>> fetchRest() override;
    void applyMain(RecordRows rows) override;

private:
    QList<Json> m_parents;
    QList<Json> m_links;
    QList<Json> m_students;
    bool m_linksFailed = false;
    bool m_studentsFailed = false;
    std::optional<QString> m_linkFilter;
};

}  // namespace zorvi
