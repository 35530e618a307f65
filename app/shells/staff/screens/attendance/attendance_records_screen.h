#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "shells/staff/screens/attendance/attendance_records_frame.h"

class QListView;

namespace zorvi {

class Button;

// The stored records as a list: one row per record, read by the delegate.
class AttendanceRecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRecords(QList<AttendanceRecord> records);
    const QList<AttendanceRecord>& records() const { return m_records; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The line under the name: class " · " date, then " · in " and " · out " with the times there are.
    static QString detailLine(const AttendanceRecord& record);

private:
    QList<AttendanceRecord> m_records;
};

// Paints a record row: the name over the detail line, and the status chip on the right (present green, late
// amber, absent red, anything else grey; compared without case, shown as stored).
class AttendanceRecordDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QColor statusColor(const QString& status);
};

// The Records tab: the stored records of the current term and session for the class in force, and, for users
// with the export right, "Export CSV" into the documents folder ("attendance_exports"), opened when done.
class AttendanceRecordsScreen : public AttendanceRecordsFrame {
    Q_OBJECT
public:
    explicit AttendanceRecordsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QListView* listView() const { return m_view; }
    AttendanceRecordListModel* model() const { return m_model; }
    QWidget* exportRow() const { return m_exportRow; }
    Button* exportButton() const { return m_export; }
    bool isExporting() const { return m_exporting; }

    QCoro::Task<> exportCsv();

protected:
    void showRecords(const QList<AttendanceRecord>& records) override;

private:
    void setExporting(bool exporting);

    QListView* m_view = nullptr;
    AttendanceRecordListModel* m_model = nullptr;
    QWidget* m_exportRow = nullptr;
    Button* m_export = nullptr;
    bool m_exporting = false;
    Subscription m_exportRight;
};

}  // namespace zorvi
