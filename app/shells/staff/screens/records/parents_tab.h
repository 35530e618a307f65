#pragma once

// The "Parents" tab of School Data: the parents and their links to students, each with search and export, the
// links by class with "Unlink", and the sections that create and update a parent (with the password reset),
// link a parent to a student, and the bulk upload.

#include <QCoroTask>
#include <QSet>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/records/parent_records.h"
#include "shells/staff/data/records/record_rules.h"
#include "shells/staff/screens/records/records_tab_page.h"

namespace zorvi {

class ClassStudentChoice;
class DropDown;
class InlineRetry;
class RecordDateField;
class RecordForm;
class RecordList;
class RecordPickerField;
class ReloadExportRow;
class SchoolRecordsApi;
class TextField;
class WriteWarning;

class ParentsTab : public RecordsTabPage {
    Q_OBJECT
public:
    ParentsTab(ProviderContainer& container, std::shared_ptr<const SchoolRecordsApi> api, QWidget* parent = nullptr);

    ParentRecordsController* controller() const { return m_controller; }
    RecordList* parentList() const { return m_parentList; }
    RecordList* linkList() const { return m_linkList; }
    InlineRetry* linksRetry() const { return m_linksRetry; }
    InlineRetry* studentsRetry() const { return m_studentsRetry; }

    QCoro::Task<> exportParents();
    QCoro::Task<> exportLinks();
    // Asks, then removes the link; while its request runs the row's "Unlink" is busy and refuses a second one.
    QCoro::Task<> unlink(qint64 linkId, QString parentName, QString studentName);
    QCoro::Task<> create();
    QCoro::Task<> pickForUpdate();
    QCoro::Task<> saveUpdate();
    QCoro::Task<> resetPassword();
    QCoro::Task<> link();

protected:
    void render() override;

private:
    QWidget* buildParents();
    QWidget* buildLinks();
    QWidget* buildCreate();
    QWidget* buildUpdate();
    QWidget* buildLink();
    QWidget* linkRow(const Json& link);
    QCoro::Task<> chooseParent(RecordPickerField* field);

    ProviderContainer& m_container;
    ParentRecordsController* m_controller = nullptr;

    ReloadExportRow* m_parentsRow = nullptr;
    RecordList* m_parentList = nullptr;
    InlineRetry* m_linksRetry = nullptr;
    DropDown* m_linkFilter = nullptr;
    ReloadExportRow* m_linksRow = nullptr;
    RecordList* m_linkList = nullptr;
    QSet<qint64> m_unlinking;
    WriteWarning* m_unlinkWarning = nullptr;

    RecordForm* m_createForm = nullptr;
    TextField* m_createName = nullptr;
    TextField* m_createPhone = nullptr;
    RecordDateField* m_createBirth = nullptr;
    WriteWarning* m_createWarning = nullptr;

    RecordPickerField* m_updatePicker = nullptr;
    // The parent as last read, what an update is compared with.
    std::optional<Json> m_updateRecord;
    QWidget* m_updateBox = nullptr;
    RecordForm* m_updateForm = nullptr;
    TextField* m_updateName = nullptr;
    TextField* m_updatePhone = nullptr;
    RecordDateField* m_updateBirth = nullptr;
    WriteWarning* m_updateWarning = nullptr;
    WriteWarning* m_resetWarning = nullptr;

    RecordPickerField* m_linkParent = nullptr;
    InlineRetry* m_studentsRetry = nullptr;
    ClassStudentChoice* m_linkChoice = nullptr;
    WriteWarning* m_linkWarning = nullptr;
};

}  // namespace zorvi
