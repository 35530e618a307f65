#pragma once

// What staff change of computer-based exams reaches the student side of the demo, so that an exam published or
// a practice set uploaded on the staff side is what the seeded student then sits. The caller holds the school's
// mutex.

#include <string>

#include "demo_server.h"

namespace zorvi::demo {

// The student side's own seeded exams are numbered from here; exams made on the staff side are numbered below.
constexpr int kFirstStudentExamId = 901;

// Adds or replaces the exam (a staff exam object) with its questions as students see it.
void showExamToStudents(const Json& exam, const Json& questions);
void removeExamFromStudents(int examId);
// Adds or replaces the practice set of the subject and class.
void showPracticeSetToStudents(const std::string& subject, const std::string& className, int durationMinutes,
                               const Json& questions);
// The highest exam id below the limit that a kept student attempt names (0: none), so that a new staff exam never
// takes the number of an exam a student already sat.
int studentExamIdsBelow(int limit);
// Removes a student's attempt (a reset on the staff side), so the student can sit the exam again.
void forgetStudentAttempt(int attemptId);

// JS1's seeded exams as students see them (with their questions, options keyed "a" to "d"), and what other students
// sat of them (attempts by id, with their answers): the staff side seeds the same exams and attempts from these.
Json seededExams();
Json seededExamAttempts();
// The marking of an attempt (its "answers" by question id) against the questions: score, total, missed, skipped.
Json examAnalysis(const Json& questions, const Json& attempt);

// A student's submitted attempt of a staff exam, as the teacher's results list it (teaching_routes.cpp): added,
// or replaced when it is there already; nothing for an exam the staff side does not hold.
void recordSubmittedAttempt(const Json& attempt, const Json& analysis);

}  // namespace zorvi::demo
