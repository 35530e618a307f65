// The student workspace: sign-in with admission number and date of birth, the exams of the class, timed
// attempts with their answers, submission and corrections, essay papers and practice. Attempts are kept in
// the data folder, so an exam survives a restart of the demo. Question texts use only the entities the
// client's question renderer turns into characters (numeric ones for anything beyond &amp;, &lt;, &gt;, &quot;,
// &apos; and &nbsp;).

#include <algorithm>
#include <cctype>

#include "demo_png.h"
#include "exam_bridge.h"
#include "kept_books.h"
#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// Attempt ids of this book; the staff side's own attempts are numbered far below.
constexpr int kFirstAttemptId = 5001;
// The whole path must match, so these routes answer only to four-digit ids that begin with 5: 5001
// and 5999 match, 4999 and 50010 do not. The bracketed id is the first group, which the handlers
// read as req.matches[1]; a group added before it would shift that number.
const char* const kAttemptPath = R"(/admin/cbt/attempts/(5\d{3}))";

// Builds a question in the shape that examAnalysis, the questions route and restore() read. The
// options are keyed by small letters but the correct one is given as a capital, because
// recordAnswer files answers in capitals and the marking compares the two exactly.
Json question(int id, const char* text, Json options, const char* correct) {
    return Json{{"id", id}, {"question_text", text}, {"options", std::move(options)}, {"correct_option", correct}};
}

}  // namespace

// JS1's seeded exams, as students see them (the staff side holds the same ones): this term's Mathematics, with an
// essay paper, and English Language, and last term's Basic Science, closed and open for practice.
Json seededExams() {
    // Terms and sessions come from the calendar rather than from fixed text, so the papers of
    // "this term" and "last term" move along with it.
    const SchoolCalendar& calendar = schoolCalendar();
    Json exams = Json::array();
    // Answers are filed under the question's id, and the seeded papers use separate ranges (1 to
    // 5, 31 to 33, 11 to 13, and 21 and 22 for the practice set). The two page addresses must
    // match the essay page route below, and their number is also the highest page that route
    // serves.
    exams.push_back(Json{
        {"id", 901},
        {"subject", "Mathematics"},
        {"class_name", "JS1"},
        {"term", calendar.current.name},
        {"session", calendar.current.session},
        {"duration_minutes", 20},
        {"status", "published"},
        {"essay_visible", true},
        {"pages", {"/admin/cbt/exams/901/essay/pages/1.png", "/admin/cbt/exams/901/essay/pages/2.png"}},
        {"questions",
         {question(1, "Simplify 3x<sup>2</sup> + 2x<sup>2</sup>.",
                   {{"a", "5x<sup>2</sup>"}, {"b", "6x<sup>4</sup>"}, {"c", "5x<sup>4</sup>"}, {"d", "x<sup>2</sup>"}},
                   "A"),
          question(2, "What is the area of the triangle below?<br><img src=\"triangle.png\">",
                   {{"a", "12 cm<sup>2</sup>"},
                    {"b", "24 cm<sup>2</sup>"},
                    {"c", "10 cm<sup>2</sup>"},
                    {"d", "48 cm<sup>2</sup>"}},
                   "A"),
          question(3, "Water is written H<sub>2</sub>O. How many atoms are in one molecule of water?",
                   {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, "C"),
          question(4, "Which of these numbers is prime?", {{"a", "9"}, {"b", "15"}, {"c", "17"}, {"d", "21"}}, "C"),
          question(5, "Solve for x: 2x + 3 = 11.", {{"a", "x = 3"}, {"b", "x = 4"}, {"c", "x = 7"}, {"d", "x = 8"}},
                   "B")}}});
    // The empty page list alone means there is no essay: examSummary and the essay routes look at
    // it as well as at the flag.
    exams.push_back(Json{
        {"id", 902},
        {"subject", "English Language"},
        {"class_name", "JS1"},
        {"term", calendar.current.name},
        {"session", calendar.current.session},
        {"duration_minutes", 30},
        {"status", "published"},
        {"essay_visible", false},
        {"pages", Json::array()},
        {"questions",
         {question(31, "Which of these words is a noun?",
                   {{"a", "quickly"}, {"b", "table"}, {"c", "run"}, {"d", "blue"}}, "B"),
          question(32, "The plural of <i>child</i> is …", {{"a", "childs"}, {"b", "childes"}, {"c", "children"}}, "C"),
          question(33, "Which sentence is correct?",
                   {{"a", "She go to school."}, {"b", "She goes to school."}, {"c", "She going to school."}}, "B")}}});
    // The "closed" status is what makes this paper startable in "practice" mode and keeps it off
    // the exam list, which shows published exams.
    exams.push_back(Json{
        {"id", 903},
        {"subject", "Basic Science"},
        {"class_name", "JS1"},
        {"term", calendar.previous.name},
        {"session", calendar.previous.session},
        {"duration_minutes", 15},
        {"status", "closed"},
        {"essay_visible", false},
        {"pages", Json::array()},
        {"questions",
         {question(11, "Which gas do plants take in for photosynthesis?",
                   {{"a", "Oxygen"}, {"b", "Carbon dioxide"}, {"c", "Nitrogen"}}, "B"),
          question(12, "The chemical symbol of iron is …", {{"a", "Ir"}, {"b", "In"}, {"c", "Fe"}, {"d", "I"}}, "C"),
          question(13, "Water boils at 100 &#176;C at sea level.", {{"a", "True"}, {"b", "False"}}, "A")}}});
    return exams;
}

// What JS1's other students have sat of the seeded exams, each a different score; Zainab, the demo student, has sat
// none, so she can take them.
Json seededExamAttempts() {
    const SchoolCalendar& calendar = schoolCalendar();
    Json attempts = Json::object();
    int id = kFirstAttemptId;
    // Files one submitted attempt under the next id. The minute shifts both times, 15 minutes
    // apart: minute 1 gives 10:11:00 to 10:26:00. It must stay between 0 and 34, or the text is no
    // longer a valid two-digit minute.
    const auto sat = [&](int studentId, int examId, const char* subject, const char* mode, Json answers, int daysBack,
                         int minute) {
        const std::string day = calendar.schoolDay(daysBack);
        attempts[std::to_string(id)] = Json{{"student_id", studentId},
                                            {"mode", mode},
                                            {"answers", std::move(answers)},
                                            {"submitted", true},
                                            {"exam_id", examId},
                                            {"subject", subject},
                                            {"class_name", "JS1"},
                                            {"duration_minutes", examId == 901 ? 20 : 15},
                                            {"id", id},
                                            {"started_at", day + " 10:" + std::to_string(10 + minute) + ":00"},
                                            {"submitted_at", day + " 10:" + std::to_string(25 + minute) + ":00"}};
        // Raised after the row is filed, so the rows get 5001, 5002 and so on without a gap; the
        // StudentBook constructor counts on that when it works out the next free id.
        ++id;
    };
    // Marked against the key A, A, C, C, B, these four rows score 5, 4, 2 and 3 out of 5. Student
    // 33 leaves question 5 out, which gives the analysis a skipped question as well as wrong ones.
    sat(31, 901, "Mathematics", "exam", {{"1", "A"}, {"2", "A"}, {"3", "C"}, {"4", "C"}, {"5", "B"}}, 2, 1);
    sat(32, 901, "Mathematics", "exam", {{"1", "A"}, {"2", "B"}, {"3", "C"}, {"4", "C"}, {"5", "B"}}, 2, 4);
    sat(33, 901, "Mathematics", "exam", {{"1", "B"}, {"2", "A"}, {"3", "A"}, {"4", "C"}}, 1, 2);
    sat(34, 901, "Mathematics", "exam", {{"1", "A"}, {"2", "A"}, {"3", "C"}, {"4", "A"}, {"5", "A"}}, 1, 7);
    // A practice run of last term's closed paper, which cannot be reset.
    sat(33, 903, "Basic Science", "practice", {{"11", "B"}, {"12", "C"}, {"13", "B"}}, 3, 3);
    return attempts;
}

namespace {

// The state of the student workspace. Attempts hold only the answers; scores are worked out from
// the exams' questions whenever they are asked for. The struct takes no lock, so its users must
// hold DemoSchool::mutex for as long as they use it or a pointer it gave them.
struct StudentBook {
    std::map<int, std::string> birthDates;  // by student id
    Json exams = Json::array();             // with "status", "questions" and "pages"
    Json standalone = Json::array();        // practice sets with "questions"
    // The key must be the text of the row's own "id", since look-ups go by the key and replies
    // give the id. "exam_id" is null for an attempt at a practice set.
    Json attempts = Json::object();         // by attempt id (text)
    // Several request ids may lead to one attempt, as when an open exam is resumed by a new
    // request.
    Json requestIds = Json::object();       // client_request_id -> attempt id
    int nextAttemptId = kFirstAttemptId;

    // Fills the book with the seed, which stands until restore() replaces parts of it with what
    // was saved.
    StudentBook() {
        // A student without an entry here cannot sign in, whatever the staff side holds about
        // them. The dates are not part of saved(), so they come from this list after each restart.
        birthDates = {{14, "2013-05-14"}, {31, "2013-09-02"}, {32, "2012-11-23"}, {33, "2013-02-07"},
                      {34, "2013-07-30"}, {12, "2012-03-19"}, {15, "2015-08-11"}};
        exams = seededExams();
        attempts = seededExamAttempts();
        // Must follow the seeding of the attempts: with five rows it gives 5001 + 5 = 5006, the
        // first free id.
        nextAttemptId = kFirstAttemptId + static_cast<int>(attempts.size());
        // A practice set has no id and no status; it is found by its subject and class together,
        // so that pair has to be unique.
        standalone.push_back(Json{{"subject", "Computer Studies"},
                                  {"class_name", "JS1"},
                                  {"duration_minutes", 10},
                                  {"questions",
                                   {question(21, "Which of these is an input device?",
                                             {{"a", "Monitor"}, {"b", "Keyboard"}, {"c", "Printer"}}, "B"),
                                    question(22, "1 byte is … bits.", {{"a", "4"}, {"b", "8"}, {"c", "16"}}, "B")}}});
    }

    // Gives a pointer into the array, or null for an unknown id. Adding or removing an exam may
    // move the rows, so the pointer must not be used after such a change.
    Json* exam(int id) {
        for (Json& e : exams) {
            if (e["id"] == id) {
                return &e;
            }
        }
        return nullptr;
    }

    // Both texts must match exactly, capitals included; null when no set does.
    Json* set(const std::string& subject, const std::string& className) {
        for (Json& s : standalone) {
            if (s["subject"] == subject && s["class_name"] == className) {
                return &s;
            }
        }
        return nullptr;
    }

    // The pointer leads to the stored row, so what a handler changes through it is changed in the
    // book; it ends with the row's removal.
    Json* attempt(int id) {
        const auto found = attempts.find(std::to_string(id));
        return found == attempts.end() ? nullptr : &*found;
    }

    // The questions an attempt is sitting.
    const Json& questionsOf(const Json& a) {
        // The result is a reference, so the empty list has to outlive the call; a plain local one
        // would be gone by the time the caller reads it.
        static const Json kNone = Json::array();
        // A numeric "exam_id" means an exam and null means a practice set. When the exam has since
        // been removed the list is empty, and an analysis then gives 0 of 0 rather than failing.
        if (a["exam_id"].is_number()) {
            const Json* e = exam(a["exam_id"].get<int>());
            return e ? (*e)["questions"] : kNone;
        }
        // Subject and class were copied into the attempt at its start, and they are its only link
        // to the set.
        const Json* s = set(a.value("subject", ""), a.value("class_name", ""));
        return s ? (*s)["questions"] : kNone;
    }

    // The exams and practice sets are kept too: those published or uploaded on the staff side live only here.
    Json saved() const {
        // These keys are the ones restore() reads back; a new field has to be added in both
        // places, or it is lost at the next restart.
        return Json{{"attempts", attempts},
                    {"request_ids", requestIds},
                    {"next_attempt_id", nextAttemptId},
                    {"exams", exams},
                    {"standalone", standalone}};
    }

    // Everything is checked before anything is taken.
    void restore(const Json& saved) {
        // The checks run over the saved copy while the book still holds its old state, so a file
        // refused halfway leaves nothing half replaced.
        for (const auto& [key, a] : keptObject(saved, {{"attempts", 'o'}})["attempts"].items()) {
            keptObject(a, {{"id", 'i'}, {"student_id", 'i'}, {"exam_id", 'I'}, {"mode", 's'}, {"answers", 'o'}},
                       "attempt " + key);
            // An attempt stored under "5003" must carry the id 5003. Otherwise the id in a reply
            // would lead the client to another row, or to none.
            keptCheck(key == std::to_string(a["id"].get<int>()), "attempt " + key + " is filed under another number");
            // The field may be missing, which counts as not submitted. Another type must be
            // refused here, because the later reads with a false default throw on a value that is
            // not a boolean.
            keptCheck(!a.contains("submitted") || a["submitted"].is_boolean(),
                      "attempt " + key + ": \"submitted\" is not true or false");
        }
        // A file without request ids is accepted and gives an empty map.
        const Json requests = saved.value("request_ids", Json::object());
        keptCheck(requests.is_object() &&
                      std::all_of(requests.begin(), requests.end(), [](const Json& id) { return keptInt(id); }),
                  "\"request_ids\" are not attempt numbers");
        const KeptFields questionFields{{"id", 'i'}, {"question_text", '*'}, {"options", '*'}, {"correct_option", '*'}};
        // When the file has no exams, the seeded ones stay in place; the practice sets below are
        // treated the same way.
        if (saved.contains("exams")) {
            for (const Json& e : keptRows(saved, "exams",
                                          {{"id", 'i'},
                                           {"subject", '*'},
                                           {"class_name", '*'},
                                           {"term", '*'},
                                           {"session", '*'},
                                           {"duration_minutes", '*'},
                                           {"status", '*'},
                                           {"essay_visible", 'b'},
                                           {"pages", 'a'},
                                           {"questions", 'a'}})) {
                // The outer check sees only that "questions" is there as a field of the exam; the
                // rows inside need this second pass, since the marking reads their id, text and
                // correct option directly.
                keptRows(e, "questions", questionFields);
            }
        }
        if (saved.contains("standalone")) {
            for (const Json& set :
                 keptRows(saved, "standalone",
                          {{"subject", '*'}, {"class_name", '*'}, {"duration_minutes", '*'}, {"questions", 'a'}})) {
                keptRows(set, "questions", questionFields);
            }
        }
        // From here on the book changes, so a new check belongs above this line.
        attempts = saved["attempts"];
        requestIds = requests;
        // Starts one below the first id, so a file with no attempts still leads to 5001.
        int highest = kFirstAttemptId - 1;
        for (const auto& [key, a] : attempts.items()) {
            highest = std::max(highest, a["id"].get<int>());
        }
        // Takes the larger of the two: with 5007 as the highest row, a saved 5006 becomes 5008,
        // while a saved 5010 stays. The saved counter matters when the newest attempts were
        // removed, because the rows alone would then give their ids out again.
        nextAttemptId = std::max(highest + 1, jsonInt(saved.value("next_attempt_id", Json()), kFirstAttemptId));
        if (saved.contains("exams")) {
            exams = saved["exams"];
        }
        if (saved.contains("standalone")) {
            standalone = saved["standalone"];
        }
    }
};

// The one book, built on the first call and shared by the routes and the functions the staff side
// calls. Only its construction is guarded by the language; reading and changing it needs the
// school's lock.
StudentBook& book() {
    static StudentBook b;
    return b;
}

// Without surrounding blanks, in capitals.
std::string upper(std::string text) {
    // A text of blanks alone has no first character to keep and becomes empty; without that case
    // substr would be given a start past the end and throw.
    const auto begin = text.find_first_not_of(" \t\r\n");
    text = begin == std::string::npos ? "" : text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
    // The character goes through unsigned char because toupper is undefined for negative values,
    // which the bytes of non-ASCII letters can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// What the exam list shows of an exam: the number of questions but not the questions, so the
// correct letters stay out of it. The essay flag is on only when there are pages and the staff
// side shows them.
Json examSummary(const Json& e) {
    const bool hasEssay = !e["pages"].empty();
    return Json{{"id", e["id"]},
                {"subject", e["subject"]},
                {"class_name", e["class_name"]},
                {"term", e["term"]},
                {"session", e["session"]},
                {"duration_minutes", e["duration_minutes"]},
                {"cbt_question_count", e["questions"].size()},
                {"essay_visible", hasEssay && e["essay_visible"].get<bool>()}};
}

// Whether the student has submitted an attempt of the exam (not a practice of it).
bool submittedBy(const StudentBook& b, int studentId, const Json& exam) {
    // The mode matters: student 33's submitted practice of exam 903 does not count as having sat
    // it. Attempts at practice sets drop out too, as their null exam id equals no exam's.
    for (const auto& [key, a] : b.attempts.items()) {
        if (a["student_id"] == studentId && a["exam_id"] == exam["id"] && a.value("mode", "") == "exam" &&
            a.value("submitted", false)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Marks the answers against the questions. "missed" takes wrong and unanswered questions alike,
// "skipped" only the unanswered ones, so score plus missed always makes the total. Seeded student
// 33 in Mathematics gets a score of 2 of 5, with 1, 3 and 5 missed and 5 also skipped.
Json examAnalysis(const Json& questions, const Json& a) {
    Json missed = Json::array();
    Json skipped = Json::array();
    int score = 0;
    int number = 0;
    for (const Json& q : questions) {
        // The number is the place in the paper, counted from 1, and not the question's id:
        // question 31 of the English paper is number 1. It has to rise before the early continue,
        // or correct answers would not count towards the total.
        ++number;
        const std::string id = std::to_string(q["id"].get<int>());
        const Json chosen = a["answers"].contains(id) ? a["answers"][id] : Json(nullptr);
        // An exact comparison of one capital letter with another; an unanswered question is null
        // and so differs from the letter.
        if (chosen == q["correct_option"]) {
            ++score;
            continue;
        }
        Json row{{"question_number", number},
                 {"question_text", q["question_text"]},
                 {"correct_option", q["correct_option"]},
                 {"chosen_option", chosen}};
        missed.push_back(row);
        if (chosen.is_null()) {
            skipped.push_back(row);
        }
    }
    return Json{{"attempt_id", a["id"]}, {"exam_id", a["exam_id"]}, {"score", score},
                {"total", number},       {"missed", missed},        {"skipped", skipped}};
}

namespace {

// Marks against the questions as the book holds them now, not as they were at the start, so
// replacing an exam also changes the analysis of attempts already made.
Json analysisOf(StudentBook& b, const Json& a) {
    return examAnalysis(b.questionsOf(a), a);
}

// The attempt of the path, not yet submitted; otherwise replies and gives nothing.
Json* openAttempt(StudentBook& b, const httplib::Request& req, httplib::Response& res) {
    // The path's pattern lets only digits through. The caller gets the stored attempt itself and
    // may write to it while it holds the lock.
    Json* a = b.attempt(toInt(req.matches[1].str()));
    if (!a) {
        fail(res, 404, "Attempt not found.");
        return nullptr;
    }
    if (a->value("submitted", false)) {
        fail(res, 409, "This attempt has already been submitted.");
        return nullptr;
    }
    return a;
}

// Files one answer, or changes nothing and gives false. The letter is trimmed and put in capitals
// first, so " b " is kept as "B", while "AB", an empty text or a missing question id is refused.
bool recordAnswer(Json& a, const Json& answer) {
    const int questionId = jsonInt(answer.value("question_id", Json()), 0);
    const std::string letter = upper(answer.value("chosen_option", ""));
    if (questionId == 0 || letter.size() != 1) {
        return false;
    }
    // A second answer to the same question replaces the first, so sending one again does no harm.
    // The text key is the form examAnalysis looks up.
    a["answers"][std::to_string(questionId)] = letter;
    return true;
}

// Draws the picture for Mathematics question 2. Its labels carry the answer: half of 6 times 4 is
// 12, option A, so a changed label needs a changed question too.
std::string trianglePng() {
    Canvas c(360, 220);
    c.line(60, 180, 300, 180, 40, 3);
    c.line(60, 180, 140, 40, 40, 3);
    c.line(140, 40, 300, 180, 40, 3);
    // The upright line runs from the top corner straight down to the base: it is the height the 4
    // CM label belongs to.
    c.line(140, 40, 140, 180, 120, 1);
    c.fill(140, 168, 12, 12, 160);
    c.text(150, 192, "6 CM", 2, 20);
    c.text(96, 100, "4 CM", 2, 20);
    return c.png();
}

// Upper-case text cut into lines of at most `width` characters.
std::vector<std::string> pageLines(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    const std::string upperText = upper(text);
    // Cuts at the width even inside a word: 70 characters at width 30 give lines of 30, 30 and 10.
    // An empty text gives no line at all, and a width of 0 would never end the loop.
    for (std::size_t at = 0; at < upperText.size(); at += width) {
        lines.push_back(upperText.substr(at, width));
    }
    return lines;
}

// A page of an essay paper: the school, the title (upper case, wrapped) with the corner text beside it, a rule,
// the lines and ruled lines to the foot.
std::string paperPng(const std::string& title, const std::string& corner, const std::vector<std::string>& lines) {
    Canvas c(620, 877);
    c.text(40, 40, "ZORVI ACADEMY", 3, 30);
    c.text(430, 80, corner, 2, 90);
    int y = 80;
    // A corner text starts at x = 430, so the title beside it gets 30 characters a line instead of
    // 44.
    for (const std::string& line : pageLines(title, corner.empty() ? 44 : 30)) {
        c.text(40, y, line, 2, 30);
        y += 30;
    }
    // The rule follows the last title line. A title of one line puts it at y = 110, and the body
    // then starts at 140.
    c.line(40, y, 580, y, 60, 2);
    y += 30;
    for (const std::string& line : lines) {
        c.text(40, y, line, 2, 20);
        y += 30;
    }
    // Fills what is left of the page. Nine body lines end with y at 410, so the first ruled line
    // is at 440 and the last at 814; a body that reaches the foot gets none.
    for (int row = y + 30; row < 840; row += 34) {
        c.line(40, row, 580, row, 200, 1);
    }
    return c.png();
}

// Each page but the first gets the second text, so the caller must check the page number
// beforehand. The lines are written in capitals here because paperPng changes only the title and
// draws the body as given.
std::string essayPagePng(int page) {
    const std::vector<std::string> lines =
        page == 1 ? std::vector<std::string>{"ANSWER ALL THE QUESTIONS.",       "",
                                             "1. SOLVE FOR X: 5X - 7 = 18.",    "",
                                             "2. A RECTANGLE IS 8 CM LONG AND", "   5 CM WIDE. FIND ITS AREA",
                                             "   AND ITS PERIMETER.",           "",
                                             "3. SIMPLIFY: (3/4) + (5/8)."}
                  : std::vector<std::string>{"4. THE ANGLES OF A TRIANGLE ARE",
                                             "   X, 2X AND 3X. FIND X.",
                                             "",
                                             "5. WRITE 0.375 AS A FRACTION",
                                             "   IN ITS LOWEST TERMS.",
                                             "",
                                             "6. EXPAND: (X + 2)(X + 3).",
                                             "",
                                             "END OF PAPER."};
    return paperPng("MATHEMATICS - ESSAY PAPER", "PAGE " + std::to_string(page) + " OF 2", lines);
}

// The page that stands for an essay paper uploaded on the staff side: the demo keeps no PDF renderer, so the page
// names the exam and the file the teacher sent.
std::string uploadedPaperPng(const Json& e) {
    std::vector<std::string> lines =
        pageLines(e.value("class_name", "") + ", " + e.value("term", "") + ", " + e.value("session", ""), 44);
    // An empty line, which paperPng counts as one step of space.
    lines.emplace_back();
    lines.emplace_back("UPLOADED PAPER:");
    for (const std::string& line : pageLines(e.value("essay_filename", ""), 44)) {
        lines.push_back(line);
    }
    lines.emplace_back();
    lines.emplace_back("THE DEMO SHOWS THIS PAGE IN THE PLACE");
    lines.emplace_back("OF THE PAGES OF THE PDF.");
    return paperPng(e.value("subject", "") + " - essay paper", "", lines);
}

// Whether an essay flag of the staff side is on: true or false, or a number; on when missing.
bool essayFlag(const Json& value) {
    return value.is_boolean() ? value.get<bool>() : jsonInt(value, 1) != 0;
}

}  // namespace

// Turns a staff-side exam into the form this book keeps. The staff fields may be missing or of
// other types, so each gets a default here: the routes read the result without checking, and
// restore() asks for the same fields. It takes no lock; the caller must hold it.
void showExamToStudents(const Json& exam, const Json& questions) {
    StudentBook& b = book();
    const int id = jsonInt(exam.value("id", Json()));
    // An uploaded essay paper is one page here; the student sees it while the staff side shows it.
    const bool hasEssay = jsonInt(exam.value("has_essay", Json())) > 0;
    Json shown{{"id", id},
               {"subject", exam.value("subject", "")},
               {"class_name", exam.value("class_name", "")},
               {"term", exam.value("term", "")},
               {"session", exam.value("session", "")},
               {"duration_minutes", jsonInt(exam.value("duration_minutes", Json()), 60)},
               {"status", exam.value("status", "draft")},
               {"essay_visible", essayFlag(exam.value("essay_enabled", Json()))},
               {"essay_filename", exam.value("essay_filename", "essay_paper.pdf")},
               {"pages", hasEssay ? Json::array({"/admin/cbt/exams/" + std::to_string(id) + "/essay/pages/1.png"})
                                  : Json::array()},
               {"questions", questions}};
    // A known exam is replaced in its place, which keeps its position in the list; its attempts
    // stay linked, as they refer to it by id.
    if (Json* known = b.exam(id)) {
        *known = std::move(shown);
    } else {
        b.exams.push_back(std::move(shown));
    }
}

// The largest exam id under the limit that an attempt refers to, or 0 for none. The seeded
// attempts give 903 for a limit of 1000 and 901 for a limit of 903. It reads attempts rather than
// exams, so an exam that was removed still counts while someone's attempt names it.
int studentExamIdsBelow(int limit) {
    int highest = 0;
    for (const auto& [key, a] : book().attempts.items()) {
        // An attempt at a practice set has a null exam id, which reads as 0 and never raises the
        // result.
        if (const int examId = jsonInt(a.value("exam_id", Json())); examId < limit) {
            highest = std::max(highest, examId);
        }
    }
    return highest;
}

// With the attempt gone, the start route finds no earlier one and lets the student begin the exam
// afresh. An unknown id changes nothing.
void forgetStudentAttempt(int attemptId) {
    StudentBook& b = book();
    b.attempts.erase(std::to_string(attemptId));
    for (auto it = b.requestIds.begin(); it != b.requestIds.end();) {
        // Erasing gives the next position; stepping on from an erased one would be invalid. The
        // whole map is searched because more than one request may point to the attempt.
        it = *it == attemptId ? b.requestIds.erase(it) : std::next(it);
    }
}

// The attempts at the exam stay in the book, with their own copies of subject, class and duration.
void removeExamFromStudents(int examId) {
    Json& exams = book().exams;
    for (auto it = exams.begin(); it != exams.end(); ++it) {
        if ((*it)["id"] == examId) {
            // Erasing makes the loop's iterator and end invalid, so the function has to leave at
            // once; ids are unique, so there is nothing more to find.
            exams.erase(it);
            return;
        }
    }
}

// Uploading a set for the same subject and class again replaces the earlier one, questions and
// duration together. The caller must hold the lock.
void showPracticeSetToStudents(const std::string& subject, const std::string& className, int durationMinutes,
                               const Json& questions) {
    StudentBook& b = book();
    Json set{{"subject", subject},
             {"class_name", className},
             {"duration_minutes", durationMinutes},
             {"questions", questions}};
    if (Json* known = b.set(subject, className)) {
        *known = std::move(set);
    } else {
        b.standalone.push_back(std::move(set));
    }
}

void registerStudentRoutes(httplib::Server& server, DemoSchool& school) {
    // Both callbacks fetch the book when they run, so they work on its state at that moment and
    // not on a copy from registration.
    school.keep(
        "student_attempts", [] { return book().saved(); }, [](const Json& saved) { book().restore(saved); });

    server.Post("/admin/cbt/student/login", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const Json body = jsonBody(req);
        // Both sides of the comparison are trimmed and put in capitals, so "za/2024/14" signs in
        // as "ZA/2024/14". For the date this only removes blanks; it must otherwise match the
        // yyyy-mm-dd text exactly.
        const std::string number = upper(body.value("admission_number", ""));
        const std::string born = upper(body.value("date_of_birth", ""));
        for (const Student& s : staffSchool().students) {
            const auto date = book().birthDates.find(s.id);
            // The missing date is tested before it is read. A wrong number and a wrong date end in
            // the same reply, which does not tell which of them failed.
            if (upper(s.admissionNumber) == number && date != book().birthDates.end() && date->second == born) {
                reply(res, 200, Json{{"success", true}, {"student", studentJson(s)}});
                return;
            }
        }
        fail(res, 401, "The admission number or date of birth is not correct.");
    });

    server.Get("/admin/cbt/student/exams", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const Student* s = findStudent(staffSchool(), toInt(req.get_param_value("student_id"), -1));
        if (!s) {
            fail(res, 404, "Student not found.");
            return;
        }
        Json data = Json::array();
        for (const Json& e : book().exams) {
            if (e["class_name"] == s->className && e["status"] == "published") {
                Json summary = examSummary(e);
                // The list reads no flag for a submitted exam: its line under the subject says so.
                if (submittedBy(book(), s->id, e)) {
                    // Only the summary, a fresh copy, is changed; the exam in the book keeps its
                    // plain session, which other replies show.
                    summary["session"] = summary["session"].get<std::string>() + " · Submitted";
                }
                data.push_back(summary);
            }
        }
        reply(res, 200, Json{{"success", true}, {"data", data}});
    });

    server.Get("/admin/cbt/student/practice-options", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const Student* s = findStudent(staffSchool(), toInt(req.get_param_value("student_id"), -1));
        if (!s) {
            fail(res, 404, "Student not found.");
            return;
        }
        Json fromExams = Json::array();
        for (const Json& e : book().exams) {
            // The same conditions as the start route sets for practice, so an exam offered here is
            // not turned down there for its status or for want of questions.
            if (e["class_name"] == s->className && e["status"] == "closed" && !e["questions"].empty()) {
                fromExams.push_back(Json{{"exam_id", e["id"]},
                                         {"subject", e["subject"]},
                                         {"class_name", e["class_name"]},
                                         {"term", e["term"]},
                                         {"session", e["session"]},
                                         {"duration_minutes", e["duration_minutes"]},
                                         {"question_count", e["questions"].size()}});
            }
        }
        Json sets = Json::array();
        // A set is listed without an id; the client starts it by sending back its subject and
        // class and no "exam_id".
        for (const Json& set : book().standalone) {
            if (set["class_name"] == s->className) {
                sets.push_back(Json{{"subject", set["subject"]},
                                    {"class_name", set["class_name"]},
                                    {"duration_minutes", set["duration_minutes"]},
                                    {"question_count", set["questions"].size()}});
            }
        }
        reply(res, 200,
              Json{{"success", true},
                   {"class_name", s->className},
                   {"exam_practice", fromExams},
                   {"standalone_practice", sets}});
    });

    // Gives the student an attempt, new or resumed. It tries, in order, the request id, then an
    // earlier attempt at the same exam, and only then makes a new row. Its number is drawn last,
    // so a refused start uses none up.
    server.Post("/admin/cbt/attempts/start", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        StudentBook& b = book();
        const Json body = jsonBody(req);
        const Student* s = findStudent(staffSchool(), jsonInt(body.value("student_id", Json()), -1));
        if (!s) {
            fail(res, 404, "Student not found.");
            return;
        }
        const std::string mode = body.value("mode", "exam");
        const std::string requestId = body.value("client_request_id", "");
        // The one reply for new and resumed attempts. The duration is the exam's present one, so a
        // change by the staff reaches attempts under way; the attempt's own copy serves for
        // practice sets and removed exams. The start and "server_now" come from the same clock, so
        // the time left can be worked out without the client's.
        const auto started = [&b, &res](Json& a, bool resumed, bool duplicate) {
            const Json* e = a["exam_id"].is_number() ? b.exam(a["exam_id"].get<int>()) : nullptr;
            reply(res, 200,
                  Json{{"success", true},
                       {"attempt_id", a["id"]},
                       {"exam",
                        {{"id", a["exam_id"]},
                         {"subject", a["subject"]},
                         {"class_name", a["class_name"]},
                         {"duration_minutes", e ? (*e)["duration_minutes"] : a["duration_minutes"]}}},
                       {"started_at", a["started_at"]},
                       {"server_now", localStamp()},
                       {"resumed", resumed},
                       {"duplicate", duplicate}});
        };
        // The same request again (a retry, or the list coming back to the exam) gets the same attempt.
        if (!requestId.empty() && b.requestIds.contains(requestId)) {
            // The attempt may have been submitted since, and then this falls through: an exam is
            // refused further down as submitted, while practice starts anew and the request id
            // moves to the new attempt.
            if (Json* a = b.attempt(b.requestIds[requestId].get<int>()); a && !a->value("submitted", false)) {
                started(*a, true, true);
                return;
            }
        }
        Json a{{"student_id", s->id}, {"mode", mode}, {"answers", Json::object()}, {"submitted", false}};
        if (body.contains("exam_id")) {
            const Json* e = b.exam(jsonInt(body["exam_id"], -1));
            // Each mode but "practice" needs a published exam, so a closed paper cannot be sat as
            // an exam, nor an open one practised.
            const std::string wanted = mode == "practice" ? "closed" : "published";
            if (!e || (*e)["class_name"] != s->className || (*e)["status"] != wanted) {
                fail(res, 404, mode == "practice" ? "This exam is not open for practice." : "This exam is not open.");
                return;
            }
            if ((*e)["questions"].empty()) {
                fail(res, 409, "This exam has no questions yet.");
                return;
            }
            // An exam allows one attempt per student: a submitted one is refused and an open one
            // is taken up again with its first start time, so leaving and coming back gains no
            // time. Practice skips this and may be repeated.
            if (mode == "exam") {
                for (auto& [key, other] : b.attempts.items()) {
                    if (other["student_id"] == s->id && other["exam_id"] == (*e)["id"] && other["mode"] == "exam") {
                        if (other.value("submitted", false)) {
                            fail(res, 409, "You have already submitted this exam.");
                            return;
                        }
                        if (!requestId.empty()) {
                            // Ties this request to the open attempt, so that a retry of it is
                            // recognised by the check above.
                            b.requestIds[requestId] = other["id"];
                        }
                        started(other, true, false);
                        return;
                    }
                }
            }
            // Copied rather than looked up later, so the attempt can still be described after the
            // exam is removed.
            a["exam_id"] = (*e)["id"];
            a["subject"] = (*e)["subject"];
            a["class_name"] = (*e)["class_name"];
            a["duration_minutes"] = (*e)["duration_minutes"];
        } else {
            // The set is found by what the body names, but its class must also be the student's
            // own.
            const Json* set = b.set(body.value("subject", ""), body.value("class_name", ""));
            if (!set || (*set)["class_name"] != s->className) {
                fail(res, 404, "No practice set for this subject and class.");
                return;
            }
            // Null rather than missing: questionsOf and the reply read this field and take null as
            // the sign of a practice set.
            a["exam_id"] = nullptr;
            a["subject"] = (*set)["subject"];
            a["class_name"] = (*set)["class_name"];
            a["duration_minutes"] = (*set)["duration_minutes"];
        }
        // The id must be set before the key is made from it, and the counter moves on at once so
        // the number is not given twice.
        a["id"] = b.nextAttemptId++;
        a["started_at"] = localStamp();
        const std::string key = std::to_string(a["id"].get<int>());
        b.attempts[key] = a;
        if (!requestId.empty()) {
            b.requestIds[requestId] = a["id"];
        }
        // Passes the stored row and not the local one, which was copied into the book.
        started(b.attempts[key], false, false);
    });

    server.Get(std::string(kAttemptPath) + "/questions", [&school](const httplib::Request& req,
                                                                   httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        StudentBook& b = book();
        Json* a = openAttempt(b, req, res);
        if (!a) {
            return;
        }
        Json questions = Json::array();
        int number = 0;
        // Lists the paper with the answers given so far, so a resumed attempt shows its earlier
        // choices; an unanswered question has null. The correct option is left out on purpose of
        // the exam: it must not reach the student before submission.
        for (const Json& q : b.questionsOf(*a)) {
            const std::string id = std::to_string(q["id"].get<int>());
            questions.push_back(Json{{"id", q["id"]},
                                     {"question_number", ++number},
                                     {"question_text", q["question_text"]},
                                     {"options", q["options"]},
                                     {"chosen_option", (*a)["answers"].contains(id) ? (*a)["answers"][id] : Json()}});
        }
        reply(res, 200, Json{{"success", true}, {"questions", questions}});
    });

    server.Post(std::string(kAttemptPath) + "/answer", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        Json* a = openAttempt(book(), req, res);
        if (!a) {
            return;
        }
        // A refused answer leaves the attempt as it was, including an earlier choice for that
        // question.
        if (!recordAnswer(*a, jsonBody(req))) {
            fail(res, 400, "Choose one option letter for a question.");
            return;
        }
        reply(res, 200, Json{{"success", true}});
    });

    server.Post(std::string(kAttemptPath) + "/sync", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        Json* a = openAttempt(book(), req, res);
        if (!a) {
            return;
        }
        const Json body = jsonBody(req);
        // Applied in order, so the last of two answers to one question stands. A row that is no
        // object or has no usable letter is passed over, and the rest of the batch is still taken.
        for (const Json& answer : body.value("answers", Json::array())) {
            if (answer.is_object()) {
                recordAnswer(*a, answer);
            }
        }
        // "saved" counts all the answers the attempt now holds, not those in this batch: with
        // three held, sending one again and one new gives 4.
        reply(res, 200, Json{{"success", true}, {"saved", (*a)["answers"].size()}});
    });

    server.Post(std::string(kAttemptPath) + "/submit", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        StudentBook& b = book();
        // Does not go through openAttempt, because a repeated submission must get its result again
        // and not a 409; a client that lost the first reply can simply send it once more.
        Json* a = b.attempt(toInt(req.matches[1].str()));
        if (!a) {
            fail(res, 404, "Attempt not found.");
            return;
        }
        // Read before the flag is set below; afterwards it would be true for a first submission
        // too.
        const bool already = a->value("submitted", false);
        const Json analysis = analysisOf(b, *a);
        if (!already) {
            (*a)["submitted"] = true;
            (*a)["submitted_at"] = localStamp();
            // Runs on the first submission only, so a retry does not hand the attempt over twice.
            // It comes after the two fields are set, so the row passed on is already marked and
            // stamped.
            recordSubmittedAttempt(*a, analysis);
        }
        reply(res, 200,
              Json{{"success", true},
                   {"cbt_correct", analysis["score"]},
                   {"cbt_total", analysis["total"]},
                   {"already_submitted", already},
                   {"analysis", analysis}});
    });

    server.Get(std::string(kAttemptPath) + "/analysis", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        StudentBook& b = book();
        Json* a = b.attempt(toInt(req.matches[1].str()));
        // An open attempt gets the same 404 as an unknown one, because the analysis names the
        // correct options.
        if (!a || !a->value("submitted", false)) {
            fail(res, 404, "No analysis for this attempt yet.");
            return;
        }
        reply(res, 200, Json{{"success", true}, {"analysis", analysisOf(b, *a)}});
    });

    // The essay paper of a published exam, while it is shown to students: the seeded one's two pages, or the page
    // that stands for a paper uploaded on the staff side.
    const auto essayOf = [](const httplib::Request& req) -> const Json* {
        // The result points into the book, so both routes take the lock before they call this and
        // keep it until the reply is made.
        const Json* e = book().exam(toInt(req.matches[1].str()));
        // The defaults and comparisons are JSON values, so a missing field or one of another type
        // simply compares unequal and gives no paper, where a typed read would throw.
        return e && e->value("status", Json()) == Json("published") && !e->value("pages", Json::array()).empty() &&
                       e->value("essay_visible", Json()) == Json(true)
                   ? e
                   : nullptr;
    };
    server.Get(R"(/admin/cbt/exams/(\d+)/essay/view)",
               [&school, essayOf](const httplib::Request& req, httplib::Response& res) {
                   std::lock_guard lock(school.mutex);
                   const Json* e = essayOf(req);
                   if (!e) {
                       fail(res, 404, "No essay paper for this exam.");
                       return;
                   }
                   const std::string id = std::to_string((*e)["id"].get<int>());
                   // The page addresses lead to the route below. The seeded exam has no file name
                   // of its own and gets the default; exams from showExamToStudents carry one.
                   reply(res, 200,
                         Json{{"success", true},
                              {"data",
                               {{"page_urls", (*e)["pages"]},
                                {"original_filename", e->value("essay_filename", "mathematics_essay.pdf")},
                                {"pdf_path", "/uploads/essay/" + id + ".pdf"}}}});
               });

    server.Get(R"(/admin/cbt/exams/(\d+)/essay/pages/(\d+)\.png)", [&school, essayOf](const httplib::Request& req,
                                                                                      httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const Json* e = essayOf(req);
        const int page = toInt(req.matches[2].str());
        // Pages count from 1 up to the length of the page list: the seeded paper has 1 and 2, and
        // 0 or 3 gives 404. The test for less than 1 comes before the cast, which would turn a
        // negative number into a huge one.
        if (!e || page < 1 || static_cast<std::size_t>(page) > (*e)["pages"].size()) {
            fail(res, 404, "No such page of the essay paper.");
            return;
        }
        res.set_content((*e)["id"] == kFirstStudentExamId ? essayPagePng(page) : uploadedPaperPng(*e), "image/png");
    });
    // The picture depends on nothing in the book, so this handler needs no lock.
    server.Get("/admin/cbt/exams/901/images/triangle.png",
               [](const httplib::Request&, httplib::Response& res) { res.set_content(trianglePng(), "image/png"); });
}

// The date repeats the one birthDates holds for student 14; when either changes, the other must
// follow, or the sign-in shown here fails.
std::string studentSignInHint() {
    return "  Student sign-in: admission number ZA/2024/14, date of birth 2013-05-14 (Zainab Bello, JS1)";
}

}  // namespace zorvi::demo
