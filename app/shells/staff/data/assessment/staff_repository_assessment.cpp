// Assessment sections, the profile of each section and the frozen terms: the assessment profile page's
// operations.

#include "core/api/endpoints.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Sections are read from and posted to the same path. Freezes differ: the list comes from the
// plural path, while adding and removing go to the singular one.
const QString kSectionsPath = u"/results/admin/assessment/sections"_s;
const QString kFreezesPath = u"/results/admin/assessment/freezes"_s;
const QString kFreezePath = u"/results/admin/assessment/freeze"_s;

// These replies count only with "success" true; a refusal names its "message" alone.
std::optional<ServerRejection> refusal(const Json& body, const QString& fallback) {
    // No value means the reply was accepted. Otherwise the caller's fallback text stands in when
    // the reply has no message of its own, and the whole body goes along with the rejection.
    if (flagField(body, "success")) {
        return std::nullopt;
    }
    return ServerRejection{optionalFieldText(body, "message").value_or(fallback), std::nullopt, body};
}

// Puts the refusal check in front of a reader, so `read` only sees bodies that report success.
// Both arguments are moved into the returned function because it is run later, when the reply has
// arrived.
template <typename T>
ReplyReader<T> succeeded(QString fallback, std::function<ApiResult<T>(const Json&)> read) {
    return [fallback = std::move(fallback), read = std::move(read)](const Json& body) -> ApiResult<T> {
        if (std::optional<ServerRejection> refused = refusal(body, fallback)) {
            return *refused;
        }
        return read(body);
    };
}

// For writes whose reply carries nothing to keep: success becomes an empty value and the rest of
// the body is ignored.
ReplyReader<std::monostate> succeededOnly(QString fallback) {
    return succeeded<std::monostate>(std::move(fallback), [](const Json&) { return std::monostate{}; });
}

QueryMap freezeScope(const QString& section, const QString& term, const QString& session) {
    return {{u"section"_s, section}, {u"term"_s, term}, {u"session"_s, session}};
}

}  // namespace

QCoro::Task<ApiResult<AssessmentSections>> StaffRepository::loadAssessmentSections() const {
    return run<AssessmentSections>({.path = kSectionsPath},
                                   succeeded<AssessmentSections>(u"Could not load sections."_s, [](const Json& body) {
                                       // A successful reply without an object in "data" is not an
                                       // error here: fromData() takes the null pointer and answers
                                       // with its single "default" section.
                                       return AssessmentSections::fromData(presentField(body, "data"));
                                   }));
}

QCoro::Task<ApiResult<std::monostate>> StaffRepository::saveAssessmentSections(Json document) const {
    return run<std::monostate>({.method = u"POST"_s, .path = kSectionsPath, .json = std::move(document)},
                               succeededOnly(u"Could not save sections."_s));
}

// A load can fail in three ways after the reply has come: it does not report success, it has no
// object in "data", or the object cannot be parsed. Each becomes a rejection with a text, so the
// caller handles them alike.
QCoro::Task<ApiResult<AssessmentProfile>> StaffRepository::loadSectionProfile(QString sectionKey) const {
    return run<AssessmentProfile>(
        {.path = Endpoints::assessmentProfile(sectionKey)},
        succeeded<AssessmentProfile>(
            u"Could not load the profile."_s, [](const Json& body) -> ApiResult<AssessmentProfile> {
                const Json* data = presentField(body, "data");
                if (!data || !data->is_object()) {
                    return ServerRejection{u"Server returned an empty profile."_s, std::nullopt, body};
                }
                try {
                    // Only StaffParseError is turned into a rejection; another exception type
                    // would pass through this reader.
                    return AssessmentProfile::fromServer(*data);
                } catch (const StaffParseError& error) {
                    // Shown in place of the editor rather than left loading.
                    return ServerRejection{QString::fromUtf8(error.what()), std::nullopt, body};
                }
            }));
}

// Posts to the same endpoint that loadSectionProfile() reads. The reply yields no profile, so a
// caller that wants the stored version has to load it afterwards.
QCoro::Task<ApiResult<std::monostate>> StaffRepository::saveSectionProfile(QString sectionKey, Json profile) const {
    return run<std::monostate>(
        {.method = u"POST"_s, .path = Endpoints::assessmentProfile(sectionKey), .json = std::move(profile)},
        succeededOnly(u"Could not save the profile."_s));
}

QCoro::Task<ApiResult<QList<AssessmentFreeze>>> StaffRepository::listAssessmentFreezes() const {
    return run<QList<AssessmentFreeze>>(
        {.path = kFreezesPath}, succeeded<QList<AssessmentFreeze>>(u"Could not load freezes."_s, [](const Json& body) {
            QList<AssessmentFreeze> freezes;
            // Missing data, or data that is not an array, gives an empty list and not an error,
            // and items that are not objects are passed over.
            if (const Json* data = presentField(body, "data"); data && data->is_array()) {
                for (const Json& item : *data) {
                    if (item.is_object()) {
                        freezes.append(AssessmentFreeze::fromJson(item));
                    }
                }
            }
            return freezes;
        }));
}

QCoro::Task<ApiResult<std::monostate>> StaffRepository::freezeAssessmentTerm(QString section, QString term,
                                                                             QString session) const {
    // Each inner pair begins with a string, so nlohmann reads the list as an object with three
    // members rather than as an array.
    Json body{{"section", section.toStdString()}, {"term", term.toStdString()}, {"session", session.toStdString()}};
    return run<std::monostate>({.method = u"POST"_s, .path = kFreezePath, .json = std::move(body)},
                               succeededOnly(u"Could not freeze the term."_s));
}

QCoro::Task<ApiResult<std::monostate>> StaffRepository::removeAssessmentFreeze(QString section, QString term,
                                                                               QString session) const {
    // The three values that name the freeze travel in the query here, whereas
    // freezeAssessmentTerm() sends the same three in a JSON body.
    return run<std::monostate>(
        {.method = u"DELETE"_s, .path = kFreezePath, .query = freezeScope(section, term, session)},
        succeededOnly(u"Could not remove the freeze."_s));
}

}  // namespace zorvi
