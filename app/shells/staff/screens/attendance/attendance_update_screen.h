#pragma once

#include <QHash>
#include <optional>

#include "shells/staff/screens/attendance/attendance_records_frame.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class Button;
class DropDown;
class TextField;
class WriteWarning;

// One stored record to correct: collapsed, the name, class · date and the stored status; opened, the status
// picker and the two time fields, set once from the record when the editor is made, and "Save". A save
// sends what differs from the record as last stored.
class AttendanceRecordEditor : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceRecordEditor(const AttendanceRecord& record, QWidget* parent = nullptr);

    const AttendanceRecord& record() const { return m_record; }
    // The record as last stored (a reload, or a correction the server took): what a save compares with.
    // What was chosen and typed stays.
    void setStored(const AttendanceRecord& record);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // This record is being saved / any record of the page is.
    void setSaving(bool thisOne, bool any);

    // What a save sends: the status when it differs from the stored one, and each time trimmed unless empty or
    // equal to the stored one.
    std::optional<QString> statusToSend() const;
    std::optional<QString> checkInToSend() const;
    std::optional<QString> checkOutToSend() const;

    QWidget* header() const { return m_header; }
    DropDown* statusPicker() const { return m_status; }
    TextField* checkInField() const { return m_checkIn; }
    TextField* checkOutField() const { return m_checkOut; }
    Button* saveButton() const { return m_save; }

Q_SIGNALS:
    void saveRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AttendanceRecord m_record;
    bool m_expanded = false;
    QWidget* m_header = nullptr;
    QLabel* m_storedStatus = nullptr;
    QWidget* m_body = nullptr;
    DropDown* m_status = nullptr;
    TextField* m_checkIn = nullptr;
    TextField* m_checkOut = nullptr;
    Button* m_save = nullptr;
};

// The Update tab: one editor per stored record of the class in force; each correction goes straight to the
// server, and a successful one reloads every list of records (this one and the Records tab's). One that may have
// been made reloads them too, under a warning kept over the list until the next save.
class AttendanceUpdateScreen : public AttendanceRecordsFrame {
    Q_OBJECT
public:
    explicit AttendanceUpdateScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QList<AttendanceRecordEditor*> editors() const;
    AttendanceRecordEditor* editor(qint64 recordId) const { return m_editors.value(recordId); }
    std::optional<qint64> savingId() const { return m_savingId; }
    WriteWarning* writeWarning() const { return m_warning; }

    QCoro::Task<> saveRecord(qint64 recordId);

protected:
    void showRecords(const QList<AttendanceRecord>& records) override;

private:
    void updateSaving();

    WriteWarning* m_warning = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QHash<qint64, AttendanceRecordEditor*> m_editors;
    QList<qint64> m_order;
    std::optional<qint64> m_savingId;
};

}  // namespace zorvi
