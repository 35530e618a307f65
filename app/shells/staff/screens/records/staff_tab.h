#pragma once

// The "Staff" tab of School Data: the staff list by filter with search and export, and the sections that create,
// update (with the "Active" switch and the password reset) and deactivate a staff member, and the bulk upload.
// The role title is editable, and sent, only for those who may set it.

#include <QCoroTask>
#include <QMap>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/records/record_rules.h"
#include "shells/staff/data/records/staff_records.h"
#include "shells/staff/screens/records/records_tab_page.h"

class QCheckBox;

namespace zorvi {

class DropDown;
class RecordDateField;
class RecordForm;
class RecordList;
class RecordPickerField;
class ReloadExportRow;
class SchoolRecordsApi;
class SegmentedButton;
class TextField;
class WriteWarning;

// The thirteen fields of a staff form, built once for the create form and once for the update form.
struct StaffFormFields {
    RecordForm* form = nullptr;
    QMap<QString, TextField*> texts;
    QMap<QString, RecordDateField*> dates;
    DropDown* gender = nullptr;
    QWidget* box = nullptr;

    StaffFields values(bool active) const;
    void fill(const Json& record);
    void clear();
};

class StaffTab : public RecordsTabPage {
    Q_OBJECT
public:
    StaffTab(ProviderContainer& container, std::shared_ptr<const SchoolRecordsApi> api, bool canSetRoleTitle,
             QWidget* parent = nullptr);

    StaffRecordsController* controller() const { return m_controller; }
    RecordList* recordList() const { return m_list; }
    const StaffFormFields& createFields() const { return m_create; }
    const StaffFormFields& updateFields() const { return m_update; }
    QCheckBox* activeSwitch() const { return m_active; }
    RecordPickerField* updatePicker() const { return m_updatePicker; }
    RecordPickerField* deactivatePicker() const { return m_deactivatePicker; }

    void setCanSetRoleTitle(bool allowed);

    QCoro::Task<> exportShown();
    QCoro::Task<> create();
    QCoro::Task<> pickForUpdate();
    QCoro::Task<> pickForDeactivation();
    QCoro::Task<> saveUpdate();
    QCoro::Task<> resetPassword();
    QCoro::Task<> deactivate();

protected:
    void render() override;

private:
    StaffFormFields buildFields(const QString& prefix);
    QWidget* buildList();
    QWidget* buildCreate();
    QWidget* buildUpdate();
    QWidget* buildDeactivate();
    void renderRoleTitle();
    void renderUpdate();

    ProviderContainer& m_container;
    StaffRecordsController* m_controller = nullptr;
    bool m_canSetRoleTitle = false;
    SegmentedButton* m_view = nullptr;
    ReloadExportRow* m_reloadExport = nullptr;
    RecordList* m_list = nullptr;
    StaffFormFields m_create;
    WriteWarning* m_createWarning = nullptr;
    StaffFormFields m_update;
    RecordPickerField* m_updatePicker = nullptr;
    // The member as last read, what an update is compared with.
    std::optional<Json> m_updateRecord;
    QWidget* m_updateBox = nullptr;
    QCheckBox* m_active = nullptr;
    WriteWarning* m_updateWarning = nullptr;
    WriteWarning* m_resetWarning = nullptr;
    RecordPickerField* m_deactivatePicker = nullptr;
    WriteWarning* m_deactivateWarning = nullptr;
};

}  // namespace zorvi
