/*
 * Gives each parent operation one request through the shared client and one reader that turns the
 * JSON reply into typed records. The operations don't wait themselves: they hand the pending
 * request, the client and the reader to readReply or readWriteReply and return the resulting task.
 * The exception is latestAnnouncements, whose helper awaits the request here because it has to
 * look at an error before the reply is read. List readers leave out elements they can't read,
 * while readers of a single record may refuse the reply with a message. The client pointer is the
 * only state.
 */
#include "shells/parent/data/parent_repository.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "core/api/api_client.h"
#include "core/api/endpoints.h"
#include "core/api/read_reply.h"
#include "core/format/json_fields.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

using ListKeys = std::vector<std::string_view>;

// The repository's own refusal of an accepted reply: the message alone.
ServerRejection refused(QStringView message) {
    // Both optional details stay empty, because this refusal is made here and not taken from a
    // server's error reply.
    return ServerRejection{message.toString(), std::nullopt, std::nullopt};
}

// The value of the first key that holds a list, or none.
const Json* firstList(const Json& reply, const ListKeys& keys) {
    // The order of the keys is their priority, and a key with some other kind of value is passed
    // over. With "records" holding an object and "data" a list, the list under "data" is used; an
    // empty list under "records" would win and end the search.
    for (const std::string_view key : keys) {
        const Json* value = presentField(reply, key);
        if (value && value->is_array()) {
            return value;
        }
    }
    return nullptr;
}

// The records of the first key that holds a list (none: an empty list); elements that are not objects, or that
// the record cannot be read from, are skipped.
template <typename T>
QList<T> recordsOfFirstList(const Json& reply, const ListKeys& keys) {
    QList<T> records;
    const Json* list = firstList(reply, keys);
    if (!list) {
        return records;
    }
    // The server's order is kept, which paidOnly depends on when it reverses the payments.
    for (const Json& item : *list) {
        if (!item.is_object()) {
            continue;
        }
        try {
            records.append(T::fromJson(item));
        } catch (const std::exception&) {
            // An element that cannot be read is left out; the rest of the list stands.
        }
    }
    return records;
}

// The keys are moved into the reader because it runs once the reply is there, when the operation
// that named them may have returned.
template <typename T>
ReplyReader<QList<T>> listAt(ListKeys keys) {
    return
        [keys = std::move(keys)](const Json& reply) { return ApiResult<QList<T>>(recordsOfFirstList<T>(reply, keys)); };
}

// An exception from T::fromJson is not caught here, unlike in the list readers: there is no rest
// of a list to save, so it passes to whoever runs the reader.
template <typename T>
ReplyReader<T> wholeReply() {
    return [](const Json& reply) { return ApiResult<T>(T::fromJson(reply)); };
}

// The record read from the whole reply, refused with the message unless it is usable.
template <typename T>
ReplyReader<T> wholeReplyWhen(bool (*usable)(const T&), QStringView refusal) {
    // The refusal is captured as a view, so its text must outlive the reader; the callers pass the
    // class's constexpr constants. The test is a plain function pointer, so a lambda given for it
    // can't capture anything.
    return [usable, refusal](const Json& reply) -> ApiResult<T> {
        T record = T::fromJson(reply);
        if (!usable(record)) {
            return refused(refusal);
        }
        return record;
    };
}

// Zero and negative amounts are removed before the order is turned round: amounts 500, 0, 200 come
// back as 200, 500.
QList<FeePayment> paidOnly(QList<FeePayment> payments) {
    payments.removeIf([](const FeePayment& payment) { return !(payment.amountPaid > 0); });
    std::reverse(payments.begin(), payments.end());
    return payments;
}

// The list under "announcements" or "data"; else "data" as one announcement; else none.
QList<Announcement> latestFrom(const Json& reply) {
    static const ListKeys kKeys{"announcements", "data"};
    // A list of either key settles the matter even when it is empty: an empty "announcements"
    // beside an object in "data" gives no announcements, not the one in "data".
    if (firstList(reply, kKeys)) {
        return recordsOfFirstList<Announcement>(reply, kKeys);
    }
    const Json* one = presentField(reply, "data");
    if (one && one->is_object()) {
        try {
            return {Announcement::fromJson(*one)};
        } catch (const std::exception&) {
            // A single announcement that can't be read counts as none, just as an unreadable
            // element of a list is skipped.
            return {};
        }
    }
    return {};
}

// Both parameters are taken by value so that they live in the coroutine's frame. The client is
// held there until the request is answered, even if the repository is dropped meanwhile.
QCoro::Task<ApiResult<QList<Announcement>>> latestOrNone(std::shared_ptr<ApiClient> api,
                                                         QCoro::Task<ApiResult<Json>> request) {
    const ApiResult<Json> reply = co_await request;
    static_cast<void>(api);
    // The match needs a server rejection and ignores letter case, so "No announcements found" and
    // "no announcement yet" both become an empty list. Any other failure, or a rejection with
    // other words, is passed on as it came.
    if (const ApiError* error = reply.errorIf()) {
        // The server refuses an empty list with a message; that is no failure to the parent.
        if (error->isServerRejection() && error->message().toLower().contains("no announcement"_L1)) {
            co_return QList<Announcement>();
        }
        co_return ApiResult<QList<Announcement>>(*error);
    }
    co_return latestFrom(reply.data());
}

// Only the name is kept; the other fields of the item are ignored.
ParentDocument documentFrom(const Json& item) {
    return ParentDocument{fieldText(item, "name")};
}

}  // namespace

ParentRepository::ParentRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

// The operations, one request and one reader each.

QCoro::Task<ApiResult<parent::FeeBalance>> ParentRepository::childFeeBalance(qint64 studentId) const {
    return readReply(m_api, m_api->get(Endpoints::feeBalance(studentId)), wholeReply<parent::FeeBalance>());
}

QCoro::Task<ApiResult<QList<FeePayment>>> ParentRepository::childFeeHistory(qint64 studentId) const {
    // The server is asked to limit the records to the current term; nothing here checks the term
    // again. The result type is spelled out because it can't be deduced from a bare lambda.
    return readReply<QList<FeePayment>>(
        m_api, m_api->get(Endpoints::feeStudentRecords(studentId), {{u"current_term_only"_s, u"true"_s}}),
        [](const Json& reply) {
            return ApiResult<QList<FeePayment>>(
                paidOnly(recordsOfFirstList<FeePayment>(reply, {"records", "payments", "data"})));
        });
}

QCoro::Task<ApiResult<PaystackInitResult>> ParentRepository::initiatePayment(qint64 studentId, double amount,
                                                                             QString paymentPurpose,
                                                                             std::optional<QString> term,
                                                                             std::optional<QString> session) const {
    Json body{{"student_id", studentId}, {"amount", amount}, {"payment_purpose", paymentPurpose.toStdString()}};
    // An absent term and an empty one are treated alike: the field is left out, so the server is
    // never sent an empty "term". The same goes for the session below.
    if (term && !term->isEmpty()) {
        body["term"] = term->toStdString();
    }
    if (session && !session->isEmpty()) {
        body["session"] = session->toStdString();
    }
    // This is the only operation that changes something on the server, and so the only one read
    // through readWriteReply.
    return readWriteReply(
        m_api, m_api->post(u"/admin/fee/paystack/init"_s, std::move(body)),
        wholeReplyWhen<PaystackInitResult>(
            [](const PaystackInitResult& r) { return !r.reference.isEmpty() && !r.checkoutUrl.isEmpty(); },
            kPaymentPageFailed));
}

QCoro::Task<ApiResult<PaystackStatus>> ParentRepository::paymentStatus(QString reference) const {
    return readReply<PaystackStatus>(m_api, m_api->get(Endpoints::paystackStatus(reference)),
                                     [](const Json& reply) -> ApiResult<PaystackStatus> {
                                         // A missing or non-object "data" is refused instead of
                                         // being read as a default status, so the caller can tell
                                         // an empty answer from a real payment state.
                                         const Json* data = presentField(reply, "data");
                                         if (!data || !data->is_object()) {
                                             return refused(kStatusEmpty);
                                         }
                                         return PaystackStatus::fromJson(*data);
                                     });
}

QCoro::Task<ApiResult<Json>> ParentRepository::schoolSettings() const {
    return readReply<Json>(m_api, m_api->get(u"/results/admin/settings/all"_s), [](const Json& reply) {
        // Falling back to an empty object lets callers look up a setting without first asking
        // whether there were any settings.
        const Json* settings = presentField(reply, "settings");
        return ApiResult<Json>(settings && settings->is_object() ? *settings : Json::object());
    });
}

QCoro::Task<ApiResult<QList<ChildSubjectResult>>> ParentRepository::childResults(qint64 studentId, QString term,
                                                                                 std::optional<QString> session) const {
    QueryMap query;
    // Only filled values become query pairs: "First Term" with an empty session sends the term
    // alone.
    if (!term.isEmpty()) {
        query.append({u"term"_s, term});
    }
    if (session && !session->isEmpty()) {
        query.append({u"session"_s, *session});
    }
    return readReply(m_api, m_api->get(Endpoints::resultsStudent(studentId), std::move(query)),
                     listAt<ChildSubjectResult>({"results", "data"}));
}

QCoro::Task<ApiResult<QList<ResultPdf>>> ParentRepository::childResultPdfs(qint64 studentId) const {
    return readReply(m_api, m_api->get(Endpoints::resultsStudent(studentId) + u"/pdfs"_s), listAt<ResultPdf>({"data"}));
}

QCoro::Task<ApiResult<QList<ChildAttendanceRecord>>> ParentRepository::childAttendance(qint64 studentId, QString term,
                                                                                       QString session) const {
    return readReply(m_api,
                     m_api->get(Endpoints::attendanceStudentHistory(studentId),
                                {{u"term"_s, std::move(term)}, {u"session"_s, std::move(session)}}),
                     listAt<ChildAttendanceRecord>({"records", "data"}));
}

QCoro::Task<ApiResult<ChildAttendanceAnalytics>> ParentRepository::childAttendanceAnalytics(qint64 studentId) const {
    return readReply<ChildAttendanceAnalytics>(
        m_api, m_api->get(Endpoints::attendanceStudentAnalytics(studentId)), [](const Json& reply) {
            // "data" is tried only when "analytics" is not present. With neither, the record is
            // read from an empty object, so the reply still succeeds with whatever fromJson gives
            // for missing fields.
            const Json* analytics = presentField(reply, "analytics");
            if (!analytics) {
                analytics = presentField(reply, "data");
            }
            return ApiResult<ChildAttendanceAnalytics>(
                ChildAttendanceAnalytics::fromJson(analytics ? *analytics : Json::object()));
        });
}

QCoro::Task<ApiResult<QList<Announcement>>> ParentRepository::allAnnouncements() const {
    return readReply(m_api, m_api->get(u"/admin/communication/announcement/all"_s),
                     listAt<Announcement>({"announcements", "data"}));
}

QCoro::Task<ApiResult<QList<Announcement>>> ParentRepository::latestAnnouncements() const {
    // The limit is left to the server; the list is not cut here if more than five come back.
    return latestOrNone(m_api, m_api->get(u"/admin/communication/announcement/latest"_s, {{u"limit"_s, u"5"_s}}));
}

QCoro::Task<ApiResult<QList<ClassTeacher>>> ParentRepository::allClassTeachers() const {
    return readReply(m_api, m_api->get(u"/admin/class-teachers/"_s), listAt<ClassTeacher>({"class_teachers", "data"}));
}

QCoro::Task<ApiResult<QList<ChildCommunicationEntry>>> ParentRepository::childCommunications(qint64 studentId) const {
    return readReply(m_api, m_api->get(Endpoints::communicationStudent(studentId)),
                     listAt<ChildCommunicationEntry>({"communications", "data"}));
}

QCoro::Task<ApiResult<QList<ParentDocument>>> ParentRepository::publicDocuments() const {
    return readReply<QList<ParentDocument>>(m_api, m_api->get(u"/admin/settings/documents/parent-students"_s),
                                            [](const Json& reply) {
                                                QList<ParentDocument> documents;
                                                // Only "data" is looked at, and elements that are
                                                // not objects are skipped: an object, a string and
                                                // another object give two documents.
                                                const Json* data = presentField(reply, "data");
                                                if (data && data->is_array()) {
                                                    for (const Json& item : *data) {
                                                        if (item.is_object()) {
                                                            documents.append(documentFrom(item));
                                                        }
                                                    }
                                                }
                                                return ApiResult<QList<ParentDocument>>(std::move(documents));
                                            });
}

QCoro::Task<ApiResult<ChildQrCode>> ParentRepository::childQrCode(qint64 studentId) const {
    // A reply without an image becomes a failed result carrying kQrNotReady, so a successful
    // result is one whose code has an image.
    return readReply(m_api, m_api->get(Endpoints::parentChildQr(studentId)),
                     wholeReplyWhen<ChildQrCode>([](const ChildQrCode& code) { return code.hasImage(); }, kQrNotReady));
}

}  // namespace zorvi
