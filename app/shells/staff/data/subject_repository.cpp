/*
 * Posts a new subject's name and turns the reply into a SubjectCreation. The request goes through
 * sendStaffCall, and the lambda handed to it judges the body: a "subject" object becomes the
 * result, anything else a rejection.
 */
#include "shells/staff/data/subject_repository.h"

#include "shells/staff/data/staff_request.h"

namespace zorvi {

using namespace Qt::StringLiterals;

SubjectRepository::SubjectRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

QCoro::Task<ApiResult<SubjectCreation>> SubjectRepository::create(QString subjectName) const {
    const QString fallback = u"Could not add the subject."_s;
    // create returns the task without awaiting it, so its locals may be gone when the reply
    // arrives; the lambda therefore holds its own copy of the fallback.
    return sendStaffCall<SubjectCreation>(m_api,
                                          {.method = u"POST"_s,
                                           .path = u"/results/admin/subjects"_s,
                                           .json = Json{{"subject_name", subjectName.toStdString()}},
                                           .envelope = Envelope::Success,
                                           .fallback = fallback},
                                          [fallback](const Json& body) -> ApiResult<SubjectCreation> {
                                              const Json* subject = presentField(body, "subject");
                                              if (!subject || !subject->is_object()) {
                                                  return rejectionFrom(body, fallback);
                                              }
                                              const Json* created = presentField(body, "created");
                                              // Only an explicit false counts as "already there".
                                              // With "created": false, existed is true and the
                                              // result's created is false; a missing key or a
                                              // non-boolean such as 0 leaves created true.
                                              const bool existed =
                                                  created && created->is_boolean() && !created->get<bool>();
                                              return SubjectCreation{!existed, Subject::fromJson(*subject)};
                                          });
}

}  // namespace zorvi
