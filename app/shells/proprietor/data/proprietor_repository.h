#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

#include "core/api/api_client.h"
#include "core/api/api_result.h"
#include "shells/proprietor/data/proprietor_models.h"

namespace zorvi {

// The proprietor workspace's eight reads: one GET each through the shared client, the whole reply handed to
// its record's reader. Nothing is cached and nothing throws: a failed request comes back as it was, and a reply
// that cannot be read at all as kUnreadable.
class ProprietorRepository {
public:
    explicit ProprietorRepository(std::shared_ptr<ApiClient> api);

    QCoro::Task<ApiResult<proprietor::ProprietorDashboard>> dashboard() const;
    QCoro::Task<ApiResult<proprietor::AttendanceSummary>> attendanceSummary() const;
    QCoro::Task<ApiResult<proprietor::ResultsSummary>> resultsSummary() const;
    QCoro::Task<ApiResult<proprietor::EnrolmentData>> enrolment() const;
    QCoro::Task<ApiResult<proprietor::ClassPerformance>> classPerformance(QString className, QString session,
                                                                          QString term) const;
    QCoro::Task<ApiResult<proprietor::FeesSummary>> feesSummary() const;
    QCoro::Task<ApiResult<QList<proprietor::StatementItem>>> statementsList() const;
    // The proprietor's documents, then the school's public ones not already listed as "public". The second list
    // never fails the whole: without it the first stands alone.
    QCoro::Task<ApiResult<QList<proprietor::ProprietorDocument>>> documentsList() const;

    const std::shared_ptr<ApiClient>& api() const { return m_api; }

    static constexpr QStringView kUnreadable = u"The server sent data the app could not read.";

private:
    std::shared_ptr<ApiClient> m_api;
};

}  // namespace zorvi
