#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/api/api_result.h"
#include "shells/parent/data/parent_models.h"

namespace zorvi {

class ApiClient;

// The whole REST surface of the parent workspace: one request through the shared ApiClient per operation.
// Every operation completes with an ApiResult and never throws, caches or retries; the client's failures come
// back unchanged. A list key that is missing or not a list reads as an empty list, and a list element that
// cannot be read is skipped.
class ParentRepository {
public:
    explicit ParentRepository(std::shared_ptr<ApiClient> api);

    QCoro::Task<ApiResult<parent::FeeBalance>> childFeeBalance(qint64 studentId) const;
    // This term's payments above 0, the server's last first.
    QCoro::Task<ApiResult<QList<FeePayment>>> childFeeHistory(qint64 studentId) const;
    // Refused unless the reply names both a reference and a checkout address.
    QCoro::Task<ApiResult<PaystackInitResult>> initiatePayment(qint64 studentId, double amount, QString paymentPurpose,
                                                               std::optional<QString> term = std::nullopt,
                                                               std::optional<QString> session = std::nullopt) const;
    QCoro::Task<ApiResult<PaystackStatus>> paymentStatus(QString reference) const;
    // The reply's "settings" object (setting key to value); an empty object when it has none.
    QCoro::Task<ApiResult<Json>> schoolSettings() const;
    // An empty term and no session send no query at all.
    QCoro::Task<ApiResult<QList<ChildSubjectResult>>> childResults(qint64 studentId, QString term,
                                                                   std::optional<QString> session = std::nullopt) const;
    QCoro::Task<ApiResult<QList<ResultPdf>>> childResultPdfs(qint64 studentId) const;
    // Term and session are always sent, empty or not.
    QCoro::Task<ApiResult<QList<ChildAttendanceRecord>>> childAttendance(qint64 studentId, QString term,
                                                                         QString session) const;
    QCoro::Task<ApiResult<ChildAttendanceAnalytics>> childAttendanceAnalytics(qint64 studentId) const;
    QCoro::Task<ApiResult<QList<Announcement>>> allAnnouncements() const;
    // The five latest; the server's "no announcements" refusal is an empty list.
    QCoro::Task<ApiResult<QList<Announcement>>> latestAnnouncements() const;
    QCoro::Task<ApiResult<QList<ClassTeacher>>> allClassTeachers() const;
    QCoro::Task<ApiResult<QList<ChildCommunicationEntry>>> childCommunications(qint64 studentId) const;
    QCoro::Task<ApiResult<QList<ParentDocument>>> publicDocuments() const;
    // Refused while the code has no image.
    QCoro::Task<ApiResult<ChildQrCode>> childQrCode(qint64 studentId) const;

    const std::shared_ptr<ApiClient>& api() const { return m_api; }

    static constexpr QStringView kPaymentPageFailed = u"The payment page could not be created. Try again.";
    static constexpr QStringView kStatusEmpty = u"Payment status response was empty.";
    static constexpr QStringView kQrNotReady = u"The QR code is not available yet.";

private:
    std::shared_ptr<ApiClient> m_api;
};

}  // namespace zorvi
