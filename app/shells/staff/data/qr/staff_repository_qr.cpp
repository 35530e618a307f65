// Gate QR codes: statistics, generation, resending, the failed-delivery queue, one student's code and its
// image. Generation and delivery can take minutes on the server, hence the long receive time-outs.

#include "core/api/api_client.h"
#include "core/api/endpoints.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Ten minutes, used by the three requests that make or send codes: generate, resend and retry.
// Clearing, deleting and the reads leave the time-out unset.
constexpr std::chrono::milliseconds kDeliveryTimeout = 600s;

// Starts from an explicit array because a default Json is null: with no ids the body then carries
// [] and not null.
Json idList(const QList<qint64>& ids) {
    Json list = Json::array();
    for (const qint64 id : ids) {
        list.push_back(id);
    }
    return list;
}

}  // namespace

// Uses parsedBody because the statistics and the class rows lie side by side in the reply, under
// two keys that QrStatusResponse::fromJson picks out itself.
QCoro::Task<ApiResult<QrStatusResponse>> StaffRepository::qrStatus() const {
    return run(
        {.path = u"/admin/qr/status"_s, .envelope = Envelope::Success, .fallback = u"Could not load QR statistics."_s},
        parsedBody<QrStatusResponse>());
}

// Here the rows lie under "data", so the list is read from that key instead of from the body as a
// whole.
QCoro::Task<ApiResult<QList<QrFailedDelivery>>> StaffRepository::qrFailedDeliveries() const {
    return run({.path = u"/admin/qr/failed"_s,
                .envelope = Envelope::Success,
                .fallback = u"Could not load failed deliveries."_s},
               recordsAt<QrFailedDelivery>("data"));
}

QCoro::Task<ApiResult<QrGenerateResult>> StaffRepository::qrGenerate(QrGenerateRequest request) const {
    Json body = Json::object();
    // An empty list is treated like no list: "student_ids" is left out in both cases, so the
    // server cannot tell them apart. A caller whose selection is empty must therefore not count on
    // this request doing nothing.
    if (request.studentIds && !request.studentIds->isEmpty()) {
        body["student_ids"] = idList(*request.studentIds);
    }
    // Sent in every request, also when false.
    body["resend_failed"] = request.resendFailed;
    // The body is moved into the request, so every key has to be set before this point.
    return run({.method = u"POST"_s,
                .path = u"/admin/qr/generate"_s,
                .json = std::move(body),
                .receiveTimeout = kDeliveryTimeout,
                .envelope = Envelope::Success,
                .fallback = u"Could not generate QR codes."_s},
               parsedBody<QrGenerateResult>());
}

QCoro::Task<ApiResult<QrResendResult>> StaffRepository::qrResend(QList<qint64> studentIds) const {
    // Unlike qrGenerate, this sends "student_ids" even when the list is empty. The double braces
    // matter: the inner pair is read as a key and its value, which makes the body an object; with
    // single braces it would be an array of two elements.
    return run({.method = u"POST"_s,
                .path = u"/admin/qr/resend"_s,
                .json = Json{{"student_ids", idList(studentIds)}},
                .receiveTimeout = kDeliveryTimeout,
                .envelope = Envelope::Success,
                .fallback = u"Could not resend QR codes."_s},
               parsedBody<QrResendResult>());
}

// Names no students: the body is an empty object, so which deliveries are retried is left to the
// server. The reply counts rows skipped for want of a parent, which qrRetrySummary reports.
QCoro::Task<ApiResult<QrRetryResult>> StaffRepository::qrRetryFailed() const {
    return run({.method = u"POST"_s,
                .path = u"/admin/qr/retry-failed"_s,
                .json = Json::object(),
                .receiveTimeout = kDeliveryTimeout,
                .envelope = Envelope::Success,
                .fallback = u"Could not retry failed deliveries."_s},
               parsedBody<QrRetryResult>());
}

// Also posts an empty object, but without the long time-out.
QCoro::Task<ApiResult<QrClearResult>> StaffRepository::qrClearFailed() const {
    return run({.method = u"POST"_s,
                .path = u"/admin/qr/clear-failed"_s,
                .json = Json::object(),
                .envelope = Envelope::Success,
                .fallback = u"Could not clear failed deliveries."_s},
               parsedBody<QrClearResult>());
}

// The student is named by the path alone; no body is sent.
QCoro::Task<ApiResult<QrDeleteResult>> StaffRepository::qrDelete(qint64 studentId) const {
    return run({.method = u"DELETE"_s,
                .path = Endpoints::qrDelete(studentId),
                .envelope = Envelope::Success,
                .fallback = u"Could not delete the QR code."_s},
               parsedBody<QrDeleteResult>());
}

QCoro::Task<ApiResult<QrStudentStatus>> StaffRepository::qrStatusForStudent(qint64 studentId) const {
    // The fallback text names the student, so for id 42 it reads "No QR code found for student
    // 42." The text given to recordAt is separate and speaks of an empty status.
    return run({.path = Endpoints::qrStatusForStudent(studentId),
                .envelope = Envelope::Success,
                .fallback = u"No QR code found for student %1."_s.arg(studentId)},
               recordAt<QrStudentStatus>("data", u"Server returned an empty QR status."_s, WithBody::Yes));
}

QCoro::Task<ApiResult<QByteArray>> StaffRepository::qrDownloadBytes(qint64 studentId) const {
    // Goes to the API client directly instead of through run(), because the reply is image bytes
    // and not a JSON body to be parsed into a record. No fallback text is supplied here.
    return m_api->sendGetBinary(Endpoints::qrDownload(studentId));
}

}  // namespace zorvi
