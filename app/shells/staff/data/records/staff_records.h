#pragma once

// The Staff tab without its widgets: the staff list with its load and filter, and the rules of its forms: the
// twelve text keys, the bodies of a create and of an update (the role title only for those who may set it), the
// picker options and the export.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "shells/staff/data/records/records_tab_controller.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

// The list's filter: "active", "inactive" or "all".
enum class StaffView { active, inactive, all };

// The twelve text keys of the staff form, in form order.
const QStringList& staffFieldKeys();
// Whether a key of the form holds a date ("date_joined", "date_of_birth").
bool isStaffDateKey(const QString& key);
// The record's value for a form field: the date part of a date, the trimmed text of the others.
QString staffFieldValue(const Json& record, const QString& key);

// What a staff form holds: the text of each key, the gender chosen (empty for none) and the "Active" switch.
struct StaffFields {
    QMap<QString, QString> texts;
    QString gender;
    bool active = true;
};

// A new record: each key's trimmed text when not empty ("role_title" only with canSetRoleTitle), the gender
// when chosen; never "active_status".
Json staffCreateBody(const StaffFields& fields, bool canSetRoleTitle);
// The changed values that are not empty; "active_status" as 1 or 0 when the switch differs from the record.
Json staffChanges(const Json& record, const StaffFields& fields, bool canSetRoleTitle);

QList<Json> staffInView(const QList<Json>& rows, StaffView view);
// "<n> active of <m>".
QString staffCountText(const QList<Json>& rows);
bool staffMatches(const Json& record, const QString& search);
// Staff ID, department, role title and phone number, those not empty, joined by "  •  ".
QString staffRowSubtitle(const Json& record);
QStringList staffExportHeader();

class StaffRecordsController : public RecordsTabController {
    Q_OBJECT
public:
    explicit StaffRecordsController(std::shared_ptr<const SchoolRecordsApi> api, QObject* parent = nullptr);

    const QList<Json>& rows() const { return m_rows; }
    StaffView view() const { return m_view; }
    void setView(StaffView view);
    QList<Json> shownList() const { return staffInView(m_rows, m_view); }

protected:
    QCoro::Task<RecordResult<RecordRows>> fetchMain() override;
    void applyMain(RecordRows rows) override;

private:
    QList<Json> m_rows;
    StaffView m_view = StaffView::active;
};

}  // namespace zorvi
