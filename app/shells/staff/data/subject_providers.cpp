/*
 * Builds the subject repository on the shared client, and derives the right to add subjects from
 * the "result.edit" permission.
 */
#include "shells/staff/data/subject_providers.h"

namespace zorvi {

std::shared_ptr<SubjectRepository> makeSubjectRepository(Ref& ref) {
    // Watched for its effect alone: without it a token change would leave the old repository in
    // use.
    ref.watch(authSessionProvider, &sessionTokenOf);
    return std::make_shared<SubjectRepository>(ref.watch(apiClientProvider));
}

const Provider<std::shared_ptr<SubjectRepository>> subjectRepositoryProvider(&makeSubjectRepository);

const Provider<bool> canManageSubjectsProvider([](Ref& ref) {
    return ref.watch(hasPermissionProvider(QStringLiteral("result.edit")));
});

}  // namespace zorvi
