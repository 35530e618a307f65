#pragma once

// The "Students" tab of School Data: the roll by view and class with search and export, and the sections that
// create, update, assign a parent to, promote and deactivate a student, and the bulk upload.

#include <QCoroTask>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/records/record_rules.h"
#include "shells/staff/screens/records/records_tab_page.h"

namespace zorvi {

class BulkCard;
class CircularProgress;
class DropDown;
class InlineRetry;
class RecordActionButton;
class RecordDateField;
class RecordForm;
class RecordList;
class RecordPickerField;
class ReloadExportRow;
class SchoolRecordsApi;
class SegmentedButton;
class ClassStudentChoice;
class StudentRecordsController;
class TextField;
class WriteWarning;

class StudentsTab : public RecordsTabPage {
    Q_OBJECT
public:
    StudentsTab(ProviderContainer& container, std::shared_ptr<const SchoolRecordsApi> api, QWidget* parent = nullptr);

    StudentRecordsController* controller() const { return m_controller; }
    RecordList* recordList() const { return m_list; }
    // The Update section's loaded record, when one is.
    const std::optional<Json>& loadedRecord() const { return m_record; }

    QCoro::Task<> exportShown();
    QCoro::Task<> create();
    QCoro::Task<> saveUpdate();
    QCoro::Task<> assignParent();
    QCoro::Task<> promote();
    QCoro::Task<> deactivate();
    // Fetches the chosen student's record for the update form; a reply for a student since left is dropped.
    QCoro::Task<> loadStudent(RecordOption option);

protected:
    void render() override;

private:
    QWidget* buildList();
    QWidget* buildCreate();
    QWidget* buildUpdate();
    QWidget* buildAssign();
    QWidget* buildPromote();
    QWidget* buildDeactivate();
    QCoro::Task<> chooseParent(RecordPickerField* field);
    void fillUpdateForm();
    void renderUpdate();
    void renderPromote();

    ProviderContainer& m_container;
    StudentRecordsController* m_controller = nullptr;

    SegmentedButton* m_view = nullptr;
    InlineRetry* m_inactiveRetry = nullptr;
    DropDown* m_classFilter = nullptr;
    ReloadExportRow* m_reloadExport = nullptr;
    RecordList* m_list = nullptr;

    RecordForm* m_createForm = nullptr;
    TextField* m_createName = nullptr;
    DropDown* m_createClass = nullptr;
    RecordDateField* m_createBirth = nullptr;
    TextField* m_createAdmission = nullptr;
    DropDown* m_createGender = nullptr;
    InlineRetry* m_createParentsRetry = nullptr;
    RecordPickerField* m_createParent = nullptr;
    WriteWarning* m_createWarning = nullptr;

    ClassStudentChoice* m_updateChoice = nullptr;
    CircularProgress* m_recordLoading = nullptr;
    QWidget* m_updateFormBox = nullptr;
    RecordForm* m_updateForm = nullptr;
    TextField* m_updateName = nullptr;
    DropDown* m_updateClass = nullptr;
    RecordDateField* m_updateBirth = nullptr;
    TextField* m_updateAdmission = nullptr;
    DropDown* m_updateGender = nullptr;
    WriteWarning* m_updateWarning = nullptr;
    std::optional<Json> m_record;
    bool m_loadingRecord = false;
    // Each choice of a student asks for its record; only the reply to the latest one is kept.
    int m_recordRequest = 0;

    ClassStudentChoice* m_assignChoice = nullptr;
    InlineRetry* m_assignParentsRetry = nullptr;
    RecordPickerField* m_assignParent = nullptr;
    WriteWarning* m_assignWarning = nullptr;

    ClassStudentChoice* m_promoteChoice = nullptr;
    DropDown* m_newClass = nullptr;
    std::optional<QString> m_chosenNewClass;
    WriteWarning* m_promoteWarning = nullptr;

    ClassStudentChoice* m_deactivateChoice = nullptr;
    WriteWarning* m_deactivateWarning = nullptr;
    BulkCard* m_bulk = nullptr;
};

}  // namespace zorvi
