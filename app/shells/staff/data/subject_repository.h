#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "core/api/api_result.h"
#include "shells/staff/data/staff_models.h"

namespace zorvi {

class ApiClient;

// The outcome of adding a subject.
struct SubjectCreation {
    bool created = true;  // false: the server already had the subject
    Subject subject;

    bool operator==(const SubjectCreation&) const = default;
};

// Adds school subjects. Holds only the shared client.
class SubjectRepository {
public:
    explicit SubjectRepository(std::shared_ptr<ApiClient> api);

    // Sends the name as given. A reply without a "subject" object is refused with the server's message or
    // "Could not add the subject."; a subject without a numeric id throws StaffParseError.
    QCoro::Task<ApiResult<SubjectCreation>> create(QString subjectName) const;

private:
    std::shared_ptr<ApiClient> m_api;
};

}  // namespace zorvi
