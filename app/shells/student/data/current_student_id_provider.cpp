/*
 * Derives the signed-in student's id from currentStudentProvider by watching it, giving none while
 * no student is set.
 */
#include "shells/student/data/current_student_id_provider.h"

namespace zorvi {

const Provider<std::optional<qint64>> currentStudentIdProvider([](Ref& ref) -> std::optional<qint64> {
    const std::optional<Student> student = ref.watch(currentStudentProvider);
    return student ? std::optional<qint64>(student->id) : std::nullopt;
});

}  // namespace zorvi
