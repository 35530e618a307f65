/*
 * Fetches the proprietor's reports as JSON and converts them to records, returning failures as
 * results. Most operations only name a path, a query and a parser, and proprietorRead does the
 * rest: await the reply, pass on its error, or parse it and turn a parser's exception into the
 * unreadable message. The documents operation chains two requests and merges the second into the
 * first. Operations copy the client pointer into the coroutine they start, so a running read does
 * not depend on the repository object.
 */
#include "shells/proprietor/data/proprietor_repository.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/api/endpoints.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

namespace {

// A plain function pointer suits both the static fromJson and listFrom readers, and lets the
// compiler deduce the record type from the one passed in.
template <typename T>
using ProprietorParser = T (*)(const Json& reply);

// One read: the request's failure as it came, or the parser's record; a parser that throws makes the whole
// reply unreadable.
template <typename T>
QCoro::Task<ApiResult<T>> proprietorRead(std::shared_ptr<ApiClient> api, QString path, QueryMap query,
                                         ProprietorParser<T> parse) {
    // The reply stays in the coroutine's frame while the parser reads it by reference. Path and
    // query are taken by value because the caller's temporaries may be gone once this suspends.
    const ApiResult<Json> reply = co_await api->get(std::move(path), std::move(query));
    if (const ApiError* error = reply.errorIf()) {
        co_return ApiResult<T>(*error);
    }
    try {
        co_return ApiResult<T>(parse(reply.data()));
    } catch (const std::exception&) {
        co_return ApiResult<T>(
            ServerRejection{ProprietorRepository::kUnreadable.toString(), std::nullopt, std::nullopt});
    }
}

// The school's public parent-student documents not yet listed as "public", appended in order; names that are
// empty or already there are left out.
void appendPublicDocuments(QList<ProprietorDocument>& documents, const Json& reply) {
    // A reply without a "data" array adds nothing and counts as no failure.
    const Json* data = field(reply, "data");
    if (!data || !data->is_array()) {
        return;
    }
    const QString kPublic = u"public"_s;
    for (const Json& item : *data) {
        if (!item.is_object()) {
            continue;
        }
        try {
            ProprietorDocument document = ProprietorDocument::fromJson(item, kPublic);
            // The check runs against the growing list, so repeats within this reply are dropped
            // too: if two items share a name, the first is appended and the second finds it. The
            // same name under another audience does not count as listed.
            const bool listed = std::any_of(documents.cbegin(), documents.cend(), [&](const ProprietorDocument& d) {
                return d.audience == kPublic && d.name == document.name;
            });
            if (!document.name.isEmpty() && !listed) {
                documents.append(std::move(document));
            }
        } catch (const std::exception&) {
            // An element that cannot be read is skipped.
        }
    }
}

// The requests run one after the other: when the proprietor's own list fails, its error is
// returned and the public list is never requested.
QCoro::Task<ApiResult<QList<ProprietorDocument>>> mergedDocuments(std::shared_ptr<ApiClient> api) {
    ApiResult<QList<ProprietorDocument>> own = co_await proprietorRead<QList<ProprietorDocument>>(
        api, u"/admin/proprietor/documents/list"_s, {}, &ProprietorDocument::listFrom);
    if (own.errorIf()) {
        co_return own;
    }
    QList<ProprietorDocument> documents = std::move(own).data();
    const ApiResult<Json> publicReply = co_await api->get(u"/admin/settings/documents/parent-students"_s);
    if (!publicReply.errorIf()) {
        appendPublicDocuments(documents, publicReply.data());
    }
    co_return documents;
}

}  // namespace

ProprietorRepository::ProprietorRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

// The operations: path, query, parser.

QCoro::Task<ApiResult<ProprietorDashboard>> ProprietorRepository::dashboard() const {
    return proprietorRead(m_api, u"/admin/proprietor/dashboard"_s, {}, &ProprietorDashboard::fromJson);
}

QCoro::Task<ApiResult<AttendanceSummary>> ProprietorRepository::attendanceSummary() const {
    return proprietorRead(m_api, u"/admin/proprietor/attendance-summary"_s, {}, &AttendanceSummary::fromJson);
}

QCoro::Task<ApiResult<ResultsSummary>> ProprietorRepository::resultsSummary() const {
    return proprietorRead(m_api, u"/admin/proprietor/results-summary"_s, {}, &ResultsSummary::fromJson);
}

QCoro::Task<ApiResult<EnrolmentData>> ProprietorRepository::enrolment() const {
    return proprietorRead(m_api, u"/admin/proprietor/enrolment"_s, {}, &EnrolmentData::fromJson);
}

// All three arguments are texts, so swapping session and term would still compile. The class name
// is encoded because it sits inside the path: a raw slash in "2/B" would split it into two
// segments.
QCoro::Task<ApiResult<ClassPerformance>> ProprietorRepository::classPerformance(QString className, QString session,
                                                                                QString term) const {
    return proprietorRead(m_api, u"/results/class/"_s + Endpoints::encodePathSegment(className) + u"/performance"_s,
                          {{u"term"_s, std::move(term)}, {u"session"_s, std::move(session)}},
                          &ClassPerformance::fromJson);
}

QCoro::Task<ApiResult<FeesSummary>> ProprietorRepository::feesSummary() const {
    return proprietorRead(m_api, u"/admin/proprietor/fees-summary"_s, {}, &FeesSummary::fromJson);
}

QCoro::Task<ApiResult<QList<StatementItem>>> ProprietorRepository::statementsList() const {
    return proprietorRead(m_api, u"/admin/proprietor/statements/list"_s, {}, &StatementItem::listFrom);
}

QCoro::Task<ApiResult<QList<ProprietorDocument>>> ProprietorRepository::documentsList() const {
    return mergedDocuments(m_api);
}

}  // namespace zorvi
