#pragma once

#include <QtGlobal>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/student/data/student_providers.h"

namespace zorvi {

// The id of the student signed in through the student sign-in; none otherwise. The root view's session
// effect makes it the outbox owner ("student:<id>") in student mode.
inline const auto currentStudentIdProvider = Provider<std::optional<qint64>>([](Ref& ref) -> std::optional<qint64> {
    const std::optional<Student> student = ref.watch(currentStudentProvider);
    return student ? std::optional<qint64>(student->id) : std::nullopt;
});

}  // namespace zorvi
