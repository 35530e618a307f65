// Teaching: computer-based exams (authoring, uploads, attempts, grading, corrections), lesson plans (lists,
// uploads with attachments, review, the bulk ZIP download and its log) and the daily motivational messages.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "demo_files.h"
#include "demo_png.h"
#include "exam_bridge.h"
#include "kept_books.h"
#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// Answers staff requests from one book in memory, which is seeded on first use, can be replaced by
// the kept copy, and is saved whole by savedTeaching. Handlers look up a row by id, check its
// state and change it in place; exam changes are then passed to the student side, and submitted
// papers come back through recordSubmittedAttempt. A pointer to a row holds only until its vector
// grows or shrinks. Ids come from the counters in the book, which must give numbers not yet in
// use.
struct TeachingBook {
    std::vector<Json> exams;
    // The number of questions is also written into the exam's own "cbt_question_count", which
    // publishing checks, so a change to a list here must update that field too, as addQuestions
    // does.
    std::map<int, std::vector<Json>> questions;                          // by exam id
    std::vector<Json> attempts;                                          // with "exam_id" and "missed"
    std::vector<Json> plans;                                             // lesson plans in full, with "staff_id"
    // The bytes live apart from the plan, whose "attachments" list holds names, paths and sizes.
    // Adding or removing a file therefore takes two steps, one here and one in the plan, joined by
    // the plan id and the file name.
    std::map<std::pair<int, std::string>, std::string> attachmentFiles;  // (plan id, name) -> bytes
    // Lets an upload that is sent again find the plan its first sending made. It is saved with the
    // book, so a retry after a restart is still recognised.
    std::map<std::string, int> uploadedPlans;                            // client_request_id -> plan id
    std::vector<Json> bulkLog;                                           // newest first
    std::vector<Json> motivational;
    // Each counter holds the next number to give and moves on when used. restoreTeaching raises
    // them above the ids in a kept copy, so a new row cannot take an id that a restored one has.
    int nextExamId = 1;
    int nextQuestionId = 1;
    int nextPlanId = 1;
    int nextLogId = 1;
};

// "What is n + n?" with the answer among four options.
Json question(TeachingBook& book, int n) {
    const std::string letters = "ABCD";
    // Moves the right answer from letter to letter as n grows. For n = 5 the answer is index 1, so
    // the options are A 9, B 10, C 11 and D 12, and B is correct.
    const int answer = n % 4;
    Json options = Json::object();
    for (int i = 0; i < 4; ++i) {
        // The option at the answer's index gets 2n exactly, and the others differ from it by their
        // distance in letters, so no two options are equal and one is right.
        options[std::string(1, letters[i])] = std::to_string(2 * n + (i - answer));
    }
    // Takes a fresh id from the book even when the caller does not store the question there, as
    // with practice sets, so ids stay distinct across both uses.
    return Json{{"id", book.nextQuestionId++},
                {"question_number", n},
                {"question_text", "<p>What is " + std::to_string(n) + " + " + std::to_string(n) + "?</p>"},
                {"options", options},
                {"correct_option", std::string(1, letters[answer])}};
}

// Appends generated questions to an exam and numbers them on from those it has. With 3 questions
// present and a count of 8, the new ones are numbers 4 to 11.
void addQuestions(TeachingBook& book, int examId, int count) {
    auto& list = book.questions[examId];
    const int first = static_cast<int>(list.size());
    for (int n = first + 1; n <= first + count; ++n) {
        list.push_back(question(book, n));
    }
    // The exam row carries its own count, which the exam list shows and publishing tests against
    // zero. Without this update an exam with questions would still be refused.
    for (Json& exam : book.exams) {
        if (exam["id"] == examId) {
            exam["cbt_question_count"] = static_cast<int>(list.size());
        }
    }
}

// Gives a pointer into the book, or null when no exam has the id. The pointer must not be used
// after an exam is added or erased, since the vector may move its rows.
Json* examById(TeachingBook& book, int id) {
    for (Json& exam : book.exams) {
        if (exam["id"] == id) {
            return &exam;
        }
    }
    return nullptr;
}

// The student side's copy of the exam follows it, with its questions (none yet for an exam without).
void showToStudents(const TeachingBook& book, const Json& exam) {
    // Uses find because the book is const here and because an exam without questions should not
    // gain an empty entry just by being shown.
    const auto questions = book.questions.find(exam["id"].get<int>());
    // Sends the exam and its questions together, so a handler that has changed several things
    // calls this once, after the last change.
    showExamToStudents(exam, questions != book.questions.end() ? Json(questions->second) : Json::array());
}

// Gives null for an unknown id and writes no reply, which lets a caller choose its own 404 text,
// as the attachment removal does. The pointer holds until the list of plans changes.
Json* planById(TeachingBook& book, int id) {
    for (Json& plan : book.plans) {
        if (plan["id"] == id) {
            return &plan;
        }
    }
    return nullptr;
}

// The exam or plan named by the path's first number; otherwise replies 404 and gives nothing.
Json* examOfPath(TeachingBook& book, const httplib::Request& req, httplib::Response& res) {
    // The route's pattern must capture the id as its first group. Routes with a second group, such
    // as the action or the file name, keep the id first for this reason.
    Json* exam = examById(book, toInt(req.matches[1].str()));
    if (!exam) {
        // The reply is already written when null comes back, so the handler only has to return; a
        // second reply would overwrite this one.
        fail(res, 404, "Exam not found.");
    }
    return exam;
}

// The counterpart of examOfPath for plans: a null result means that the 404 has been written and
// the handler must stop.
Json* planOfPath(TeachingBook& book, const httplib::Request& req, httplib::Response& res) {
    Json* plan = planById(book, toInt(req.matches[1].str()));
    if (!plan) {
        fail(res, 404, "Lesson plan not found.");
    }
    return plan;
}

// Rounds to the nearest kilobyte by adding half of one before dividing. 1023 stays "1023 B", 1536
// becomes (1536 + 512) / 1024 = 2 KB, and 48213 becomes 47 KB.
std::string sizeText(std::size_t bytes) {
    return bytes < 1024 ? std::to_string(bytes) + " B" : std::to_string((bytes + 512) / 1024) + " KB";
}

// A student's submitted attempt as the teacher's results list it.
Json attemptRow(const StaffSchool& staff, const Json& exam, const Json& attempt, const Json& analysis) {
    // A student who is not found gives null, and the row then has an empty name and admission
    // number instead of the attempt being lost.
    const Student* student = findStudent(staff, jsonInt(attempt.value("student_id", Json())));
    const int correct = jsonInt(analysis.value("score", Json()));
    const int total = jsonInt(analysis.value("total", Json()));
    // Scales the correct answers to the exam's share and rounds to one decimal: the factor 10 goes
    // in before round and comes out after it. With 2 of 3 correct and a share of 40, 266.67 rounds
    // to 267 and gives 26.7. A total of zero counts as 1, so there is no division by zero.
    const double cbt = std::round(correct * 10.0 / std::max(1, total) * jsonReal(exam["cbt_share"])) / 10;
    // Without an essay part the paper is complete; otherwise it waits for the essay's grade.
    const bool essay = jsonReal(exam["essay_share"]) > 0;
    // The essay fields start as null, which means not marked yet and differs from a mark of 0.
    // "final_score" is null too while an essay is outstanding; the grade route fills all of them
    // in.
    return Json{{"id", attempt["id"]},
                {"exam_id", exam["id"]},
                {"student_id", attempt["student_id"]},
                {"student_name", student ? student->name : ""},
                {"admission_number", student ? student->admissionNumber : ""},
                {"mode", attempt.value("mode", "exam")},
                {"status", "submitted"},
                {"cbt_correct", correct},
                {"cbt_total", total},
                {"essay_raw", nullptr},
                {"essay_max", nullptr},
                {"cbt_derived", cbt},
                {"essay_derived", nullptr},
                {"final_score", essay ? Json(nullptr) : Json(cbt)},
                {"submitted_at", attempt.value("submitted_at", localStamp())},
                {"missed", analysis.value("missed", Json::array())}};
}

// One exam book with the student side: JS1's seeded exams, with their questions and what students sat of them,
// and a draft of the staff side's own.
void seedExams(TeachingBook& book, const StaffSchool& staff) {
    const SchoolCalendar& calendar = schoolCalendar();
    // Turns an exam in the student side's shape into the staff side's row and stores its questions
    // with it. Both the seeded exams and the draft go through it, so they end up with the same
    // fields.
    const auto exam = [&](int id, const Json& shown, const std::string& status, bool essay,
                          const std::string& createdAt) {
        // The shares are fixed for seeded exams: 40 for the computer-based part and 20 for an
        // essay, marked out of 40 on paper. Without an essay both essay numbers are zero, which is
        // what attemptRow uses to decide that a paper is complete.
        book.exams.push_back(Json{{"id", id},
                                  {"subject", shown["subject"]},
                                  {"class_name", shown["class_name"]},
                                  {"term", shown["term"]},
                                  {"session", shown["session"]},
                                  {"duration_minutes", shown["duration_minutes"]},
                                  {"total_obtainable", 60.0},
                                  {"cbt_share", 40.0},
                                  {"essay_share", essay ? 20.0 : 0.0},
                                  {"essay_max", essay ? 40.0 : 0.0},
                                  {"status", status},
                                  {"essay_enabled", shown.value("essay_visible", true)},
                                  {"cbt_question_count", shown["questions"].size()},
                                  {"has_essay", essay ? 1 : 0},
                                  {"created_at", createdAt}});
        std::vector<Json>& questions = book.questions[id];
        int number = 0;
        // Takes a copy of each question, because the source is const and the staff side adds
        // "question_number". Numbers follow the order of the list, starting at 1.
        for (Json q : shown["questions"]) {
            q["question_number"] = ++number;
            questions.push_back(std::move(q));
        }
    };
    const Json shown = seededExams();
    for (const Json& e : shown) {
        // A seeded exam is of the current term when the names agree, and otherwise it is taken to
        // be of the previous one. Only the creation date depends on this choice.
        const SchoolTerm& term = e["term"] == calendar.current.name ? calendar.current : calendar.previous;
        // Whether the exam has an essay is read from its pages: an empty list means none. Creation
        // is put three days before the term resumed, so the exam exists before its students sit
        // it.
        exam(e["id"].get<int>(), e, e["status"].get<std::string>(), !e["pages"].empty(),
             dayAfter(term.resumption, -3) + "T10:00:00");
    }
    // This draft takes its id from the book's counter, while the exams above bring the ids the
    // student side knows them by. It has no questions, so publishing it is refused until some are
    // uploaded.
    exam(book.nextExamId++,
         Json{{"subject", "English Language"},
              {"class_name", "JS2"},
              {"term", calendar.current.name},
              {"session", calendar.current.session},
              {"duration_minutes", 45},
              {"questions", Json::array()}},
         "draft", false, calendar.schoolDay(3) + "T10:00:00");
    // Questions uploaded later are numbered after the seeded ones.
    book.nextQuestionId = 100;

    // Held in a named variable because items() only refers to the object it is called on. Looping
    // over items() of a temporary would read an object that no longer exists.
    const Json sat = seededExamAttempts();
    for (const auto& [key, attempt] : sat.items()) {
        const int examId = attempt["exam_id"].get<int>();
        // The result is used without a check, as is the lookup by id below, so a seeded attempt
        // must name one of the seeded exams.
        const auto shownExam =
            std::find_if(shown.begin(), shown.end(), [examId](const Json& e) { return e["id"] == examId; });
        // Scores the paper against the questions as the student side holds them, then builds the
        // row just as for a paper handed in later, so seeded and live attempts look alike.
        Json row =
            attemptRow(staff, *examById(book, examId), attempt, examAnalysis((*shownExam)["questions"], attempt));
        book.attempts.push_back(std::move(row));
    }
    // The first paper has its essay marked: 30 of 40.
    Json& graded = book.attempts.front();
    // The essay's 30 of 40 on a share of 20 gives 30 / 40 * 20 = 15, the derived mark set here. A
    // computer-based mark of 30 would make the final score 45. These figures have to change
    // together with the shares given to seeded exams.
    const double cbt = jsonReal(graded["cbt_derived"]);
    graded.update(Json{{"essay_raw", 30.0},
                       {"essay_max", 40.0},
                       {"essay_derived", 15.0},
                       {"final_score", cbt + 15.0},
                       {"status", "graded"}});
}

// One file of a plan, as the plan lists it: the path is where it downloads from.
Json attachmentEntry(int planId, const std::string& name, std::size_t size, bool sourcePlan) {
    // The path is read back by the download route, which takes the plan id and the name out of it.
    // A change to its form here needs the same change in that route's pattern.
    return Json{{"filename", name},
                {"path", "/admin/lesson-plans/" + std::to_string(planId) + "/attachments/" + name},
                {"size", size},
                {"size_formatted", sizeText(size)},
                {"is_lesson_plan_pdf", false},
                {"is_source_plan", sourcePlan}};
}

Json planJson(TeachingBook& book, int staffId, const char* teacher, const char* subject, const char* className,
              int week, const char* status, const std::string& session) {
    // Takes the id first, because the file stored further down is keyed by it. The finished plan
    // is returned but not added to the book, so the caller has to store it.
    const int id = book.nextPlanId++;
    // Monday to Friday of the week of this term; a week the term cannot have still gets a real day.
    const std::string& termStart = schoolCalendar().current.resumption;
    // Counts days from the start of term to the week's first day: week 1 gives 0 and week 3 gives
    // 14. The clamp keeps dates sensible for uploads too, where the week comes from a form; week 0
    // is dated like week 1, though the plan still shows the number it was given.
    const int monday = 7 * (std::clamp(week, 1, 53) - 1);
    const std::string day = dayAfter(termStart, monday);
    // Fields that depend on the status are set to agree with it: a draft has no submission time,
    // and only an approved plan names a supervisor. The rest is sample text that an upload partly
    // replaces.
    Json plan{{"id", id},
              {"staff_id", staffId},
              {"teacher_name", teacher},
              {"title", std::string(subject) + " week " + std::to_string(week)},
              {"subject", subject},
              {"class_name", className},
              {"week", week},
              {"period", 1 + week % 3},
              {"term", schoolCalendar().current.name},
              {"session", session},
              {"status", status},
              {"submitted_at", std::string(status) == "draft" ? Json(nullptr) : Json(day + "T07:30:00")},
              {"feedback", nullptr},
              {"start_date", day},
              {"end_date", dayAfter(termStart, monday + 4)},
              {"topic", week == 1 ? "Fractions" : "Decimals"},
              {"objectives", "Pupils can add and compare fractions."},
              {"materials", "Fraction cards, chalk board"},
              {"activities", "Group work with fraction cards."},
              {"assessment", "Five short questions at the end of the lesson."},
              {"lesson_content", "Equivalent fractions, then adding fractions with equal denominators."},
              {"supervisor_name", std::string(status) == "approved" ? Json("Adaeze Okafor") : Json(nullptr)},
              {"attachments", Json::array()},
              {"deleted_attachments", Json::array()},
              {"lesson_date", day},
              {"theme", "Numbers"},
              {"sub_topic", "Equivalent fractions"},
              {"lesson_time", "08:00"},
              {"duration", "40 minutes"},
              {"objective_cognitive", "Explain what equivalent fractions are."},
              {"objective_affective", "Work patiently in groups."},
              {"objective_psychomotor", "Fold paper into halves and quarters."},
              {"rationale", "Fractions underpin ratio and percentage."},
              {"cross_curricular", "Home economics: sharing recipes."},
              {"life_application", "Sharing food fairly."},
              {"prerequisite_knowledge", "Division of whole numbers."},
              {"use_of_technology", "None"},
              {"grouping_mode", "Groups of four"},
              {"reference_materials", "New General Mathematics, JS1, chapter 4"},
              {"lesson_steps", Json::array({Json{{"minutes", "5"},
                                                 {"teacher", "Reviews division"},
                                                 {"student", "Answer orally"},
                                                 {"outcome", "Recall"}},
                                            Json{{"minutes", "25"},
                                                 {"teacher", "Demonstrates with cards"},
                                                 {"student", "Build equal fractions"},
                                                 {"outcome", "Understanding"}}})},
              {"evaluation", "Which is larger, 2/3 or 3/5?"},
              {"homework", "Exercise 4.2, questions 1 to 10."},
              {"board_summary", "a/b = (a×n)/(b×n)"},
              {"key_vocabulary", "numerator, denominator, equivalent"}};
    // Joins the subject and the week, so Mathematics in week 2 gives "Mathematics_week2.docx". An
    // upload reads this name back from the plan to remove the generated file.
    const std::string name = std::string(subject) + "_week" + std::to_string(week) + ".docx";
    const std::string file = wordTable({{"Week", "Topic"}, {std::to_string(week), plan["topic"].get<std::string>()}});
    // Stores the bytes in the book at once, before the plan itself is there. The list entry added
    // next uses the same id and name, since that pair is what the download routes look up.
    book.attachmentFiles[{id, name}] = file;
    plan["attachments"].push_back(attachmentEntry(id, name, file.size(), true));
    return plan;
}

// The plan's week of the term (its dates and submission) moved to the week of another term.
void moveToTerm(Json& plan, const SchoolTerm& term) {
    // Uses the same clamp and seven-day steps as planJson, but from the other term's first day.
    // Week 3 starts 14 days after that term resumed.
    const std::string day = dayAfter(term.resumption, 7 * (std::clamp(plan["week"].get<int>(), 1, 53) - 1));
    plan.update(Json{{"term", term.name},
                     {"session", term.session},
                     {"start_date", day},
                     {"end_date", dayAfter(day, 4)},
                     {"lesson_date", day}});
    // A draft's null submission time stays null. A plan that was submitted gets the first morning
    // of its new week, so that its time does not fall in a different term from its dates.
    if (plan["submitted_at"].is_string()) {
        plan["submitted_at"] = day + "T07:30:00";
    }
}

// The name of a bulk download's file: the term, the session and when.
std::string archiveName(const SchoolTerm& term, const std::string& day, const std::string& clock) {
    std::string stamp = day + clock;
    // Drops the separators, so the time 10:15:00 adds "101500" to the name and no colon is left,
    // which Windows does not allow in file names.
    std::erase_if(stamp, [](char c) { return c == '-' || c == ':'; });
    std::string name = "lesson_plans_" + term.name + "_" + term.session + "_" + stamp + ".zip";
    std::replace(name.begin(), name.end(), ' ', '_');
    // A session written with a slash would otherwise read as a folder in the file name, so the
    // slash becomes a hyphen. Spaces have become underscores just before.
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

void seedPlans(TeachingBook& book, const StaffSchool& staff) {
    const std::string session = staff.settings.value("current_session", "");
    const SchoolCalendar& calendar = schoolCalendar();
    // The weeks this term has begun: a seeded plan is of one of them.
    const int weeksBegun = static_cast<int>(calendar.schoolDays.size() + 4) / 5;
    // Caps a wanted week at the weeks begun, which are the school days rounded up to fives: 6 days
    // give (6 + 4) / 5 = 2, so week(3) is then 2. Before the first school day the count is 0, and
    // the inner max still gives week 1.
    const auto week = [weeksBegun](int n) { return std::min(n, std::max(1, weeksBegun)); };
    book.plans.push_back(planJson(book, 2, "Musa Bello", "Mathematics", "JS1", week(1), "approved", session));
    book.plans.push_back(planJson(book, 2, "Musa Bello", "Mathematics", "JS1", week(2), "pending", session));
    book.plans.push_back(planJson(book, 2, "Musa Bello", "Mathematics", "JS1", week(3), "draft", session));
    // Kept in a variable so that the feedback is in place before the plan is copied into the book.
    // A rejected plan should carry feedback, as the reject route demands.
    Json rejected = planJson(book, 2, "Musa Bello", "English Language", "JS1", 1, "rejected", session);
    rejected["feedback"] = "Add the assessment questions and the homework.";
    book.plans.push_back(rejected);
    // The draft was uploaded as a file only; the rejected plan carries neither a file nor the template's fields.
    withoutTemplateFields(book.plans[book.plans.size() - 2]);
    // Relies on the order above: the rejected plan was added last and the draft just before it.
    // Adding a plan in between would strip the fields from the wrong one.
    withoutTemplateFields(book.plans.back());
    book.plans.back()["attachments"] = Json::array();
    book.plans.push_back(planJson(book, 5, "Kemi Alade", "Basic Science", "Primary 5", 1, "pending", session));
    book.plans.push_back(planJson(book, 1, "Adaeze Okafor", "Computer Studies", "JS2", 1, "approved", session));
    // The review queue also holds a plan sent before submission times were kept and one whose teacher has no name.
    Json untimed = planJson(book, 5, "Kemi Alade", "English Language", "Primary 5", week(2), "pending", session);
    // The key is removed, not set to null, so that summaryOf leaves it out of the reply
    // altogether. This gives clients a case where the field is absent as well as the drafts where
    // it is null.
    untimed.erase("submitted_at");
    book.plans.push_back(untimed);
    Json unnamed = planJson(book, 2, "", "Basic Science", "JS1", week(2), "pending", session);
    // The name is absent here, not an empty string. If this plan is approved and downloaded,
    // planArchive falls back to an empty cell for it.
    unnamed.erase("teacher_name");
    book.plans.push_back(unnamed);
    // The library: approved plans across subjects, classes and terms.
    const auto approvedIn = [&](int staffId, const char* teacher, const char* subject, const char* className, int n,
                                const SchoolTerm& term) {
        // planJson dates a plan in the current term, so the plan is moved before it is stored. The
        // session passed in is replaced by that of the target term as well.
        Json plan = planJson(book, staffId, teacher, subject, className, n, "approved", session);
        moveToTerm(plan, term);
        book.plans.push_back(plan);
    };
    approvedIn(5, "Kemi Alade", "English Language", "Primary 5", 1, calendar.previous);
    approvedIn(5, "Kemi Alade", "Basic Science", "Primary 5", 2, calendar.previous);
    approvedIn(2, "Musa Bello", "Mathematics", "JS2", 3, calendar.previous);
    // The previous term is over, so its plans above use plain week numbers. This one is in the
    // current term and goes through week() to avoid a week that has not begun.
    approvedIn(2, "Musa Bello", "Basic Science", "JS1", week(3), calendar.current);
    // The downloads of the two terms before this one, each on its closing day.
    const SchoolTerm before = calendarOf(dayAfter(calendar.previous.resumption, -1)).current;
    // Rows are added oldest first so that ids rise with time; the swap below then puts the newer
    // one in front. The sizes shown agree with sizeText, which turns 48213 into 47 KB.
    book.bulkLog.push_back(Json{{"id", book.nextLogId++},
                                {"session", before.session},
                                {"term", before.name},
                                {"file_name", archiveName(before, before.closing, "10:15:00")},
                                {"file_size", 48213},
                                {"file_size_formatted", "47 KB"},
                                {"plan_count", 12},
                                {"downloaded_by_name", "Adaeze Okafor"},
                                {"downloaded_at", before.closing + "T10:15:00"}});
    book.bulkLog.push_back(Json{{"id", book.nextLogId++},
                                {"session", calendar.previous.session},
                                {"term", calendar.previous.name},
                                {"file_name", archiveName(calendar.previous, calendar.previous.closing, "14:30:00")},
                                {"file_size", 1536},
                                {"file_size_formatted", "2 KB"},
                                {"plan_count", 1},
                                {"downloaded_by_name", "Adaeze Okafor"},
                                {"downloaded_at", calendar.previous.closing + "T14:30:00"}});
    // The order matters to readers: the status route takes the first row as the last download, and
    // the history route lists from the front.
    std::swap(book.bulkLog[0], book.bulkLog[1]);  // newest first
    // These three groups are the whole set, since the update route changes a slot but does not add
    // one. The parents' slot shows a message that was never written: empty text and a null time.
    book.motivational = {Json{{"group", "student"},
                              {"label", "Students"},
                              {"message", "Every question you ask today is a step ahead tomorrow."},
                              {"updated_at", calendar.schoolDay(1) + "T06:00:00Z"}},
                         Json{{"group", "parent"}, {"label", "Parents"}, {"message", ""}, {"updated_at", nullptr}},
                         Json{{"group", "staff"},
                              {"label", "Staff"},
                              {"message", "Thank you for the care you bring to every lesson."},
                              {"updated_at", calendar.schoolDay(4) + "T18:30:00Z"}}};
}

TeachingBook& teachingBook(const StaffSchool& staff) {
    // A static local is built once, on the first call, and later calls ignore the staff argument.
    // The reference given out stays the same for the life of the program, because restoring
    // assigns new contents to this object and does not replace it.
    static TeachingBook book = [&staff] {
        TeachingBook b;
        seedExams(b, staff);
        seedPlans(b, staff);
        return b;
    }();
    return book;
}

// The book as the data folder keeps it; attachments as Base64, since they are any bytes.
Json savedTeaching(const TeachingBook& book) {
    // JSON object keys are strings, so exam ids are written as text and restoreTeaching turns them
    // back into numbers.
    Json questions = Json::object();
    for (const auto& [examId, list] : book.questions) {
        questions[std::to_string(examId)] = list;
    }
    Json files = Json::array();
    // A JSON string has to be valid UTF-8, which the bytes of a Word or PDF file are not. The
    // map's pair key is split into two fields for the same reason that JSON has no such keys.
    for (const auto& [key, bytes] : book.attachmentFiles) {
        files.push_back(Json{{"plan_id", key.first}, {"name", key.second}, {"base64", base64(bytes)}});
    }
    // These names are the ones restoreTeaching asks for, so a renamed key needs the change in
    // both. The notification counter lives outside the book but is saved with it, so that its
    // numbers also go on after a restart.
    return Json{{"exams", book.exams},
                {"questions", questions},
                {"attempts", book.attempts},
                {"plans", book.plans},
                {"attachment_files", files},
                {"uploaded_plans", book.uploadedPlans},
                {"bulk_log", book.bulkLog},
                {"motivational", book.motivational},
                {"next_exam_id", book.nextExamId},
                {"next_question_id", book.nextQuestionId},
                {"next_plan_id", book.nextPlanId},
                {"next_log_id", book.nextLogId},
                {"next_plan_notification_id", lessonPlanNotificationIds()}};
}

// Replaces the seeded book with the kept one; a copy that is not whole cannot be read (the seed stays).
void restoreTeaching(TeachingBook& book, const Json& saved) {
    keptObject(saved, {{"questions", 'o'}, {"uploaded_plans", 'o'}});
    // Everything is read into a separate book first. If a check fails halfway, the one in use has
    // not been touched, and there is no mixture of kept and seeded rows.
    TeachingBook kept;
    kept.exams = keptRows(saved, "exams", {{"id", 'i'}, {"status", 's'}}).get<std::vector<Json>>();
    // Collected so that attempts can be checked against the exams that were really restored.
    std::set<int> examIds;
    for (const Json& exam : kept.exams) {
        examIds.insert(exam["id"].get<int>());
    }
    // Turns each key back into the exam's number and demands one above zero. The check comes
    // before the key is used, so a key that is no such number stops the restore instead of landing
    // under a wrong id.
    for (const auto& [examId, list] : saved["questions"].items()) {
        keptCheck(toInt(examId) > 0, "\"" + examId + "\" of \"questions\" is not an exam's number");
        kept.questions[toInt(examId)] =
            keptRows(saved["questions"], examId.c_str(),
                     {{"id", 'i'}, {"question_text", '*'}, {"options", '*'}, {"correct_option", '*'}})
                .get<std::vector<Json>>();
    }
    // The fields are demanded here because handlers later read them with [] on const rows, where a
    // missing key is undefined behaviour in this JSON library, not an empty value.
    kept.attempts = keptRows(saved, "attempts",
                             {{"id", 'i'},
                              {"exam_id", 'i'},
                              {"student_id", '*'},
                              {"mode", '*'},
                              {"cbt_correct", '*'},
                              {"cbt_total", '*'},
                              {"missed", '*'}})
                        .get<std::vector<Json>>();
    // Grading looks up the attempt's exam and uses the result without a null check. This test,
    // together with exam deletion removing its attempts, keeps that lookup from failing.
    for (const Json& attempt : kept.attempts) {
        keptCheck(examIds.count(attempt["exam_id"].get<int>()) > 0,
                  "attempt " + attempt["id"].dump() + " is of an exam the book does not hold");
    }
    // Beyond the fields needed for lists and reviews, this covers those that planArchive reads as
    // strings or whole numbers. A wrong type found here keeps the seed; found later it would break
    // a download.
    kept.plans = keptRows(saved, "plans",
                          {{"id", 'i'},
                           {"staff_id", 'i'},
                           {"status", 's'},
                           {"term", '*'},
                           {"session", '*'},
                           {"attachments", 'a'},
                           {"title", 's'},  // the bulk download's index reads these
                           {"subject", 's'},
                           {"class_name", 's'},
                           {"week", 'i'}})
                     .get<std::vector<Json>>();
    // The archive and the removal route both read the name of an attachment, so the entries inside
    // the plans are checked as well as the plans.
    for (const Json& plan : kept.plans) {
        keptRows(plan, "attachments", {{"filename", 's'}});
    }
    for (const Json& file : keptRows(saved, "attachment_files", {{"plan_id", 'i'}, {"name", 's'}, {"base64", 's'}})) {
        const std::optional<std::string> bytes = fromBase64(file["base64"].get<std::string>());
        // Must come before the value is taken from the optional on the next line, which is only
        // allowed when there is one.
        keptCheck(bytes.has_value(), "an attachment file is not Base64");
        kept.attachmentFiles[{file["plan_id"].get<int>(), file["name"].get<std::string>()}] = *bytes;
    }
    for (const auto& [requestId, planId] : saved["uploaded_plans"].items()) {
        // Checks the type before the conversion, so that a value of another kind is reported as a
        // damaged copy in plain words.
        keptCheck(keptInt(planId), "an uploaded plan's number is not a whole number");
        kept.uploadedPlans[requestId] = planId.get<int>();
    }
    kept.bulkLog = keptRows(saved, "bulk_log", {{"id", 'i'}}).get<std::vector<Json>>();
    // The label has to be a string because the update route joins it into its reply text.
    kept.motivational = keptRows(saved, "motivational", {{"group", '*'}, {"label", 's'}}).get<std::vector<Json>>();
    // Numbers are never given twice, whatever the kept counters say.
    int highestQuestion = 0;
    // Question ids run across all exams, so the highest is sought over all the lists and not
    // within one.
    for (const auto& [examId, list] : kept.questions) {
        highestQuestion = std::max(highestQuestion, highestId(list));
    }
    // Takes the largest of three: the kept counter, one above the highest exam kept, and one above
    // the student side's ids below the given bound. A kept counter of 3 with an exam 5 in the book
    // thus gives at least 6.
    kept.nextExamId = std::max({jsonInt(saved.value("next_exam_id", Json())), highestId(kept.exams) + 1,
                                studentExamIdsBelow(kFirstStudentExamId) + 1});
    kept.nextQuestionId = keptCounter(saved, "next_question_id", highestQuestion);
    kept.nextPlanId = keptCounter(saved, "next_plan_id", highestId(kept.plans));
    kept.nextLogId = keptCounter(saved, "next_log_id", highestId(kept.bulkLog));
    // Takes the larger value, so the shared counter cannot go down and repeat numbers already
    // given since the start. It is changed only after the checks above, because unlike the local
    // book it would not be undone by a failure.
    lessonPlanNotificationIds() =
        std::max(lessonPlanNotificationIds(), jsonInt(saved.value("next_plan_notification_id", Json())));
    // The one point where the restored data takes effect. Pointers into the old rows are no longer
    // valid after it.
    book = std::move(kept);
}

// Picks the fields that lists need and leaves out the long texts and attachments. A key the plan
// lacks stays out of the summary, while a null value is copied as null.
Json summaryOf(const Json& plan) {
    Json summary = Json::object();
    for (const char* key : {"id", "title", "subject", "class_name", "week", "period", "term", "session", "status",
                            "submitted_at", "feedback", "teacher_name", "start_date", "end_date"}) {
        if (plan.contains(key)) {
            summary[key] = plan[key];
        }
    }
    return summary;
}

// Compares without regard to case in the name, so "Plan.DOCX" passes for ".docx"; the extension
// itself must be given in lower case with its dot. A name that is nothing but the extension is
// refused. Only the name is looked at, not the contents.
bool hasExtension(const std::string& name, const std::string& extension) {
    std::string lower = name;
    // The parameter is an unsigned char because tolower is undefined for the negative values that
    // a plain char can hold in non-ASCII names.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.size() > extension.size() &&
           lower.compare(lower.size() - extension.size(), extension.size(), extension) == 0;
}

void registerExamRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get("/admin/cbt/exams", staffOnly(school, [](StaffSchool& staff, Account&, auto&, auto& res) {
                   Json data = Json::array();
                   for (const Json& exam : teachingBook(staff).exams) {
                       data.push_back(exam);
                   }
                   reply(res, 200, Json{{"success", true}, {"data", data}});
               }));

    server.Post("/admin/cbt/exams/create",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    TeachingBook& book = teachingBook(staff);
                    const Json body = jsonBody(req);
                    if (body.value("subject", "").empty() || body.value("class_name", "").empty()) {
                        fail(res, 400, "Choose a subject and a class.");
                        return;
                    }
                    if (jsonInt(body.value("duration_minutes", Json())) <= 0) {
                        fail(res, 400, "The duration must be at least one minute.");
                        return;
                    }
                    Json exam = body;
                    // Applied after the body has been copied, so the id, status and counts set
                    // here win over anything of the same name that was sent. Other fields, such as
                    // the shares, are kept as they came. The exam is not shown to students yet.
                    exam.update(Json{{"id", book.nextExamId++},
                                     {"status", "draft"},
                                     {"essay_enabled", true},
                                     {"cbt_question_count", 0},
                                     {"has_essay", 0},
                                     {"created_at", nowStamp()}});
                    book.exams.push_back(exam);
                    reply(res, 200, Json{{"success", true}, {"exam_id", exam["id"]}, {"message", "Exam created."}});
                }));

    // One handler serves three actions, and the pattern admits no others, so whatever is neither
    // "close" nor "reopen" below must be "publish".
    server.Post(R"(/admin/cbt/exams/(\d+)/(publish|close|reopen))",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    Json* exam = examOfPath(teachingBook(staff), req, res);
                    if (!exam) {
                        return;
                    }
                    const std::string action = req.matches[2].str();
                    // An exam without questions could not be sat, so it cannot be published. The
                    // count is the copy on the exam row that addQuestions keeps up to date.
                    if (action == "publish" && (*exam)["cbt_question_count"] == 0) {
                        fail(res, 400, "Upload the questions before publishing the exam.");
                        return;
                    }
                    if (action == "reopen") {
                        const int id = (*exam)["id"].get<int>();
                        // Reopening turns the exam back into a draft whose questions may change,
                        // which would no longer fit papers already handed in. Practice runs do not
                        // count, so an exam with only those can be reopened.
                        for (const Json& a : teachingBook(staff).attempts) {
                            if (a["exam_id"] == id && a["mode"] == "exam") {
                                fail(res, 409, "Cannot reopen: students have already submitted this exam.");
                                return;
                            }
                        }
                    }
                    (*exam)["status"] = action == "close" ? "closed" : action == "reopen" ? "draft" : "published";
                    // Called after the status is set, because the student side gets a copy of the
                    // exam and would otherwise receive the old status.
                    showToStudents(teachingBook(staff), *exam);
                    reply(res, 200,
                          Json{{"success", true},
                               {"message", action == "publish" ? "Exam published. Students can now take it."
                                           : action == "close" ? "Exam closed."
                                                               : "Exam reopened."}});
                }));

    server.Delete(R"(/admin/cbt/exams/(\d+))",
                  staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                      TeachingBook& book = teachingBook(staff);
                      if (!examOfPath(book, req, res)) {
                          return;
                      }
                      // Read from the path again instead of through the pointer that the check
                      // returned, since that row is erased on the next line.
                      const int id = toInt(req.matches[1].str());
                      std::erase_if(book.exams, [id](const Json& e) { return e["id"] == id; });
                      // Attempts go with their exam, because grading needs the exam's shares and
                      // restoreTeaching refuses a kept book with an attempt of an unknown exam.
                      std::erase_if(book.attempts, [id](const Json& a) { return a["exam_id"] == id; });
                      book.questions.erase(id);
                      removeExamFromStudents(id);
                      reply(res, 200, Json{{"success", true}, {"message", "Exam deleted."}});
                  }));

    server.Post(R"(/admin/cbt/exams/(\d+)/essay-visibility)",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    TeachingBook& book = teachingBook(staff);
                    Json* exam = examOfPath(book, req, res);
                    if (!exam) {
                        return;
                    }
                    (*exam)["essay_enabled"] = jsonBody(req).value("enabled", false);
                    // Students see the new setting only once the changed exam is passed on. A
                    // request without "enabled" counts as switching the essay off.
                    showToStudents(book, *exam);
                    reply(res, 200, Json{{"success", true}, {"essay_enabled", (*exam)["essay_enabled"]}});
                }));

    server.Post(R"(/admin/cbt/exams/(\d+)/questions/upload)",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    TeachingBook& book = teachingBook(staff);
                    if (!examOfPath(book, req, res)) {
                        return;
                    }
                    const int id = toInt(req.matches[1].str());
                    // The name's ending is all that is checked: the contents are not read, and the
                    // questions come from a generator. The file test comes first, so that the name
                    // is taken only from a file that was sent.
                    if (!req.has_file("file") || !hasExtension(req.get_file_value("file").filename, ".docx")) {
                        fail(res, 400, "Upload the questions as a Word .docx file.");
                        return;
                    }
                    // Questions are added, not replaced. A second upload to an empty exam gives
                    // numbers 9 to 16 after the first gave 1 to 8.
                    addQuestions(book, id, 8);
                    showToStudents(book, *examById(book, id));
                    // The report is the same for each upload and adds up: 8 questions from rows 1
                    // to 8, and rows 9 to 15 are the 7 skipped. It gives the page a mixed result
                    // with several kinds of error to display.
                    reply(res, 200,
                          Json{{"success", true},
                               {"message", "8 questions uploaded; 7 rows skipped."},
                               {"count", 8},
                               {"errors", Json::array({"Row 9: no correct answer given; skipped.",
                                                       "Row 10: option D is empty; skipped.",
                                                       "Row 11: the correct answer E is not one of A to D; skipped.",
                                                       "Row 12: the question text is empty; skipped.",
                                                       "Row 13: options A and B are the same; skipped.",
                                                       "Row 14: no correct answer given; skipped.",
                                                       "Row 15: the question number is repeated; skipped."})}});
                }));

    server.Post(R"(/admin/cbt/exams/(\d+)/essay/upload)",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    TeachingBook& book = teachingBook(staff);
                    Json* exam = examOfPath(book, req, res);
                    if (!exam) {
                        return;
                    }
                    // As with questions, only the ending of the name is tested and the bytes are
                    // not stored. The upload sets the fields that mark an essay as present, but it
                    // leaves "essay_share" alone, which is what decides whether a paper waits for
                    // an essay mark.
                    if (!req.has_file("file") || !hasExtension(req.get_file_value("file").filename, ".pdf")) {
                        fail(res, 400, "Upload the essay paper as a PDF.");
                        return;
                    }
                    (*exam)["has_essay"] = 1;
                    (*exam)["essay_filename"] = req.get_file_value("file").filename;
                    showToStudents(book, *exam);
                    reply(res, 200, Json{{"success", true}, {"message", "Essay paper uploaded (1 page)."}});
                }));

    server.Post("/admin/cbt/practice/upload",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    if (formField(req, "subject").empty() || formField(req, "class_name").empty()) {
                        fail(res, 400, "Choose a subject and a class.");
                        return;
                    }
                    if (!req.has_file("file") || !hasExtension(req.get_file_value("file").filename, ".docx")) {
                        fail(res, 400, "Upload the questions as a Word .docx file.");
                        return;
                    }
                    TeachingBook& book = teachingBook(staff);
                    // Practice questions are not kept in the book. They are built here, with ids
                    // from the book's counter, and handed to the student side, so they do not
                    // appear among the exams or their question lists.
                    Json questions = Json::array();
                    for (int n = 1; n <= 6; ++n) {
                        questions.push_back(question(book, n));
                    }
                    // A duration is always at least one minute: the form's 0 or a negative number
                    // becomes 1, and 60 is the fallback given for a missing value.
                    showPracticeSetToStudents(formField(req, "subject"), formField(req, "class_name"),
                                              std::max(1, toInt(formField(req, "duration_minutes"), 60)), questions);
                    reply(res, 200,
                          Json{{"success", true},
                               {"message", "6 practice questions uploaded for " + formField(req, "class_name") + " " +
                                               formField(req, "subject") + "."},
                               {"count", 6}});
                }));

    server.Get("/admin/cbt/questions/template", staffOnly(school, [](StaffSchool&, Account&, auto&, auto& res) {
                   // One row of headings and one worked example, where the answer column holds a
                   // letter and not the answer itself: 2 + 2 is 4, which stands under option B.
                   res.set_content(wordTable({{"Question No.", "Question Text", "Option A", "Option B", "Option C",
                                               "Option D", "Correct Answer"},
                                              {"1", "What is 2 + 2?", "2", "4", "6", "8", "B"}}),
                                   "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
               }));

    server.Get(R"(/admin/cbt/exams/(\d+)/questions)",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   TeachingBook& book = teachingBook(staff);
                   // An exam with no questions yet answers with success and an empty list, so a
                   // page can open it before the first upload.
                   reply(res, 200, Json{{"success", true}, {"data", book.questions[toInt(req.matches[1].str())]}});
               }));

    // Question images are fetched without the session's token.
    server.Get(R"(/admin/cbt/exams/(\d+)/images/triangle\.png)", [](const httplib::Request&, httplib::Response& res) {
        // Draws a right-angled triangle with its corner at (60, 170), a base 200 pixels long and
        // an upright of 130. The labels give 4 and 3 cm, so it is a sketch and not to scale. The
        // exam's number in the path is not used: the picture is the same for all.
        Canvas c(320, 200);
        c.line(60, 170, 260, 170, 30, 3);
        c.line(60, 170, 60, 40, 30, 3);
        c.line(60, 40, 260, 170, 30, 3);
        // The small square runs from y 156 to 170 and from x 60 to 74, so it sits in the corner
        // where the two legs meet and marks the right angle.
        c.fill(60, 156, 14, 14, 170);
        c.text(140, 180, "4 CM", 2, 20);
        c.text(10, 100, "3 CM", 2, 20);
        res.set_content(c.png(), "image/png");
    });

    server.Get(R"(/admin/cbt/exams/(\d+)/attempts)",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const int id = toInt(req.matches[1].str());
                   const std::string mode = req.has_param("mode") ? req.get_param_value("mode") : "exam";
                   Json data = Json::array();
                   // Each attempt is copied, because the next step removes a field from it and the
                   // book must keep that field for the analysis route.
                   for (Json attempt : teachingBook(staff).attempts) {
                       // Practice runs of the exam are listed too, so the page shows one that cannot be reset.
                       if (attempt["exam_id"] == id && (attempt["mode"] == mode || attempt["mode"] == "practice")) {
                           // The missed questions can make a row long, and the list does not need
                           // them; the analysis of a single attempt sends them.
                           attempt.erase("missed");
                           data.push_back(attempt);
                       }
                   }
                   reply(res, 200, Json{{"success", true}, {"data", data}});
               }));

    server.Post(R"(/admin/cbt/attempts/(\d+)/grade)",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    TeachingBook& book = teachingBook(staff);
                    const int id = toInt(req.matches[1].str());
                    auto attempt = std::find_if(book.attempts.begin(), book.attempts.end(),
                                                [id](const Json& a) { return a["id"] == id; });
                    if (attempt == book.attempts.end()) {
                        fail(res, 404, "Attempt not found.");
                        return;
                    }
                    // Used below without a null check. That holds because deleting an exam deletes
                    // its attempts and restoring checks that the exams exist.
                    const Json* exam = examById(book, jsonInt((*attempt)["exam_id"]));
                    const std::string input = jsonBody(req).value("essay_score_input", "");
                    double raw = 0;
                    double max = 0;
                    // The test that two numbers were read comes first, so the others compare
                    // values that were really entered. A maximum of zero is refused before it can
                    // be a divisor. "30/40" passes, while "30" alone and "45/40" do not.
                    if (std::sscanf(input.c_str(), "%lf/%lf", &raw, &max) != 2 || max <= 0 || raw < 0 || raw > max) {
                        fail(res, 400, "Enter the essay score as E_raw/E_max, with E_raw between 0 and E_max.");
                        return;
                    }
                    // Works from the counts of answers and not from the stored mark, which is
                    // rounded already. With 2 of 3 correct on a share of 40 this is 26.667, and
                    // 25/30 on an essay share of 20 is 16.667; their sum gives 43.3, where adding
                    // the rounded 26.7 and 16.7 would give 43.4.
                    const double cbt = jsonReal((*attempt)["cbt_correct"]) /
                                       std::max(1.0, jsonReal((*attempt)["cbt_total"])) *
                                       jsonReal((*exam)["cbt_share"]);
                    const double essay = raw / max * jsonReal((*exam)["essay_share"]);
                    const auto oneDecimal = [](double v) { return std::round(v * 10) / 10; };
                    // Grading again simply overwrites the earlier marks, as the result depends on
                    // the answer counts and the new input alone.
                    attempt->update(Json{{"essay_raw", raw},
                                         {"essay_max", max},
                                         {"cbt_derived", oneDecimal(cbt)},
                                         {"essay_derived", oneDecimal(essay)},
                                         {"final_score", oneDecimal(cbt + essay)},
                                         {"status", "graded"}});
                    reply(res, 200,
                          Json{{"success", true},
                               {"computation",
                                {{"cbt_derived", oneDecimal(cbt)},
                                 {"essay_derived", oneDecimal(essay)},
                                 {"final", oneDecimal(cbt + essay)}}}});
                }));

    server.Post(
        R"(/admin/cbt/attempts/(\d+)/reset)",
        staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
            TeachingBook& book = teachingBook(staff);
            const int id = toInt(req.matches[1].str());
            // erase_if gives the number of rows it removed, so one pass both deletes the attempt
            // and tells whether it existed.
            if (std::erase_if(book.attempts, [id](const Json& a) { return a["id"] == id; }) == 0) {
                fail(res, 404, "Attempt not found.");
                return;
            }
            // The student side keeps its own record of the attempt. Without this call the row
            // would be gone here while the student was still held to have sat the exam.
            forgetStudentAttempt(id);
            reply(res, 200, Json{{"success", true}, {"message", "Attempt reset. The student can sit the exam again."}});
        }));

    server.Get(R"(/admin/cbt/attempts/(\d+)/analysis)",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   for (const Json& a : teachingBook(staff).attempts) {
                       // Sends the stored result of the attempt; nothing is scored again, so later
                       // changes to the questions do not alter the analysis of an older paper.
                       if (a["id"] == toInt(req.matches[1].str())) {
                           reply(res, 200,
                                 Json{{"success", true},
                                      {"analysis",
                                       {{"attempt_id", a["id"]},
                                        {"exam_id", a["exam_id"]},
                                        {"score", a["cbt_correct"]},
                                        {"total", a["cbt_total"]},
                                        {"missed", a["missed"]}}}});
                           return;
                       }
                   }
                   fail(res, 404, "Attempt not found.");
               }));
}

// Approved plans of one session and term as a ZIP: the plans as JSON, an index and every attachment.
std::string planArchive(const TeachingBook& book, const std::vector<const Json*>& plans) {
    // Holds name and content pairs in the order they will have in the archive. The pointers passed
    // in lead into the book's plans, so no plan may be added or erased while this runs.
    std::vector<std::pair<std::string, std::string>> files;
    std::string index = "id,teacher,subject,class,week,title\n";
    Json all = Json::array();
    for (const Json* plan : plans) {
        // A plan sent before teachers' names were kept has none: its cell is empty.
        index += std::to_string((*plan)["id"].get<int>()) + "," + plan->value("teacher_name", std::string()) + "," +
                 (*plan)["subject"].get<std::string>() + "," + (*plan)["class_name"].get<std::string>() + "," +
                 std::to_string((*plan)["week"].get<int>()) + "," + (*plan)["title"].get<std::string>() + "\n";
        all.push_back(*plan);
        for (const Json& attachment : (*plan)["attachments"]) {
            const auto key = std::make_pair((*plan)["id"].get<int>(), attachment["filename"].get<std::string>());
            // An attachment that is listed but has no stored bytes is left out, so one absent file
            // does not stop the whole download.
            if (const auto it = book.attachmentFiles.find(key); it != book.attachmentFiles.end()) {
                // Each plan has a folder named by its id, as in "attachments/4/notes.pdf", so two
                // plans with files of the same name do not collide in the archive.
                files.push_back({"attachments/" + std::to_string(key.first) + "/" + key.second, it->second});
            }
        }
    }
    // The index and the JSON are complete only after the loop, so they are put in front at the
    // end. Someone opening the archive finds them before the attachments.
    files.insert(files.begin(), {{"lesson_plans.json", all.dump(2)}, {"index.csv", index}});
    return storedZip(files);
}

void registerLessonPlanRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get(R"(/admin/lesson-plans/teacher/(\d+))",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   Json plans = Json::array();
                   for (const Json& plan : teachingBook(staff).plans) {
                       // A teacher without plans, or a number nobody has, gets an empty list and
                       // not an error. Plans of every status are included.
                       if (plan["staff_id"] == toInt(req.matches[1].str())) {
                           plans.push_back(summaryOf(plan));
                       }
                   }
                   reply(res, 200, Json{{"success", true}, {"plans", plans}});
               }));

    // Waiting for review: everyone's but the reviewer's own.
    server.Get("/admin/lesson-plans/pending",
               staffOnly(school, [](StaffSchool& staff, Account& caller, auto&, auto& res) {
                   Json plans = Json::array();
                   for (const Json& plan : teachingBook(staff).plans) {
                       // An account without a staff id compares as 0, so it is shown all pending
                       // plans that belong to some other number.
                       if (plan["status"] == "pending" && plan["staff_id"] != caller.data.value("staff_id", 0)) {
                           plans.push_back(summaryOf(plan));
                       }
                   }
                   reply(res, 200, Json{{"success", true}, {"plans", plans}});
               }));

    server.Get("/admin/lesson-plans/approved",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   // A filter that is not in the request lets everything through, while one that
                   // is present must equal the plan's field exactly. Asking for a subject alone
                   // therefore searches across all classes and terms.
                   const auto matches = [&req](const Json& plan, const char* key) {
                       return !req.has_param(key) || plan[key] == req.get_param_value(key);
                   };
                   Json plans = Json::array();
                   for (const Json& plan : teachingBook(staff).plans) {
                       if (plan["status"] == "approved" && matches(plan, "subject") && matches(plan, "class_name") &&
                           matches(plan, "term")) {
                           plans.push_back(summaryOf(plan));
                       }
                   }
                   reply(res, 200, Json{{"success", true}, {"plans", plans}});
               }));

    server.Get("/admin/lesson-plans/template",
               staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                   // Copies the request's values into the heading rows of a blank form. A
                   // parameter that was not sent reads as an empty string, so the cell stays empty
                   // for the teacher to fill in.
                   res.set_content(
                       wordTable({{"Class", "Subject", "Term", "Session", "Week", "Period", "Dates"},
                                  {req.get_param_value("class_name"), req.get_param_value("subject"),
                                   req.get_param_value("term"), req.get_param_value("session"),
                                   req.get_param_value("week"), req.get_param_value("period"),
                                   req.get_param_value("start_date") + " to " + req.get_param_value("end_date")},
                                  {"Topic", "", "Objectives", "", "Activities", "", "Assessment"}}),
                       "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
               }));

    server.Get(R"(/admin/lesson-plans/(\d+))",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const Json* plan = planOfPath(teachingBook(staff), req, res);
                   if (!plan) {
                       return;
                   }
                   reply(res, 200, Json{{"success", true}, {"data", *plan}});
               }));

    server.Post(
        "/admin/lesson-plans/upload",
        staffOnly(school, [&school](StaffSchool& staff, Account& caller, const httplib::Request& req, auto& res) {
            TeachingBook& book = teachingBook(staff);
            // A retried upload with the same client request id is applied once.
            if (const auto seen = book.uploadedPlans.find(formField(req, "client_request_id"));
                seen != book.uploadedPlans.end()) {
                // Answered before the form is validated or a file looked at, so a repeated sending
                // changes nothing, sends no second notice and returns the plan made the first
                // time.
                reply(res, 200, Json{{"success", true}, {"plan_id", seen->second}, {"message", "Already saved."}});
                return;
            }
            // Week and period are not demanded, since both fall back to 1 further down. The reply
            // names the first field found empty.
            for (const char* key : {"class_name", "subject", "term", "session", "start_date", "end_date"}) {
                if (formField(req, key).empty()) {
                    fail(res, 400, std::string("The lesson plan needs its ") + key + ".");
                    return;
                }
            }
            if (!req.has_file("file") || !hasExtension(req.get_file_value("file").filename, ".docx")) {
                fail(res, 400, "Upload the lesson plan as a Word .docx file.");
                return;
            }
            // Only the exact text "true" submits the plan; anything else saves a draft. The
            // status, the submission time, the notice and the reply text all follow from this one
            // value.
            const bool submit = formField(req, "submit") == "true";
            const Json submittedAt = submit ? Json(nowStamp()) : Json(nullptr);
            const httplib::MultipartFormData upload = req.get_file_value("file");
            // Like the school's server: the same teacher's plan for the same class, subject, term, session, week
            // and period is a revision of it (a draft's new file, a rejected plan resubmitted), not a new plan.
            const int staffId = toInt(formField(req, "staff_id"));
            const int week = toInt(formField(req, "week"), 1);
            const int period = toInt(formField(req, "period"), 1);
            // All seven identifying fields must agree, and the plan must still be a draft or
            // rejected. If the match is pending or approved, the upload makes a new plan, so one
            // that is under review or already approved is not changed behind the reviewer's back.
            const auto revised = std::find_if(book.plans.begin(), book.plans.end(), [&](const Json& p) {
                const std::string status = p.value("status", "");
                return p.value("staff_id", 0) == staffId && p.value("class_name", "") == formField(req, "class_name") &&
                       p.value("subject", "") == formField(req, "subject") &&
                       p.value("term", "") == formField(req, "term") &&
                       p.value("session", "") == formField(req, "session") && p.value("week", 0) == week &&
                       p.value("period", 0) == period && (status == "draft" || status == "rejected");
            });
            if (revised != book.plans.end()) {
                Json& plan = *revised;
                const int id = plan["id"].get<int>();
                // Only the source file is replaced by a revision. Extra attachments are carried
                // over with their entries and bytes, while the old source loses both.
                Json kept = Json::array();
                for (const Json& entry : plan["attachments"]) {
                    if (entry.value("is_source_plan", false)) {
                        book.attachmentFiles.erase({id, entry.value("filename", "")});
                    } else {
                        kept.push_back(entry);
                    }
                }
                // Stored after the loop on purpose. A revised file often has the same name as the
                // old one, and if it were stored earlier the loop would erase the new bytes.
                book.attachmentFiles[{id, upload.filename}] = upload.content;
                // Puts the new source file first in the list, where a newly uploaded plan has it
                // too.
                kept.insert(kept.begin(), attachmentEntry(id, upload.filename, upload.content.size(), true));
                plan["attachments"] = kept;
                // The earlier reviewer's feedback and name are cleared, because they concern the
                // old file. The title is handled apart, so that a blank one keeps the name the
                // plan already has.
                plan.update(Json{{"status", submit ? "pending" : "draft"},
                                 {"submitted_at", submittedAt},
                                 {"feedback", nullptr},
                                 {"supervisor_name", nullptr},
                                 {"start_date", formField(req, "start_date")},
                                 {"end_date", formField(req, "end_date")},
                                 {"topic", formField(req, "topic")}});
                if (!formField(req, "title").empty()) {
                    plan["title"] = formField(req, "title");
                }
                book.uploadedPlans[formField(req, "client_request_id")] = id;
                if (submit) {
                    // Sent after the plan has been updated, so the notice is made from the new
                    // state. Saving a draft notifies nobody.
                    notifyLessonPlanReviewers(school, plan);
                }
                reply(res, 200,
                      Json{{"success", true},
                           {"plan_id", id},
                           {"message",
                            submit ? "Lesson plan resubmitted for review." : "Lesson plan saved as a draft."}});
                return;
            }
            // The c_str() pointers come from temporary strings, which last until the end of this
            // whole statement, and planJson copies the texts into the plan before then. Splitting
            // the strings off into earlier statements would need named variables.
            Json plan =
                planJson(book, toInt(formField(req, "staff_id")), caller.data.value("display_name", "").c_str(),
                         formField(req, "subject").c_str(), formField(req, "class_name").c_str(),
                         toInt(formField(req, "week"), 1), submit ? "pending" : "draft", formField(req, "session"));
            const httplib::MultipartFormData& file = upload;
            // planJson assumes the current term and works its dates out from the week. The form's
            // own term and dates replace those, and the sample lesson steps, objective and
            // evaluation are emptied because they are not the teacher's.
            plan.update(Json{{"term", formField(req, "term")},
                             {"period", toInt(formField(req, "period"), 1)},
                             {"submitted_at", submittedAt},
                             {"lesson_date", formField(req, "start_date")},
                             {"start_date", formField(req, "start_date")},
                             {"end_date", formField(req, "end_date")},
                             {"topic", formField(req, "topic")},
                             {"objective_cognitive", ""},
                             {"lesson_steps", Json::array()},
                             {"evaluation", ""}});
            // Like the school's server: a plan sent without a title is named after its subject and week.
            if (!formField(req, "title").empty()) {
                plan["title"] = formField(req, "title");
            }
            const int id = plan["id"].get<int>();
            // Removes the sample document that planJson stored, by the name in the plan's first
            // entry. This has to happen before the list is replaced and before the upload is
            // stored, since an uploaded "Mathematics_week1.docx" can have that very name.
            book.attachmentFiles.erase({id, plan["attachments"][0]["filename"].get<std::string>()});
            book.attachmentFiles[{id, file.filename}] = file.content;
            plan["attachments"] = Json::array({attachmentEntry(id, file.filename, file.content.size(), true)});
            book.plans.push_back(plan);
            book.uploadedPlans[formField(req, "client_request_id")] = id;
            if (submit) {
                // Passes the copy in the book and not the local one, so whatever the notice does
                // with the plan concerns the stored row.
                notifyLessonPlanReviewers(school, book.plans.back());
            }
            reply(res, 200,
                  Json{{"success", true},
                       {"plan_id", id},
                       {"message", submit ? "Lesson plan submitted for review." : "Lesson plan saved as a draft."}});
        }));

    // Shared by the routes that fetch and remove one attachment. The name is a single path
    // segment, so a slash cannot be part of it here.
    const std::string attachment = R"(/admin/lesson-plans/(\d+)/attachments/([^/]+))";
    server.Post(R"(/admin/lesson-plans/(\d+)/attachments)",
                staffOnly(school, [&school](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    TeachingBook& book = teachingBook(staff);
                    Json* plan = planOfPath(book, req, res);
                    if (!plan) {
                        return;
                    }
                    if (!req.has_file("file")) {
                        fail(res, 400, "Choose a file to attach.");
                        return;
                    }
                    // The list counts the source file as well, so 11 entries mean one source and
                    // 10 extras. With 10 entries one more still fits, and with 11 it is refused.
                    if ((*plan)["attachments"].size() > 10) {
                        fail(res, 400, "A lesson plan can carry at most 10 extra attachments.");
                        return;
                    }
                    const httplib::MultipartFormData file = req.get_file_value("file");
                    const int id = (*plan)["id"].get<int>();
                    book.attachmentFiles[{id, file.filename}] = file.content;
                    (*plan)["attachments"].push_back(attachmentEntry(id, file.filename, file.content.size(), false));
                    reply(res, 200, Json{{"success", true}, {"message", file.filename + " attached."}});
                    // The file is stored and the reply written before this point. When the switch
                    // is set, the client sees a broken reply for an attachment that was in fact
                    // saved, which lets its handling of retries be tried out.
                    if (takeAttachmentDropSwitch(school)) {
                        cutReply(res);
                    }
                }));
    // Any stored file of a plan, by the path its attachment entry gives.
    server.Get("/admin/lesson-plans/download-file",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   // Static, so the pattern is compiled once and not for each request. It is the
                   // reverse of the path that attachmentEntry builds, and the whole path has to
                   // match.
                   static const std::regex stored(R"(/admin/lesson-plans/(\d+)/attachments/(.+))");
                   std::smatch parts;
                   // The match results point into this string, so it needs a name of its own and
                   // must outlive them.
                   const std::string path = req.get_param_value("path");
                   const TeachingBook& book = teachingBook(staff);
                   // A path that does not match and a file that is not stored both end up as
                   // end(), and so give the same 404. The lookup is in the book's map; no file on
                   // disk is opened.
                   const auto it = std::regex_match(path, parts, stored)
                                       ? book.attachmentFiles.find({toInt(parts[1].str()), parts[2].str()})
                                       : book.attachmentFiles.end();
                   if (it == book.attachmentFiles.end()) {
                       reply(res, 404, Json{{"success", false}, {"detail", "File not found."}});
                       return;
                   }
                   res.set_content(it->second, "application/octet-stream");
               }));
    server.Get(attachment, staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const TeachingBook& book = teachingBook(staff);
                   const auto it = book.attachmentFiles.find({toInt(req.matches[1].str()), req.matches[2].str()});
                   if (it == book.attachmentFiles.end()) {
                       reply(res, 404, Json{{"success", false}, {"detail", "Attachment not found."}});
                       return;
                   }
                   res.set_content(it->second, "application/octet-stream");
               }));
    server.Delete(
        attachment, staffOnly(school, [](StaffSchool& staff, Account& caller, const httplib::Request& req, auto& res) {
            TeachingBook& book = teachingBook(staff);
            // Uses planById and not planOfPath, so that an unknown plan and an unknown attachment
            // get the same reply.
            Json* plan = planById(book, toInt(req.matches[1].str()));
            const std::string name = req.matches[2].str();
            const auto sameName = [&name](const Json& a) { return a["filename"] == name; };
            // The null test comes first, and the search through the plan's list is skipped when
            // there is no plan.
            if (!plan || std::none_of((*plan)["attachments"].begin(), (*plan)["attachments"].end(), sameName)) {
                fail(res, 404, "Attachment not found.");
                return;
            }
            Json& list = (*plan)["attachments"];
            // Removes every entry with this name, not just the first. The deletion is then
            // recorded with its reason and who did it, so the plan keeps a trace after the bytes
            // are gone.
            list.erase(std::remove_if(list.begin(), list.end(), sameName), list.end());
            (*plan)["deleted_attachments"].push_back(Json{{"filename", name},
                                                          {"reason", req.get_param_value("reason")},
                                                          {"deleted_by", caller.data.value("display_name", "")}});
            book.attachmentFiles.erase({(*plan)["id"].get<int>(), name});
            reply(res, 200, Json{{"success", true}, {"message", name + " removed."}});
        }));

    // Builds the handler for one of the three steps of a review. A plan goes from draft or
    // rejected to pending by submission, and from pending to approved or rejected.
    const auto review = [&school](const std::string& action) {
        // The action is captured by value because the handler runs long after this call has
        // returned, when a reference to the parameter would be dangling.
        return staffOnly(school, [action, &school](StaffSchool& staff, Account& caller, const httplib::Request& req,
                                                   httplib::Response& res) {
            Json* plan = planOfPath(teachingBook(staff), req, res);
            if (!plan) {
                return;
            }
            const std::string status = (*plan)["status"];
            // Dealt with before the pending check below, as submission starts from the opposite
            // states: a plan that is already pending cannot be submitted again.
            if (action == "submit") {
                if (status != "draft" && status != "rejected") {
                    fail(res, 400, "Only a draft or a rejected plan can be submitted.");
                    return;
                }
                plan->update(Json{{"status", "pending"}, {"submitted_at", nowStamp()}});
                notifyLessonPlanReviewers(school, *plan);
                reply(res, 200, Json{{"success", true}, {"message", "Lesson plan submitted for review."}});
                return;
            }
            // Guards both decisions, so a plan that was approved or rejected by someone else in
            // the meantime is not decided twice.
            if (status != "pending") {
                fail(res, 400, "This lesson plan is not waiting for review.");
                return;
            }
            if (action == "approve") {
                plan->update(Json{{"status", "approved"},
                                  {"feedback", nullptr},
                                  {"supervisor_name", caller.data.value("display_name", "")}});
                notifyLessonPlanOwner(school, *plan);
                reply(res, 200, Json{{"success", true}, {"message", "Lesson plan approved."}});
                return;
            }
            // Read only on the way to a rejection; approving needs no body. An empty text is
            // refused, so that the teacher is told what to change.
            const std::string feedback = jsonBody(req).value("feedback", "");
            if (feedback.empty()) {
                fail(res, 400, "Tell the teacher what to change.");
                return;
            }
            plan->update(Json{{"status", "rejected"},
                              {"feedback", feedback},
                              {"supervisor_name", caller.data.value("display_name", "")}});
            // The owner is told after the new status and feedback are in the plan, since the
            // notice is given that plan.
            notifyLessonPlanOwner(school, *plan);
            reply(res, 200, Json{{"success", true}, {"message", "Lesson plan returned to the teacher."}});
        });
    };
    server.Post(R"(/admin/lesson-plans/submit/(\d+))", review("submit"));
    server.Post(R"(/admin/lesson-plans/approve/(\d+))", review("approve"));
    server.Post(R"(/admin/lesson-plans/reject/(\d+))", review("reject"));

    server.Delete(R"(/admin/lesson-plans/(\d+))",
                  staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                      TeachingBook& book = teachingBook(staff);
                      const Json* plan = planOfPath(book, req, res);
                      if (!plan) {
                          return;
                      }
                      // Copied out before the erase below, because the plan pointer leads into the
                      // very list that is changed.
                      const int id = (*plan)["id"].get<int>();
                      if ((*plan)["status"] == "approved") {
                          fail(res, 400, "An approved lesson plan cannot be deleted.");
                          return;
                      }
                      std::erase_if(book.plans, [id](const Json& p) { return p["id"] == id; });
                      reply(res, 200, Json{{"success", true}, {"message", "Lesson plan deleted."}});
                  }));

    server.Get("/admin/lesson-plans/bulk-download/status",
               staffOnly(school, [](StaffSchool& staff, Account&, auto&, auto& res) {
                   const TeachingBook& book = teachingBook(staff);
                   // Counts approved plans of all terms and sessions, while a download takes one
                   // term, so this total can be larger than the number of plans in an archive.
                   const auto approved = std::count_if(book.plans.begin(), book.plans.end(),
                                                       [](const Json& p) { return p["status"] == "approved"; });
                   reply(res, 200,
                         Json{{"success", true},
                              {"total_approved_plans", approved},
                              {"last_download", book.bulkLog.empty() ? Json(nullptr) : book.bulkLog.front()}});
               }));
    server.Get("/admin/lesson-plans/bulk-download/history",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const TeachingBook& book = teachingBook(staff);
                   // Raised to at least 1 before the cast, because a negative number turned into
                   // an unsigned size would become huge and lift the limit. Without the parameter
                   // the limit is 20.
                   const auto limit = static_cast<std::size_t>(std::max(1, toInt(req.get_param_value("limit"), 20)));
                   Json logs = Json::array();
                   for (std::size_t i = 0; i < book.bulkLog.size() && i < limit; ++i) {
                       logs.push_back(book.bulkLog[i]);
                   }
                   reply(res, 200, Json{{"success", true}, {"logs", logs}});
               }));
    // A real server takes a while to pack a term; long enough here to move to another page meanwhile, which the
    // wait, outside the request's turn and the school's mutex, leaves free to load.
    auto bulkDownload = staffOnly(school, [](StaffSchool& staff, Account& caller, const httplib::Request& req,
                                             auto& res) {
        TeachingBook& book = teachingBook(staff);
        const Json body = jsonBody(req);
        // Holds pointers, so the plans are not copied. They stay valid because the list of plans
        // is not changed before the archive is built.
        std::vector<const Json*> plans;
        for (const Json& plan : book.plans) {
            if (plan["status"] == "approved" && plan["session"] == body.value("session", "") &&
                plan["term"] == body.value("term", "")) {
                plans.push_back(&plan);
            }
        }
        // A term without approved plans gets an empty archive, as the school's server sends it.
        if (plans.empty()) {
            // Returns before the log is touched, so an empty download is not recorded and the last
            // download shown stays the earlier one.
            res.set_content(std::string(), "application/zip");
            return;
        }
        // Built before the log row, which needs the size of the finished archive. The row goes to
        // the front to keep the newest first.
        const std::string zip = planArchive(book, plans);
        book.bulkLog.insert(book.bulkLog.begin(), Json{{"id", book.nextLogId++},
                                                       {"session", body.value("session", Json())},
                                                       {"term", body.value("term", Json())},
                                                       {"file_name", "lesson_plans.zip"},
                                                       {"file_size", zip.size()},
                                                       {"file_size_formatted", sizeText(zip.size())},
                                                       {"plan_count", plans.size()},
                                                       {"downloaded_by_name", caller.data.value("display_name", "")},
                                                       {"downloaded_at", nowStamp()}});
        res.set_content(zip, "application/zip");
    });
    server.Post("/admin/lesson-plans/bulk-download",
                [&school, bulkDownload = std::move(bulkDownload)](const httplib::Request& req, httplib::Response& res) {
                    // The plans are gathered after the wait, so one approved during these four
                    // seconds is still in the archive. The staff check is part of the wrapped
                    // handler and therefore also comes after it.
                    school.waitOutsideTurn(std::chrono::seconds(4));
                    bulkDownload(req, res);
                });
}

void registerMotivationalRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get(
        "/admin/motivational/", staffOnly(school, [](StaffSchool& staff, Account&, auto&, auto& res) {
            // The maximum is sent so that the page can limit its input; it has to agree with the
            // limit the update below enforces.
            reply(res, 200, Json{{"success", true}, {"data", teachingBook(staff).motivational}, {"max_length", 1500}});
        }));
    server.Put(
        R"(/admin/motivational/([^/]+))",
        staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
            const std::string message = jsonBody(req).value("message", "");
            for (Json& slot : teachingBook(staff).motivational) {
                if (slot["group"] == req.matches[1].str()) {
                    // Measured on the message as sent, before trimming, so blanks around the text
                    // count towards the limit.
                    if (message.size() > 1500) {
                        fail(res, 400, "A message can be at most 1500 characters long.");
                        return;
                    }
                    // Finds the first character that is not blank. A message of blanks alone has
                    // none, and is treated as empty because substr would throw for such a
                    // position. For two spaces, "Hi" and a space, begin is 2 and the last position
                    // 3, so the length is 3 - 2 + 1 = 2.
                    const auto begin = message.find_first_not_of(" \t\r\n");
                    const std::string trimmed =
                        begin == std::string::npos
                            ? ""
                            : message.substr(begin, message.find_last_not_of(" \t\r\n") - begin + 1);
                    // An empty text clears the message but still records the time, which sets it
                    // apart from the seeded slot that was never written.
                    slot.update(Json{{"message", trimmed}, {"updated_at", utcStamp()}});
                    reply(res, 200,
                          Json{{"success", true},
                               {"message", trimmed.empty() ? slot["label"].get<std::string>() + " message cleared."
                                                           : slot["label"].get<std::string>() + " message saved."}});
                    return;
                }
            }
            // Reached only when no slot has the group's name, since a match returns from inside
            // the loop.
            fail(res, 404, "There is no daily message for that group.");
        }));
}

}  // namespace

// Called with a paper handed in on the student side, together with its analysis, to list it among
// the teacher's results. It fetches the school and the book itself, so the caller needs neither.
void recordSubmittedAttempt(const Json& attempt, const Json& analysis) {
    StaffSchool& staff = staffSchool();
    TeachingBook& book = teachingBook(staff);
    // Tests the type before converting, because get would throw for an exam id that is absent or
    // not a whole number; both then count as an unknown exam.
    const Json* exam =
        keptInt(attempt.value("exam_id", Json())) ? examById(book, attempt["exam_id"].get<int>()) : nullptr;
    if (!exam) {
        // An attempt at something the book does not hold, such as a practice set that was only
        // passed to students, is left out without an error.
        return;
    }
    Json row = attemptRow(staff, *exam, attempt, analysis);
    // An earlier row with the same attempt id is replaced, so recording a paper twice lists it
    // once. The new row has the status "submitted" and no essay marks, whatever the old one had.
    std::erase_if(book.attempts, [&row](const Json& a) { return a["id"] == row["id"]; });
    book.attempts.push_back(std::move(row));
}

void registerTeachingRoutes(httplib::Server& server, DemoSchool& school) {
    // Exams, their questions and attempts, lesson plans with their files and reviews, the download log and the
    // daily messages outlive a restart; ids go on from where they were.
    school.keep(
        "teaching", [] { return savedTeaching(teachingBook(staffSchool())); },
        [](const Json& saved) { restoreTeaching(teachingBook(staffSchool()), saved); });
    // The three groups of routes share the one book returned by teachingBook, the same that the
    // two functions above save and restore, so a change made by a handler is in the next save.
    registerExamRoutes(server, school);
    registerLessonPlanRoutes(server, school);
    registerMotivationalRoutes(server, school);
}

}  // namespace zorvi::demo
