// Results: class score sheets and their batch saves, one student's results, assessment profiles, the
// report-card workflow (submission, preview, pending list, drafts, approval) and the signature images.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>

#include "demo_files.h"
#include "kept_books.h"
#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// Position matters as well as name: scoresFor takes index 6 to be the exam and gives it a larger
// maximum. The same seven keys decide which fields a batch save stores and which ones every total
// adds up, so a component missing here would be neither saved nor counted.
const std::array<const char*, 7> kScoreKeys = {"ca1", "ca2", "ca3", "project", "assignment", "attendance_score",
                                               "exam"};

// A class's sheet of one subject in one term and session.
using SheetKey = std::tuple<std::string, std::string, std::string, std::string>;

// The one set of data behind the handlers below, reached through resultsBook. keepResults writes
// out and reads back the sheets, drafts, signatures and next id; the profiles are not part of that
// and start again from their defaults.
struct ResultsBook {
    // The outer key runs class, subject, term, session, so a walk through the map meets one
    // class's subjects in alphabetical order. The inner map holds one row per student, which is
    // why saving again replaces instead of adding.
    std::map<SheetKey, std::map<int, Json>> sheets;            // student id -> scores
    // Seeded for two sections; sectionProfile fills in another section when it is first asked for.
    std::map<std::string, Json> profiles;                      // by section
    // Cards stay here after approval, with only their status and the principal's comment changed.
    // Readers fetch most fields with a fallback, because a card restored from disk is checked only
    // for its id and status.
    std::vector<Json> drafts;                                  // report cards, with "status" pending or approved
    // Only the fact that a signature exists is recorded, not the image itself. The staff id is
    // text, exactly as it stands in the request path.
    std::set<std::pair<std::string, std::string>> signatures;  // (teacher|principal, staff id)
    // The id the next card will get. It only grows, so the id of a replaced card is not given out
    // again.
    int nextDraftId = 1;
};

// The enabled maxima add up to total_marks: six components of 10 and an exam of 40 make 100. The
// slots carry the names in kScoreKeys, and the bands have whole-number limits that include both
// ends, which addEnteredGrade allows for when a total has a fraction.
Json defaultProfile() {
    return Json::parse(R"({
        "version": 2, "total_marks": 100,
        "components": [
            {"slot": "ca1", "label": "CA1", "max": 10, "type": "ca", "order": 1, "enabled": true},
            {"slot": "ca2", "label": "CA2", "max": 10, "type": "ca", "order": 2, "enabled": true},
            {"slot": "ca3", "label": "CA3", "max": 10, "type": "ca", "order": 3, "enabled": true},
            {"slot": "project", "label": "Project", "max": 10, "type": "ca", "order": 4, "enabled": true},
            {"slot": "assignment", "label": "Assignment", "max": 10, "type": "ca", "order": 5, "enabled": true},
            {"slot": "attendance_score", "label": "Attendance", "max": 10, "type": "ca", "order": 6, "enabled": true},
            {"slot": "exam", "label": "Exam", "max": 40, "type": "exam", "order": 7, "enabled": true}],
        "grading_bands": [
            {"min": 70, "max": 100, "grade": "A", "interpretation": "Excellent"},
            {"min": 60, "max": 69, "grade": "B", "interpretation": "Very Good"},
            {"min": 50, "max": 59, "grade": "C", "interpretation": "Good"},
            {"min": 45, "max": 49, "grade": "D", "interpretation": "Fair"},
            {"min": 40, "max": 44, "grade": "E", "interpretation": "Pass"},
            {"min": 0, "max": 39, "grade": "F", "interpretation": "Fail"}],
        "skills": {"enabled": true,
                   "scale": {"min": 1, "max": 5, "labels": ["Poor", "Fair", "Good", "Very Good", "Excellent"]},
                   "groups": [{"name": "Affective", "skills": ["Punctuality", "Neatness", "Honesty", "Cooperation"]},
                              {"name": "Psychomotor", "skills": ["Handwriting", "Games/Sports", "Reading"]}]},
        "layout": {"show_position": true, "show_class_average": true, "show_highest": true,
                   "show_attendance": true, "show_teacher_comment": true, "show_principal_comment": true,
                   "show_next_term": true, "show_cumulative": false, "show_grading_key": true}})");
}

// Primary classes have no third test and a heavier examination.
Json primaryProfile() {
    // The changes below pick components by position, so they depend on the order in
    // defaultProfile: index 2 is ca3 and index 6 is the exam.
    Json profile = defaultProfile();
    profile["components"][2]["enabled"] = false;
    // Raising the exam from 40 to 50 makes up for the 10 marks of the disabled third test: five
    // components of 10 plus 50 is still 100, so total_marks can stay as it is.
    profile["components"][6]["max"] = 50;
    // Replaces both default groups with a single one; the 1 to 5 scale and its labels are kept
    // from the default profile.
    profile["skills"]["groups"] = Json::array({Json{{"name", "Habits"}, {"skills", {"Punctuality", "Neatness"}}}});
    return profile;
}

// The subject is its position in the list in seed, not its name, so reordering that list changes
// the seeded marks. The same arguments give the same row on every run.
Json scoresFor(int studentId, std::size_t subject, bool thisTerm) {
    // Stable, varied marks: each a mix of the student, subject, term and component, from half the maximum up to
    // it, so that students' totals, averages and ranks differ (the offset is one under which no two students of a
    // seeded class share a total).
    Json row = Json::object();
    for (std::size_t i = 0; i < kScoreKeys.size(); ++i) {
        // Index 6 is the exam. Its maximum of 40 also fits under the 50 of the primary profile, so
        // one rule serves both kinds of class.
        const int max = i == 6 ? 40 : 10;
        // Unsigned arithmetic is used on purpose of its wrapping: large products drop their high
        // bits in a defined way, where signed overflow would be undefined.
        std::uint32_t mix = static_cast<std::uint32_t>(studentId) * 2654435761U ^
                            static_cast<std::uint32_t>(subject * 97 + i * 13 + (thisTerm ? 7 : 0) + 3559) * 40503U;
        // The shifts and the multiplication carry the high bits down into the low ones, so nearby
        // student ids do not give marks that move in step after the remainder is taken.
        mix ^= mix >> 15;
        mix *= 2246822519U;
        mix ^= mix >> 13;
        // The remainder runs from 0 to half the maximum, both included. For a maximum of 10 a
        // remainder of 3 gives 5 + 3 = 8 and the range is 5 to 10; for the exam it is 20 to 40. A
        // whole row therefore totals between 50 and 100.
        row[kScoreKeys[i]] =
            static_cast<double>(max / 2 + static_cast<int>(mix % static_cast<std::uint32_t>(max / 2 + 1)));
    }
    return row;
}

// Runs while the static book in resultsBook is still being built, so it must work on the book it
// is given; calling resultsBook from here would re-enter that initialisation. The sheets have to
// be filled before the drafts at the end, which copy their results from them.
void seed(ResultsBook& book, const StaffSchool& staff) {
    const std::vector<std::string> subjects = {"Mathematics", "English Language", "Basic Science"};
    const SchoolCalendar& calendar = schoolCalendar();
    const std::string session = calendar.current.session;
    const std::string term = calendar.current.name;
    for (const Student& s : staff.students) {
        if (s.className == "SS1") {
            continue;  // SS1 has no scores yet
        }
        // Two terms are seeded so that last term's results can be asked for as well. The marks
        // differ between them because scoresFor is told which term it is filling.
        for (const SchoolTerm* t : {&calendar.previous, &calendar.current}) {
            for (std::size_t i = 0; i < subjects.size(); ++i) {
                book.sheets[{s.className, subjects[i], t->name, t->session}][s.id] =
                    scoresFor(s.id, i, t == &calendar.current);
            }
        }
    }
    book.profiles["default"] = defaultProfile();
    book.profiles["primary"] = primaryProfile();
    // This is the same staff id the seeded drafts carry as their teacher_id, so that teacher
    // starts with a signature on file.
    book.signatures.insert({"teacher", "2"});

    // The register so far this term, as the attendance book holds it.
    const int opened = static_cast<int>(calendar.schoolDays.size());
    // Counts the student's absences from the day the term resumed and takes them from the days
    // opened. Fields are compared as Json values, so a missing one is null and does not match; a
    // missing date also sorts before any text and falls outside the term.
    const auto daysPresent = [&staff, &calendar, opened](int studentId) {
        int absent = 0;
        for (const Json& row : staff.attendance) {
            absent += row.value("student_id", Json()) == Json(studentId) &&
                              row.value("status", Json()) == Json("Absent") &&
                              row.value("attendance_date", Json()) >= Json(calendar.current.resumption)
                          ? 1
                          : 0;
        }
        return opened - absent;
    };
    // Builds a pending card the way the submit route would, but from fixed ratings and comments.
    // The student id must belong to a seeded student, since the result of findStudent is used
    // directly.
    const auto draft = [&](int studentId, const char* comment, const std::string& submittedAt) {
        const Student* s = findStudent(staff, studentId);
        Json results = Json::array();
        double total = 0;
        // Collects the student's rows of this term in subject order, here Basic Science, English
        // Language, Mathematics, and adds every component into one running total for the average.
        for (const auto& [key, rows] : book.sheets) {
            if (std::get<0>(key) == s->className && std::get<2>(key) == term && std::get<3>(key) == session &&
                rows.count(s->id)) {
                Json row = rows.at(s->id);
                row["subject"] = std::get<1>(key);
                for (const char* k : kScoreKeys) {
                    total += row[k].get<double>();
                }
                results.push_back(row);
            }
        }
        // The percentage is rounded to one decimal by scaling first: 58 days of 61 gives 950.8,
        // rounded to 951, then 95.1. The 13 for total_skills is 4 + 5 + 4 from the ratings above
        // it, so the two must change together. The average is the total divided by the number of
        // subjects: 240 over three subjects is 80.
        book.drafts.push_back(Json{{"id", book.nextDraftId++},
                                   {"status", "pending"},
                                   {"student_id", s->id},
                                   {"student_name", s->name},
                                   {"class_name", s->className},
                                   {"admission_number", s->admissionNumber},
                                   {"term", term},
                                   {"session", session},
                                   {"times_school_opened", opened},
                                   {"times_present", daysPresent(s->id)},
                                   {"attendance_percent", std::round(daysPresent(s->id) * 1000.0 / opened) / 10},
                                   {"skills_ratings", {{"Punctuality", 4}, {"Neatness", 5}, {"Honesty", 4}}},
                                   {"total_skills", 13},
                                   {"teacher_comment", comment},
                                   {"teacher_name", "Musa Bello"},
                                   {"teacher_id", "2"},
                                   {"number_in_class", 5},
                                   {"next_term_begins", calendar.next.resumption},
                                   {"submitted_at", submittedAt},
                                   {"academic_results", results},
                                   {"average_score", results.empty() ? 0.0 : total / results.size()}});
    };
    // The order of these calls sets the ids: the first card becomes 1 and the second 2, leaving 3
    // as the next id.
    draft(14, "Zainab is attentive and helps her classmates.", calendar.schoolDay(2) + "T15:10:00");
    draft(31, "Emeka has improved in Mathematics; he should read more.", calendar.schoolDay(1) + "T09:45:00");
}

// Built and seeded on the first call and then shared for the life of the process. Later calls
// return the same book and do not look at their argument. The reference lets a change made by one
// handler be seen by the others.
ResultsBook& resultsBook(const StaffSchool& staff) {
    static ResultsBook book = [&staff] {
        ResultsBook b;
        seed(b, staff);
        return b;
    }();
    return book;
}

}  // namespace

// Gives each class a pair of score rows expected and score rows entered. Expected is active
// students times the subjects that have a sheet in any class that term: 5 students and 3 subjects
// make 15. A class with no sheets of its own still shows its expected count, with 0 entered.
std::map<std::string, std::pair<int, int>> scoreEntriesByClass(StaffSchool& staff, const std::string& term,
                                                               const std::string& session) {
    const ResultsBook& book = resultsBook(staff);
    // Gathered over all classes before any counting, so that a class is also measured against
    // subjects which only other classes have started.
    std::set<std::string> subjects;
    for (const auto& [key, rows] : book.sheets) {
        if (std::get<2>(key) == term && std::get<3>(key) == session) {
            subjects.insert(std::get<1>(key));
        }
    }
    std::map<std::string, std::pair<int, int>> byClass;
    for (const Student& s : staff.students) {
        if (!s.active) {
            continue;
        }
        // The first use of a class creates its pair as 0 and 0, and the references write straight
        // into it. A class with active students is therefore listed even when the term has no
        // subjects.
        auto& [expected, entered] = byClass[s.className];
        for (const std::string& subject : subjects) {
            ++expected;
            // Looked up with find because the book is const here and a count should not add empty
            // sheets to it.
            const auto sheet = book.sheets.find({s.className, subject, term, session});
            entered += sheet != book.sheets.end() && sheet->second.count(s.id) ? 1 : 0;
        }
    }
    return byClass;
}

// Gives each class its pending and approved cards, in that order. A card with another status adds
// to neither number, though its class is still listed.
std::map<std::string, std::pair<int, int>> reportCardsByClass(StaffSchool& staff) {
    std::map<std::string, std::pair<int, int>> byClass;
    for (const Json& card : resultsBook(staff).drafts) {
        // Read as plain Json first, because converting a missing or non-text class name straight
        // to a string would throw; such a card is passed over.
        const Json className = card.value("class_name", Json());
        if (className.is_string()) {
            auto& [pending, approved] = byClass[className.get<std::string>()];
            pending += card.value("status", Json()) == Json("pending") ? 1 : 0;
            approved += card.value("status", Json()) == Json("approved") ? 1 : 0;
        }
    }
    return byClass;
}

// A section met for the first time gets its own copy of the default profile. The caller receives a
// reference into the book, so editing it changes the profile for later readers, and adding other
// sections does not invalidate it, as map elements stay in place.
Json& sectionProfile(StaffSchool& staff, const std::string& section) {
    Json& profile = resultsBook(staff).profiles[section];
    if (!profile.is_object()) {
        profile = defaultProfile();
    }
    return profile;
}

namespace {

// The sum of the ratings the teacher gave (the review shows it out of the count times the scale's maximum).
long long ratingsTotal(const Json& ratings) {
    long long total = 0;
    for (const auto& [skill, rating] : ratings.items()) {
        // Ratings that are not numbers, such as null for a skill left blank, are passed over.
        // Fractions are cut off one by one, so 4.5 and 3.5 add up to 7.
        if (rating.is_number()) {
            total += rating.get<long long>();
        }
    }
    return total;
}

// Finds a card whatever its status, so callers that need a pending one must check that themselves.
// The pointer leads into the drafts vector and must not be kept past an insertion or removal
// there. Returns null for an unknown id.
Json* draftById(ResultsBook& book, int id) {
    for (Json& d : book.drafts) {
        if (d["id"] == id) {
            return &d;
        }
    }
    return nullptr;
}

// A short form of the card for the list, without its subject rows. The stored average_score goes
// out under the name student_average, and the two class figures are sent as null.
Json pendingEntry(const Json& draft) {
    // A card the server took from a teacher has no fields the seeded ones were given by hand: null then.
    const auto field = [&draft](const char* key) { return draft.value(key, Json()); };
    return Json{{"id", field("id")},
                {"student_id", field("student_id")},
                {"student_name", field("student_name")},
                {"class_name", field("class_name")},
                {"admission_number", field("admission_number")},
                {"term", field("term")},
                {"session", field("session")},
                {"teacher_id", field("teacher_id")},
                {"teacher_name", field("teacher_name")},
                {"teacher_comment", field("teacher_comment")},
                {"submitted_at", field("submitted_at")},
                {"student_average", field("average_score")},
                {"highest_in_class", nullptr},
                {"class_average", nullptr}};
}

// Makes the text of the PDF for both the preview and the approval. A preview passes the request
// body almost as it came, so fields are read with fallbacks rather than taken for granted.
std::vector<std::string> reportCardLines(const Json& card) {
    std::vector<std::string> lines = {"Report card: " + card.value("student_name", std::string("Student")),
                                      card.value("class_name", std::string()) + " - " +
                                          card.value("term", std::string()) + " " +
                                          card.value("session", std::string())};
    for (const Json& row : card.value("academic_results", Json::array())) {
        double total = 0;
        for (const char* k : kScoreKeys) {
            total += jsonReal(row.value(k, Json()));
        }
        // The cast drops the fraction, so a total of 72.5 is printed as 72.
        lines.push_back(row.value("subject", std::string()) + ": " + std::to_string(static_cast<int>(total)));
    }
    lines.push_back("Teacher: " + card.value("teacher_comment", std::string()));
    // The line appears only when the card has this field, which the approve route sets; a card
    // without it ends at the teacher's line.
    if (card.contains("principal_comment")) {
        lines.push_back("Principal: " + card.value("principal_comment", std::string()));
    }
    return lines;
}

// Adds only the components in kScoreKeys, so other fields in a row, such as the subject, do not
// affect the sum.
double sheetTotal(const Json& scores) {
    double total = 0;
    for (const char* k : kScoreKeys) {
        total += jsonReal(scores.value(k, Json()));
    }
    return total;
}

// What a subject teacher entered beside the scores, if anything: Mathematics is graded by the class's bands, with
// their word as the remark; Amaka's Basic Science keeps the grade as it was typed; the other subjects have none.
void addEnteredGrade(StaffSchool& staff, const Student& s, const std::string& subject, Json& row) {
    if (subject == "Mathematics") {
        // The caller must have put final_score in the row already; the grade is worked out from
        // it.
        const double total = jsonReal(row["final_score"]);
        for (const Json& band : sectionProfile(staff, assessmentSectionOf(s.className))["grading_bands"]) {
            // Adding 1 to the upper limit closes the gap between whole-number bands. With B from
            // 60 to 69, a total of 69.5 is below 70 and still gets B, while 70 goes to the next
            // band up. The first band that fits is used, and without one the row stays ungraded.
            if (total >= jsonReal(band["min"]) && total < jsonReal(band["max"]) + 1) {
                row["grade"] = band["grade"];
                row["remark"] = band["interpretation"];
                return;
            }
        }
    } else if (subject == "Basic Science" && s.id == 15) {
        row["grade"] = " a ";
    }
}

// A class's ranking across its subjects of one term and session: each student's average of subject totals,
// highest first, equal averages sharing a rank.
Json classPerformance(const StaffSchool& staff, ResultsBook& book, const std::string& className,
                      const std::string& term, const std::string& session) {
    // One student's running sums for the ranking. The pointer refers to an entry in the staff's
    // student list and is used only during this call.
    struct Standing {
        const Student* student;
        int subjects = 0;
        double total = 0;
    };
    std::vector<Standing> standings;
    for (const Student& s : staff.students) {
        if (s.className != className) {
            continue;
        }
        Standing standing{&s};
        for (const auto& [key, rows] : book.sheets) {
            if (std::get<0>(key) == className && std::get<2>(key) == term && std::get<3>(key) == session &&
                rows.count(s.id)) {
                ++standing.subjects;
                standing.total += sheetTotal(rows.at(s.id));
            }
        }
        // Students without a sheet are left out, which also keeps the average below from dividing
        // by zero. They do not count in total_students either.
        if (standing.subjects > 0) {
            standings.push_back(standing);
        }
    }
    const auto average = [](const Standing& s) { return s.total / s.subjects; };
    // The sort is stable, so students with equal averages stay in the order of the student list
    // and the answer does not change between requests.
    std::stable_sort(standings.begin(), standings.end(),
                     [&](const Standing& a, const Standing& b) { return average(a) > average(b); });
    Json ranking = Json::array();
    double sum = 0;
    for (std::size_t i = 0; i < standings.size(); ++i) {
        // Ties are judged on the unrounded averages. A tied student copies the rank of the entry
        // before, and the next one continues from the position: averages 80, 75, 75, 70 are ranked
        // 1, 2, 2, 4.
        const bool tied = i > 0 && average(standings[i]) == average(standings[i - 1]);
        const int rank = tied ? ranking.back()["rank"].get<int>() : static_cast<int>(i) + 1;
        ranking.push_back(Json{{"rank", rank},
                               {"student_id", standings[i].student->id},
                               {"student_name", standings[i].student->name},
                               {"num_subjects", standings[i].subjects},
                               {"total_score", standings[i].total},
                               {"average_score", std::round(average(standings[i]) * 100) / 100}});
        sum += average(standings[i]);
    }
    Json data{{"total_students", standings.size()}, {"ranking", ranking}};
    // An empty class gets no average, highest or lowest fields at all, since there is nothing to
    // divide by and no first or last entry to read. The class average is taken from the unrounded
    // averages and rounded once. When the top is shared, the first of the tied students is named.
    if (!standings.empty()) {
        data["class_average"] = std::round(sum / standings.size() * 100) / 100;
        data["highest_average"] = ranking.front()["average_score"];
        data["lowest_average"] = ranking.back()["average_score"];
        data["highest_student"] = ranking.front()["student_name"];
    }
    return Json{{"success", true}, {"data", data}};
}

// These handlers read and write the score sheets directly. One student's results go through
// staffOrParent, the rest through staffOnly.
void registerScoreRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get(R"(/results/class/([^/]+)/performance)",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   reply(res, 200,
                         classPerformance(staff, resultsBook(staff), req.matches[1].str(), req.get_param_value("term"),
                                          req.get_param_value("session")));
               }));

    server.Get(R"(/results/class/([^/]+)/scores)",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   ResultsBook& book = resultsBook(staff);
                   const SheetKey key{req.matches[1].str(), req.get_param_value("subject"), req.get_param_value("term"),
                                      req.get_param_value("session")};
                   Json scores = Json::array();
                   for (const auto& [studentId, row] : book.sheets[key]) {
                       const Student* s = findStudent(staff, studentId);
                       // A row whose student is no longer found is still listed, with an empty
                       // name, so its scores stay visible.
                       Json item{{"student_id", studentId}, {"student_name", s ? s->name : ""}};
                       item.update(row);
                       scores.push_back(item);
                   }
                   reply(res, 200, Json{{"success", true}, {"scores", scores}});
               }));

    // The outbox's batch of score rows; saving a row again replaces it.
    server.Post("/results/batch",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    ResultsBook& book = resultsBook(staff);
                    const Json body = jsonBody(req);
                    // The presence test comes first because the body is const, and reading a
                    // missing key from a const Json object is not allowed.
                    if (!body.contains("entries") || !body["entries"].is_array()) {
                        reply(res, 400, Json{{"success", false}, {"message", "No score rows were sent."}});
                        return;
                    }
                    int saved = 0;
                    for (const Json& entry : body["entries"]) {
                        // An unknown student is skipped without failing the batch; the caller can
                        // tell from the count. Ten entries with one unknown id are answered with
                        // saved 9.
                        const Student* s = findStudent(staff, jsonInt(entry.value("student_id", Json())));
                        if (!s) {
                            continue;
                        }
                        Json row = Json::object();
                        // The row is rebuilt from the known components only, so other fields in
                        // the entry are not stored.
                        for (const char* k : kScoreKeys) {
                            row[k] = jsonReal(entry.value(k, Json()));
                        }
                        // The class comes from the student's record, not from the entry, so the
                        // row lands on the sheet of the class the student is in now. If a batch
                        // names the same student and sheet twice, the later entry stays and both
                        // are counted.
                        book.sheets[{s->className, entry.value("subject", ""), entry.value("term", ""),
                                     entry.value("session", "")}][s->id] = row;
                        ++saved;
                    }
                    reply(res, 200, Json{{"success", true}, {"saved", saved}, {"message", "Scores saved."}});
                }));

    server.Get(R"(/results/student/(\d+))",
               staffOrParent(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   ResultsBook& book = resultsBook(staff);
                   const Student* s = findStudent(staff, toInt(req.matches[1].str()));
                   if (!s) {
                       reply(res, 404, Json{{"success", false}, {"message", "Student not found."}});
                       return;
                   }
                   Json results = Json::array();
                   for (const auto& [key, rows] : book.sheets) {
                       const auto& [className, subject, term, session] = key;
                       if (className == s->className && term == req.get_param_value("term") &&
                           session == req.get_param_value("session") && rows.count(s->id)) {
                           // The order matters: the stored scores are merged in, then final_score
                           // is set from them, and only then can addEnteredGrade pick a band. With
                           // no matching sheets the answer is a success with an empty list.
                           Json row{{"subject", subject}, {"term", term}, {"session", session}};
                           row.update(rows.at(s->id));
                           row["final_score"] = sheetTotal(rows.at(s->id));
                           addEnteredGrade(staff, *s, subject, row);
                           results.push_back(row);
                       }
                   }
                   reply(res, 200, Json{{"success", true}, {"results", results}});
               }));

    server.Get(R"(/results/admin/profile/by-class/([^/]+))",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   // Profiles belong to sections, not classes, so classes of the same section
                   // receive the same one.
                   const std::string section = assessmentSectionOf(req.matches[1].str());
                   reply(res, 200,
                         Json{{"success", true},
                              {"section", section},
                              {"profile", sectionProfile(staff, section)},
                              {"frozen_version", nullptr}});
               }));
}

// A card is submitted as pending, listed and opened for review, then approved. Listing and
// approving also ask mayUse for the report_card.stage2 right, beyond the staffOnly check the other
// routes have.
void registerReportCardRoutes(httplib::Server& server, DemoSchool& school) {
    server.Post("/results/report-card/submit",
                staffOnly(school, [](StaffSchool& staff, Account& caller, const httplib::Request& req, auto& res) {
                    ResultsBook& book = resultsBook(staff);
                    const Json body = jsonBody(req);
                    // studentOfBody is handed the response too, so when it finds no student the
                    // handler ends without writing a reply of its own.
                    const Student* s = studentOfBody(staff, body, res);
                    if (!s) {
                        return;
                    }
                    // Checked before the removal below, so a refused submission leaves the
                    // student's earlier pending card in place.
                    if (body.value("teacher_comment", "").empty()) {
                        reply(res, 400, Json{{"success", false}, {"message", "Write the teacher's comment."}});
                        return;
                    }
                    // A new submission replaces the student's pending card of the same term.
                    book.drafts.erase(std::remove_if(book.drafts.begin(), book.drafts.end(),
                                                     [&](const Json& d) {
                                                         // Approved cards do not match, so one can stand
                                                         // beside a new pending card for the same student and
                                                         // term.
                                                         return d["student_id"] == s->id && d["status"] == "pending" &&
                                                                d["term"] == body.value("term", Json()) &&
                                                                d["session"] == body.value("session", Json());
                                                     }),
                                      book.drafts.end());
                    // Starts from everything the teacher sent; the update further down then
                    // overwrites the fields the server decides, so an id or status in the request
                    // has no effect.
                    Json draft = body;
                    Json results = Json::array();
                    // The scores are copied into the card as they stand now. A later batch save
                    // changes the sheets but not a card already submitted.
                    for (const auto& [key, rows] : book.sheets) {
                        if (std::get<0>(key) == s->className && std::get<2>(key) == body.value("term", "") &&
                            std::get<3>(key) == body.value("session", "") && rows.count(s->id)) {
                            Json row = rows.at(s->id);
                            row["subject"] = std::get<1>(key);
                            results.push_back(row);
                        }
                    }
                    // The average is the one sent as student_average, or 0 when absent; it is not
                    // worked out from the copied rows. The teacher's id is stored as text, like
                    // that of the seeded cards, and falls back to the user id when the account has
                    // no staff_id.
                    draft.update(Json{{"id", book.nextDraftId++},
                                      {"status", "pending"},
                                      {"student_name", s->name},
                                      {"class_name", s->className},
                                      {"admission_number", s->admissionNumber},
                                      {"teacher_id", std::to_string(caller.data.value("staff_id", caller.userId()))},
                                      {"teacher_name", caller.data.value("display_name", "")},
                                      {"total_skills", ratingsTotal(body.value("skills_ratings", Json::object()))},
                                      {"submitted_at", nowStamp()},
                                      {"academic_results", results},
                                      {"average_score", body.value("student_average", 0.0)}});
                    book.drafts.push_back(draft);
                    reply(res, 200,
                          Json{{"success", true},
                               {"draft_id", draft["id"]},
                               {"message", "Report card submitted for the principal's approval."}});
                }));

    server.Post("/results/report-card/preview",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    // Works on the request alone and stores nothing. When the student is known,
                    // the name and class on record replace those sent; otherwise the card is
                    // printed with what it has.
                    Json card = jsonBody(req);
                    if (const Student* s = findStudent(staff, jsonInt(card.value("student_id", Json())))) {
                        card["student_name"] = s->name;
                        card["class_name"] = s->className;
                    }
                    res.set_content(placeholderPdf(reportCardLines(card)), "application/pdf");
                }));

    server.Get(
        "/results/report-card/pending", staffOnly(school, [](StaffSchool& staff, Account& caller, auto&, auto& res) {
            // The Review tab tells who approves only for a refusal that says access denied.
            if (!mayUse(caller, "report_card.stage2")) {
                reply(
                    res, 403,
                    Json{{"success", false},
                         {"message",
                          "Access denied: only the head of the school or an administrator can review report cards."}});
                return;
            }
            Json data = Json::array();
            // Cards come out in the order they were added. A resubmitted card was removed and
            // added again, so it moves to the end.
            for (const Json& d : resultsBook(staff).drafts) {
                if (d["status"] == "pending") {
                    data.push_back(pendingEntry(d));
                }
            }
            reply(res, 200, Json{{"success", true}, {"data", data}});
        }));

    server.Get(R"(/results/report-card/draft/(\d+))",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   // Returns the complete card with its subject rows, whether pending or already
                   // approved.
                   const Json* draft = draftById(resultsBook(staff), toInt(req.matches[1].str()));
                   if (!draft) {
                       reply(res, 404, Json{{"success", false}, {"message", "Report card not found."}});
                       return;
                   }
                   reply(res, 200, Json{{"success", true}, {"data", *draft}});
               }));

    server.Post(
        "/results/report-card/approve",
        staffOnly(school, [](StaffSchool& staff, Account& caller, const httplib::Request& req, auto& res) {
            if (!mayUse(caller, "report_card.stage2")) {
                reply(res, 403, Json{{"success", false}, {"message", "Only the principal can approve report cards."}});
                return;
            }
            const Json body = jsonBody(req);
            Json* draft = draftById(resultsBook(staff), jsonInt(body.value("draft_id", Json())));
            // An approved card is refused in the same way as an unknown id, so approving twice
            // does not overwrite the principal's comment.
            if (!draft || (*draft)["status"] != "pending") {
                reply(res, 404, Json{{"success", false}, {"message", "No pending report card with that id."}});
                return;
            }
            (*draft)["status"] = "approved";
            (*draft)["principal_comment"] = body.value("principal_comment", "");
            std::string name = draft->value("student_name", std::string("student"));
            // Spaces become underscores so that the file name is a single word: "First Last" gives
            // report_card_First_Last.pdf.
            std::replace(name.begin(), name.end(), ' ', '_');
            // The PDF is made after the principal's comment has been put in the card, otherwise
            // its line would be missing from the document.
            reply(res, 200,
                  Json{{"success", true},
                       {"message", "Report card approved and sent to the parent."},
                       {"file_name", "report_card_" + name + ".pdf"},
                       {"file_data", base64(placeholderPdf(reportCardLines(*draft)))}});
        }));
}

void registerSignatureRoutes(httplib::Server& server, DemoSchool& school) {
    // Both routes share this pattern, so they read the role and the staff id from the same groups
    // and build the same key. Any other role does not match and reaches neither handler.
    const std::string path = R"(/results/signatures/(teacher|principal)/([^/]+))";
    server.Get(
        path, staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
            // The lookup uses the id as text, while the reply sends it as a number.
            const bool onFile = resultsBook(staff).signatures.count({req.matches[1].str(), req.matches[2].str()}) > 0;
            reply(res, 200,
                  Json{{"success", true}, {"has_signature", onFile}, {"user_id", toInt(req.matches[2].str())}});
        }));
    server.Post(
        path, staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
            // An upload with no content counts as no file.
            if (!req.has_file("file") || req.get_file_value("file").content.empty()) {
                reply(res, 400, Json{{"success", false}, {"message", "Choose a signature image."}});
                return;
            }
            const std::string type = req.get_file_value("file").content_type;
            if (type != "image/png" && type != "image/jpeg") {
                reply(res, 400, Json{{"success", false}, {"message", "The signature must be a PNG or JPG image."}});
                return;
            }
            // Inserting a pair that is already there changes nothing, so sending a signature again
            // simply succeeds.
            resultsBook(staff).signatures.insert({req.matches[1].str(), req.matches[2].str()});
            reply(res, 200, Json{{"success", true}, {"message", "Signature saved."}});
        }));
}

// The score sheets and the report cards (with the signatures on file) are kept in the data folder.
void keepResults(DemoSchool& school) {
    // Each book is given as two functions, one that turns it into Json and one that puts such Json
    // back. They capture nothing and reach the data through resultsBook, so the two must agree on
    // the field names.
    school.keep(
        "scores",
        [] {
            Json sheets = Json::array();
            for (const auto& [key, rows] : resultsBook(staffSchool()).sheets) {
                Json scores = Json::object();
                for (const auto& [studentId, row] : rows) {
                    // Json object keys have to be text, so student 14 is written under "14" and
                    // turned back into a number on loading.
                    scores[std::to_string(studentId)] = row;
                }
                const auto& [className, subject, term, session] = key;
                sheets.push_back(Json{{"class_name", className},
                                      {"subject", subject},
                                      {"term", term},
                                      {"session", session},
                                      {"scores", scores}});
            }
            return sheets;
        },
        [](const Json& saved) {
            keptCheck(saved.is_array(), "the book is not a list");
            ResultsBook& book = resultsBook(staffSchool());
            // Cleared first so that the saved sheets replace the seeded ones; otherwise seeded
            // rows absent from the saved book would come back at each start.
            book.sheets.clear();
            for (const Json& sheet : saved) {
                // The field types are checked before the strings are read below, since reading a
                // string from another type would throw.
                keptObject(sheet,
                           {{"class_name", 's'}, {"subject", 's'}, {"term", 's'}, {"session", 's'}, {"scores", 'o'}},
                           "a score sheet");
                auto& rows = book.sheets[{sheet["class_name"].get<std::string>(), sheet["subject"].get<std::string>(),
                                          sheet["term"].get<std::string>(), sheet["session"].get<std::string>()}];
                for (const auto& [studentId, row] : sheet["scores"].items()) {
                    keptCheck(toInt(studentId) > 0 && row.is_object(),
                              "the scores of \"" + studentId + "\" are not a student's row");
                    rows[toInt(studentId)] = row;
                }
            }
        });
    school.keep(
        "report_cards",
        [] {
            const ResultsBook& book = resultsBook(staffSchool());
            Json signatures = Json::array();
            for (const auto& [role, staffId] : book.signatures) {
                signatures.push_back(Json{{"role", role}, {"staff_id", staffId}});
            }
            return Json{{"drafts", book.drafts}, {"next_id", book.nextDraftId}, {"signatures", signatures}};
        },
        [](const Json& saved) {
            // Only the id and status are required, as the code that finds and filters cards reads
            // them without a fallback.
            const Json& drafts = keptRows(saved, "drafts", {{"id", 'i'}, {"status", 's'}});
            // A saved book without a signatures list is accepted and treated as having none, so
            // the seeded signature goes as well.
            const Json& signatures = saved.contains("signatures")
                                         ? keptRows(saved, "signatures", {{"role", 's'}, {"staff_id", 's'}})
                                         : Json::array();
            ResultsBook& book = resultsBook(staffSchool());
            book.drafts = drafts.get<std::vector<Json>>();
            // The larger number wins, so the counter does not go back: with 3 after seeding, a
            // saved 7 gives 7 and a saved 1 leaves 3.
            book.nextDraftId = std::max(book.nextDraftId, jsonInt(saved.value("next_id", Json()), 1));
            book.signatures.clear();
            for (const Json& signature : signatures) {
                book.signatures.insert(
                    {signature["role"].get<std::string>(), signature["staff_id"].get<std::string>()});
            }
        });
}

}  // namespace

// The entry point for the results part of the server: it hands over the two kept books, then adds
// the routes, all of which work on the same shared book.
void registerResultsRoutes(httplib::Server& server, DemoSchool& school) {
    keepResults(school);
    registerScoreRoutes(server, school);
    registerReportCardRoutes(server, school);
    registerSignatureRoutes(server, school);
}

}  // namespace zorvi::demo
