#include "shells/staff/data/subject_providers.h"

namespace zorvi {

std::optional<QString> sessionTokenOf(const AsyncValue<AuthSession>& session) {
    return session.hasValue() ? session.value().token : std::nullopt;
}

std::shared_ptr<SubjectRepository> makeSubjectRepository(Ref& ref) {
    ref.watch(authSessionProvider, &sessionTokenOf);
    return std::make_shared<SubjectRepository>(ref.watch(apiClientProvider));
}

}  // namespace zorvi
