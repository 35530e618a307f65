#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>

#include "core/api/api_result.h"
#include "shells/staff/data/attendance_record.h"
#include "shells/staff/data/broadcast_records.h"
#include "shells/staff/data/communication_entry.h"
#include "shells/staff/data/library_document.h"
#include "shells/staff/data/qr_records.h"
#include "shells/staff/data/staff_models.h"
#include "shells/staff/data/staff_request.h"

namespace zorvi {

class ApiClient;

// The named filters of StaffRepository::listAttendance; empty ones are not sent.
struct AttendanceFilter {
    QString term{};
    QString session{};
    QString date{};
};

// The named arguments of StaffRepository::qrGenerate.
struct QrGenerateRequest {
    std::optional<QList<qint64>> studentIds{};  // sent only when not empty
    bool resendFailed = false;
};

// The one gateway of the staff workspace to the backend. It holds only the shared client; every operation
// sends one request (listDocuments two) described as a StaffCall, judges the reply by its envelope rule
// and completes with an ApiResult. Refusals, transport failures and unreadable files come back in the
// result; a record without a required field throws StaffParseError instead.
//
// The operations live in one source file per feature (staff_repository_<feature>.cpp).
class StaffRepository {
public:
    explicit StaffRepository(std::shared_ptr<ApiClient> api);

    // Reference data (staff_repository.cpp).

    // The "settings" object; an empty object when it is not one.
    QCoro::Task<ApiResult<Json>> fetchSettings() const;
    // Every element of "classes" as text, a null as "null".
    QCoro::Task<ApiResult<QStringList>> listClasses() const;
    QCoro::Task<ApiResult<QList<Subject>>> listSubjects() const;
    // Every student carries the class asked for, whatever the server wrote.
    QCoro::Task<ApiResult<QList<ClassStudent>>> listClassStudents(QString className) const;
    QCoro::Task<ApiResult<QList<MyClassTeacher>>> listMyClassTeachers() const;

    // Attendance and the communication book (staff_repository_attendance.cpp).

    // A class that is given is sent even when empty.
    QCoro::Task<ApiResult<QList<AttendanceRecord>>> listAttendance(std::optional<QString> className,
                                                                   AttendanceFilter filter = {}) const;
    // Sends only the values given.
    QCoro::Task<ApiResult<std::monostate>> updateAttendance(qint64 recordId, std::optional<QString> status = {},
                                                            std::optional<QString> checkInTime = {},
                                                            std::optional<QString> checkOutTime = {}) const;
    // The whole reply (the caller reads "notification_note").
    QCoro::Task<ApiResult<Json>> manualCheckout(qint64 studentId, qint64 userId, QString checkOutTime,
                                                bool sendNotification) const;
    QCoro::Task<ApiResult<QList<CommunicationEntry>>> listStudentCommunications(qint64 studentId) const;

    // Broadcasts and the document library (staff_repository_broadcast.cpp).

    static constexpr int kMaxBroadcastFiles = 10;
    // Sends the first kMaxBroadcastFiles files as "media1", "media2", …; nothing is sent when one of them
    // cannot be read.
    QCoro::Task<ApiResult<BroadcastResult>> sendBroadcast(QString title, QString message, QString targetType,
                                                          std::optional<QString> department,
                                                          std::optional<QString> leadershipCadre,
                                                          QList<PickedBroadcastFile> files) const;
    // The public documents, then the staff documents; a shelf that fails adds nothing. Never fails.
    QCoro::Task<ApiResult<QList<LibraryDocument>>> listDocuments() const;

    // Gate QR codes (staff_repository_qr.cpp).

    QCoro::Task<ApiResult<QrStatusResponse>> qrStatus() const;
    QCoro::Task<ApiResult<QList<QrFailedDelivery>>> qrFailedDeliveries() const;
    QCoro::Task<ApiResult<QrGenerateResult>> qrGenerate(QrGenerateRequest request = {}) const;
    QCoro::Task<ApiResult<QrResendResult>> qrResend(QList<qint64> studentIds) const;
    QCoro::Task<ApiResult<QrRetryResult>> qrRetryFailed() const;
    QCoro::Task<ApiResult<QrClearResult>> qrClearFailed() const;
    QCoro::Task<ApiResult<QrDeleteResult>> qrDelete(qint64 studentId) const;
    QCoro::Task<ApiResult<QrStudentStatus>> qrStatusForStudent(qint64 studentId) const;
    // The PNG bytes, as the client's byte request gives them.
    QCoro::Task<ApiResult<QByteArray>> qrDownloadBytes(qint64 studentId) const;

private:
    template <typename T>
    QCoro::Task<ApiResult<T>> run(StaffCall call, ReplyReader<T> read) const {
        return sendStaffCall<T>(m_api, std::move(call), std::move(read));
    }

    std::shared_ptr<ApiClient> m_api;
};

}  // namespace zorvi
