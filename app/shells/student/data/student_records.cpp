/*
 * Converts the backend's JSON replies into the student workspace's records and computes the time
 * left in an attempt. The fromJson methods read fields through small helpers that replace missing
 * or unusable values with defaults, and nested lists are built by calling the element type's own
 * fromJson. AttemptStart also keeps the clock it was given, together with the readings taken while
 * parsing, and remaining() later measures against them.
 */
#include "shells/student/data/student_records.h"

#include <algorithm>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "core/platform/clock.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using std::chrono::microseconds;

namespace {

QString textOf(const Json& json, std::string_view key) {
    return fieldText(json, key);
}

qint64 integerOf(const Json& json, std::string_view key, qint64 fallback = 0) {
    return studentInteger(presentField(json, key), fallback);
}

// The text form, or none when the key is missing or null or the text is empty.
std::optional<QString> nonEmptyText(const Json& json, std::string_view key) {
    std::optional<QString> text = optionalFieldText(json, key);
    if (text && text->isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// The object elements of the list under key, read in order; anything else is skipped.
template <typename T>
QList<T> objectsUnder(const Json& json, std::string_view key) {
    QList<T> records;
    const Json* list = presentField(json, key);
    // A missing key and a value that is not a list both give an empty list. An object element with
    // unusable fields still becomes a record, filled with defaults.
    if (!list || !list->is_array()) {
        return records;
    }
    for (const Json& item : *list) {
        if (item.is_object()) {
            records.append(T::fromJson(item));
        }
    }
    return records;
}

// A reply's ISO-8601 date and time; none when it does not parse.
std::optional<QDateTime> isoTime(const Json& json, std::string_view key) {
    QString text = fieldText(json, key).trimmed();
    // A space between date and time, as in "2024-05-01 08:30:00", becomes the "T" of the ISO form.
    // The size test keeps index 10 in range for a bare date, which has exactly ten characters.
    if (text.size() > 10 && text[10] == u' ') {
        text[10] = u'T';
    }
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) {
        return std::nullopt;
    }
    return time;
}

}  // namespace

qint64 studentInteger(const Json* value, qint64 fallback) {
    if (!value) {
        return fallback;
    }
    if (value->is_number()) {
        return truncatedJsonNumber(*value);
    }
    if (value->is_string()) {
        bool ok = false;
        // The whole text must be a decimal integer: "12" gives 12, but "12.5" and "" give the
        // fallback.
        const qint64 parsed = QString::fromStdString(value->get<std::string>()).toLongLong(&ok);
        return ok ? parsed : fallback;
    }
    return fallback;
}

void setChosen(ChosenAnswers& answers, qint64 questionId, const QString& letter) {
    // Replacing in place keeps one entry per question, which chosenFor relies on when it returns
    // the first match.
    for (auto& [id, chosen] : answers) {
        if (id == questionId) {
            chosen = letter;
            return;
        }
    }
    answers.append({questionId, letter});
}

std::optional<QString> chosenFor(const ChosenAnswers& answers, qint64 questionId) {
    for (const auto& [id, chosen] : answers) {
        if (id == questionId) {
            return chosen;
        }
    }
    return std::nullopt;
}

Student Student::fromJson(const Json& json) {
    // The values are matched to Student's fields by position. Reordering the texts in the struct
    // would still compile and would silently swap them, so change both together.
    return {integerOf(json, "id"), textOf(json, "name"), textOf(json, "class_name"), textOf(json, "admission_number")};
}

StudentExam StudentExam::fromJson(const Json& json) {
    StudentExam exam;
    exam.id = integerOf(json, "id");
    exam.subject = textOf(json, "subject");
    exam.term = textOf(json, "term");
    exam.session = textOf(json, "session");
    exam.durationMinutes = integerOf(json, "duration_minutes", 60);
    exam.questionCount = integerOf(json, "cbt_question_count");
    const Json* visible = presentField(json, "essay_visible");
    // A boolean "essay_visible" decides alone. Otherwise both flags must agree, with
    // "essay_enabled" taken as 1 and "has_essay" as 0 when absent: a reply with just "has_essay":
    // 1 shows the essay, one with neither flag hides it.
    if (visible && visible->is_boolean()) {
        exam.essayVisible = visible->get<bool>();
    } else {
        exam.essayVisible = integerOf(json, "essay_enabled", 1) != 0 && integerOf(json, "has_essay") > 0;
    }
    return exam;
}

AttemptStart AttemptStart::fromJson(const Json& reply, std::shared_ptr<const Clock> clock) {
    // Static, so the exam reference stays valid when the reply has no exam object and the fields
    // below fall back to their defaults.
    static const Json kEmpty = Json::object();
    const Json* examField = presentField(reply, "exam");
    const Json& exam = examField && examField->is_object() ? *examField : kEmpty;

    AttemptStart start;
    start.attemptId = integerOf(reply, "attempt_id");
    // Tested for presence first, because integerOf would turn a missing id into 0 and examId has
    // to stay none for standalone practice.
    if (presentField(exam, "id")) {
        start.examId = integerOf(exam, "id");
    }
    start.subject = textOf(exam, "subject");
    start.className = textOf(exam, "class_name");
    start.durationMinutes = integerOf(exam, "duration_minutes", 60);
    start.m_clock = std::move(clock);
    // Both readings are taken here as the common starting point for remaining(). Without a clock
    // the creation time comes from the system and remaining() counts no local time.
    start.m_createdAt = start.m_clock ? start.m_clock->now() : QDateTime::currentDateTime();
    start.m_stopwatchStart = start.m_clock ? start.m_clock->monotonic() : microseconds(0);
    if (const std::optional<QDateTime> startedAt = isoTime(reply, "started_at")) {
        // With "started_at" at 10:00:00 and "server_now" at 10:02:30, 150 seconds have already
        // passed. Without a usable "server_now" the local creation time stands in, so the result
        // then depends on this computer's clock. A start later than "now" counts as zero, and
        // without a start time serverElapsed stays zero.
        const QDateTime serverNow = isoTime(reply, "server_now").value_or(start.m_createdAt);
        start.serverElapsed = std::max(microseconds(0), microseconds(startedAt->msecsTo(serverNow) * 1000));
    }
    return start;
}

microseconds AttemptStart::remaining() const {
    microseconds spent{0};
    if (m_clock) {
        const microseconds stopwatch = m_clock->monotonic() - m_stopwatchStart;
        const microseconds wall(m_createdAt.msecsTo(m_clock->now()) * 1000);
        // With 60 minutes allowed, 2 already passed on the server, 10 on the stopwatch and 7 by
        // the time of day, 60 - 2 - 10 leaves 48 minutes. Setting the clock forward makes the wall
        // time the larger one and shortens the attempt.
        spent = std::max(stopwatch, wall);
    }
    // A duration beyond any exam is held to some hundred thousand years: as microseconds it would overflow.
    constexpr qint64 kLongestMinutes = qint64(1) << 36;
    // The limit of 2^36 minutes is about 4.1e18 microseconds, within the roughly 9.2e18 a signed
    // 64-bit count can hold. A negative duration passes through the clamp and ends as zero time
    // left.
    const microseconds left =
        std::chrono::minutes(std::clamp<qint64>(durationMinutes, -kLongestMinutes, kLongestMinutes)) - serverElapsed -
        spent;
    return std::max(microseconds(0), left);
}

namespace student {

CbtQuestion CbtQuestion::fromJson(const Json& json) {
    CbtQuestion question;
    question.id = integerOf(json, "id");
    question.questionText = textOf(json, "question_text");
    const Json* options = presentField(json, "options");
    if (options && options->is_object()) {
        for (const auto& [key, value] : options->items()) {
            const QString letter = QString::fromStdString(key).toUpper();
            const QString text = value.is_null() ? QString() : jsonValueAsText(value);
            // Keys that differ only in case, such as "a" and "A", share one letter: the later text
            // replaces the earlier one and the option keeps its first position. A null value
            // leaves the option in place with an empty text.
            auto same = std::find_if(question.options.begin(), question.options.end(),
                                     [&letter](const auto& option) { return option.first == letter; });
            if (same != question.options.end()) {
                same->second = text;
            } else {
                question.options.append({letter, text});
            }
        }
    }
    // An empty text counts as unanswered, so callers need to test only for none.
    question.chosenOption = nonEmptyText(json, "chosen_option");
    return question;
}

}  // namespace student

MissedQuestion MissedQuestion::fromJson(const Json& json) {
    return {integerOf(json, "question_number"), textOf(json, "question_text"), nonEmptyText(json, "correct_option"),
            nonEmptyText(json, "chosen_option")};
}

AttemptAnalysis AttemptAnalysis::fromJson(const Json& json) {
    // Score and total are both integers matched by position, so swapping them here or in the
    // struct would go unnoticed by the compiler.
    return {integerOf(json, "score"), integerOf(json, "total"), objectsUnder<MissedQuestion>(json, "missed")};
}

ExamPracticeOption ExamPracticeOption::fromJson(const Json& json) {
    ExamPracticeOption option;
    // "id" is consulted only when "exam_id" is absent. An "exam_id" that is present but not
    // readable as an integer gives 0, not the value of "id".
    option.examId = presentField(json, "exam_id") ? integerOf(json, "exam_id") : integerOf(json, "id");
    option.subject = textOf(json, "subject");
    option.term = textOf(json, "term");
    option.session = textOf(json, "session");
    option.durationMinutes = integerOf(json, "duration_minutes", 60);
    option.questionCount = integerOf(json, "question_count");
    return option;
}

StandalonePracticeOption StandalonePracticeOption::fromJson(const Json& json) {
    return {textOf(json, "subject"), textOf(json, "class_name"), integerOf(json, "duration_minutes", 60),
            integerOf(json, "question_count")};
}

PracticeOptions PracticeOptions::fromJson(const Json& json) {
    return {objectsUnder<ExamPracticeOption>(json, "exam_practice"),
            objectsUnder<StandalonePracticeOption>(json, "standalone_practice")};
}

EssayPaper EssayPaper::fromJson(const Json& reply) {
    const Json* data = presentField(reply, "data");
    // The pages may sit inside a "data" object or directly in the reply.
    const Json& source = data && data->is_object() ? *data : reply;
    const Json* pages = presentField(source, "page_urls");
    // An empty "page_urls" list counts as missing too, so "pages" gets its turn. If that is no
    // list either, the paper has no pages.
    if (!pages || !pages->is_array() || pages->empty()) {
        pages = presentField(source, "pages");
    }
    EssayPaper paper;
    if (pages && pages->is_array()) {
        for (const Json& page : *pages) {
            // Null and empty entries are dropped, so an index in pageUrls can differ from the
            // index in the reply.
            if (!page.is_null()) {
                const QString text = jsonValueAsText(page);
                if (!text.isEmpty()) {
                    paper.pageUrls.append(text);
                }
            }
        }
    }
    return paper;
}

}  // namespace zorvi
