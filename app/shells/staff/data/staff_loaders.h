#pragma once

// The staff feature loaders: one provider per read operation of StaffRepository that a feature screen shows.
// Each follows the loader rule (staffLoad): it watches staffRepositoryProvider, calls its one operation with
// its key's fields and yields the data, or fails with StaffError carrying the ApiError's message; a parse
// failure the operation raises becomes the error as it is. Screens reload a loader by invalidating it.
// Kept loaders live as long as the container; released ones go once no screen watches them.

#include <QList>
#include <QString>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/attendance_record.h"
#include "shells/staff/data/communication_entry.h"
#include "shells/staff/data/library_document.h"
#include "shells/staff/data/qr_records.h"

namespace zorvi {

// The key of attendanceRecordsProvider: no class lists every class.
struct AttendanceRecordsKey {
    std::optional<QString> className;
    QString session;
    QString term;

    bool operator==(const AttendanceRecordsKey&) const = default;
};
size_t qHash(const AttendanceRecordsKey& key, size_t seed = 0);

// Attendance, the communication book, documents and gate QR codes.

// Kept, by class, session and term.
extern const FutureProviderFamily<QList<AttendanceRecord>, AttendanceRecordsKey> attendanceRecordsProvider;
// Kept, by student id.
extern const FutureProviderFamily<QList<CommunicationEntry>, qint64> studentCommunicationsProvider;
// Kept.
extern const FutureProvider<QList<LibraryDocument>> documentLibraryProvider;
extern const FutureProvider<QrStatusResponse> qrStatusProvider;
extern const FutureProvider<QList<QrFailedDelivery>> qrFailedDeliveriesProvider;
// Released when unwatched, by student id.
extern const FutureProviderFamily<QrStudentStatus, qint64> qrStudentStatusProvider;

}  // namespace zorvi
