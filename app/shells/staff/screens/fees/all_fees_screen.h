#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QWidget>
#include <optional>

#include "core/api/term_session.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/finance/fee_records.h"
#include "shells/staff/data/staff_repository.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;
class QListView;

namespace zorvi {

class AsyncPager;
class Button;
class Chip;
class DropDown;
class TermSessionPages;

// The loaded fee records as the list's rows.
class FeeRecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRecords(QList<FeeRecord> records);
    const QList<FeeRecord>& records() const { return m_records; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<FeeRecord> m_records;
};

// The "All Fees" tab: the fee records of the current term and session, narrowed by student and status, with
// a summary of what is owed, paid and held as credit, and two CSV exports of what is loaded. The class only
// feeds the student picker and the export names.
class AllFeesScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kAllClasses{"All classes"};
    static constexpr QLatin1StringView kAllStudents{"All students"};

    explicit AllFeesScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AllFeesScreen() override;

    // Reloads the records and the class list (and a failed roster); completes once the records have settled.
    QCoro::Task<> refresh() override;
    void chooseClass(std::optional<QString> className);
    void chooseStudent(std::optional<qint64> studentId);
    void chooseStatus(const QString& status);
    QCoro::Task<> exportTransactions();
    QCoro::Task<> exportStudentSummary();

    FeeRecordsQuery recordsKey() const;
    DropDown* classPicker() const { return m_classPicker; }
    DropDown* studentPicker() const { return m_studentPicker; }
    QList<Chip*> statusChips() const { return m_chips; }
    AsyncPager* recordsPager() const { return m_records; }
    QLabel* summaryTitle() const { return m_title; }
    QLabel* owedText() const { return m_owed; }
    QLabel* paidText() const { return m_paid; }
    QLabel* creditText() const { return m_credit; }
    QLabel* countLabel() const { return m_countLabel; }
    QLabel* countText() const { return m_count; }
    Button* exportButton() const { return m_export; }
    QListView* list() const { return m_list; }
    FeeRecordListModel* model() const { return m_model; }
    // The details of a record's tile as the list draws them at its width: one or two lines, the second cut
    // short before the amount paid when they need more.
    QStringList tileDetailLines(int row) const;
    bool isExporting() const { return m_exportingSummary || m_exportingTransactions; }

private:
    QWidget* buildFilters();
    QWidget* buildSummary();
    void showClasses();
    void showRoster();
    void listenRecords();
    void showRecords(const AsyncValue<QList<FeeRecord>>& records);
    void showSummary();
    void updateExport();
    void openExportMenu();
    QString exportSuffix() const;

    ProviderContainer& m_container;
    std::optional<TermSession> m_period;
    std::optional<QString> m_class;
    std::optional<qint64> m_student;
    QString m_status;
    bool m_exportingSummary = false;
    bool m_exportingTransactions = false;
    QList<qint64> m_rosterIds;
    std::optional<QString> m_rosterClass;  // the class whose roster is listened to

    TermSessionPages* m_pages = nullptr;
    DropDown* m_classPicker = nullptr;
    DropDown* m_studentPicker = nullptr;
    QList<Chip*> m_chips;
    AsyncPager* m_records = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_owed = nullptr;
    QLabel* m_paid = nullptr;
    QLabel* m_credit = nullptr;
    QLabel* m_countLabel = nullptr;
    QLabel* m_count = nullptr;
    Button* m_export = nullptr;
    QListView* m_list = nullptr;
    FeeRecordListModel* m_model = nullptr;
    Subscription m_termSession;
    Subscription m_classes;
    Subscription m_roster;
    Subscription m_recordList;
    Subscription m_canExport;
};

}  // namespace zorvi
