#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/auth/auth_providers.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/subject_repository.h"

namespace zorvi {

std::shared_ptr<SubjectRepository> makeSubjectRepository(Ref& ref);

// A new repository around the shared client whenever the client or the session's token changes.
extern const Provider<std::shared_ptr<SubjectRepository>> subjectRepositoryProvider;

// Whether the signed-in user may add subjects.
extern const Provider<bool> canManageSubjectsProvider;

}  // namespace zorvi
