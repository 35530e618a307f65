#include "shells/staff/data/staff_loaders.h"

#include "shells/staff/data/staff_providers.h"

namespace zorvi {

size_t qHash(const AttendanceRecordsKey& key, size_t seed) {
    return qHashMulti(seed, key.className.has_value(), key.className.value_or(QString()), key.session, key.term);
}

// The table of loaders: provider, lifetime and key, and the one repository operation it reads.

const FutureProviderFamily<QList<AttendanceRecord>, AttendanceRecordsKey> attendanceRecordsProvider(
    [](Ref& ref, AttendanceRecordsKey key) {
        return loadFromStaffRepository(ref, [&key](const StaffRepository& r) {
            return r.listAttendance(key.className, {.term = key.term, .session = key.session});
        });
    });

const FutureProviderFamily<QList<CommunicationEntry>, qint64> studentCommunicationsProvider(
    [](Ref& ref, qint64 studentId) {
        return loadFromStaffRepository(
            ref, [studentId](const StaffRepository& r) { return r.listStudentCommunications(studentId); });
    });

const FutureProvider<QList<LibraryDocument>> documentLibraryProvider([](Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.listDocuments(); });
});

const FutureProvider<QrStatusResponse> qrStatusProvider(
    [](Ref& ref) { return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.qrStatus(); }); });

const FutureProvider<QList<QrFailedDelivery>> qrFailedDeliveriesProvider([](Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.qrFailedDeliveries(); });
});

const FutureProviderFamily<QrStudentStatus, qint64> qrStudentStatusProvider(
    [](Ref& ref, qint64 studentId) {
        return loadFromStaffRepository(ref,
                                       [studentId](const StaffRepository& r) { return r.qrStatusForStudent(studentId); });
    },
    Lifetime::AutoDispose);

}  // namespace zorvi
