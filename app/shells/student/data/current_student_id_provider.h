#pragma once

#include <QtGlobal>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/student/data/student_providers.h"

namespace zorvi {

// The id of the student signed in through the student sign-in; none otherwise. The root view's session
// effect gives the outbox its owner ("student", the scope's) in student mode only while a student is
// signed in.
extern const Provider<std::optional<qint64>> currentStudentIdProvider;

}  // namespace zorvi
