#pragma once

// What staff change of computer-based exams reaches the student side of the demo, so that an exam published or
// a practice set uploaded on the staff side is what the seeded student then sits. The caller holds the school's
// mutex.

#include <string>

#include "demo_server.h"

namespace zorvi::demo {

// Adds or replaces the exam (a staff exam object) with its questions as students see it.
void showExamToStudents(const Json& exam, const Json& questions);
void removeExamFromStudents(int examId);
// Adds or replaces the practice set of the subject and class.
void showPracticeSetToStudents(const std::string& subject, const std::string& className, int durationMinutes,
                               const Json& questions);

}  // namespace zorvi::demo
