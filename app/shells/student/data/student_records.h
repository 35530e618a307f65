#pragma once

// The records of the student workspace, read from the backend's replies. Reading never fails: a missing key
// or a value of the wrong kind gives the field's default.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace zorvi {

using Json = nlohmann::ordered_json;

class Clock;

// The integer of a reply value: a number's integer part (cut toward zero), a text that parses as an
// integer, else the fallback (absent, null, booleans, lists, objects and other texts).
qint64 studentInteger(const Json* value, qint64 fallback = 0);

// Question id to option letter, in the order the answers were first given.
using ChosenAnswers = QList<std::pair<qint64, QString>>;

// Puts the letter under the question: an existing question keeps its place, a new one goes last.
void setChosen(ChosenAnswers& answers, qint64 questionId, const QString& letter);
// The letter chosen for the question, if any.
std::optional<QString> chosenFor(const ChosenAnswers& answers, qint64 questionId);

// The signed-in student; kept in memory only.
struct Student {
    qint64 id = 0;
    QString name;
    QString className;
    QString admissionNumber;

    static Student fromJson(const Json& json);
    bool operator==(const Student&) const = default;
};

// One exam offered to the student.
struct StudentExam {
    qint64 id = 0;
    QString subject;
    QString term;
    QString session;
    qint64 durationMinutes = 60;
    qint64 questionCount = 0;
    bool essayVisible = false;

    static StudentExam fromJson(const Json& json);
    bool operator==(const StudentExam&) const = default;
};

// A started attempt with its own clock: the time left counts from the moment the record was read, plus the
// time the server says had already passed then. Whichever of a monotonic stopwatch and the time of day has
// run further counts, so turning the computer's clock back does not lengthen the attempt.
class AttemptStart {
public:
    qint64 attemptId = 0;
    std::optional<qint64> examId;  // none for standalone practice
    QString subject;
    QString className;
    qint64 durationMinutes = 60;
    std::chrono::microseconds serverElapsed{0};

    // The stopwatch starts and createdAt is taken from the clock now.
    static AttemptStart fromJson(const Json& reply, std::shared_ptr<const Clock> clock);

    // The time left, never negative; computed afresh on every read.
    std::chrono::microseconds remaining() const;

    QDateTime createdAt() const { return m_createdAt; }

    bool operator==(const AttemptStart&) const = default;

private:
    std::shared_ptr<const Clock> m_clock;
    std::chrono::microseconds m_stopwatchStart{0};
    QDateTime m_createdAt;
};

namespace student {

// One question of an attempt: the student copy, distinct from the staff workspace's question.
struct CbtQuestion {
    qint64 id = 0;
    QString questionText;                        // a small subset of HTML with inline images
    QList<std::pair<QString, QString>> options;  // upper-case letter to text (HTML), in reply order
    std::optional<QString> chosenOption;

    static CbtQuestion fromJson(const Json& json);
    bool operator==(const CbtQuestion&) const = default;
};

}  // namespace student

struct MissedQuestion {
    qint64 questionNumber = 0;
    QString questionText;
    std::optional<QString> correctOption;
    std::optional<QString> chosenOption;  // none: the question was not answered

    static MissedQuestion fromJson(const Json& json);
    bool operator==(const MissedQuestion&) const = default;
};

// The corrections of a submitted attempt.
struct AttemptAnalysis {
    qint64 score = 0;
    qint64 total = 0;
    QList<MissedQuestion> missed;

    static AttemptAnalysis fromJson(const Json& json);
    bool operator==(const AttemptAnalysis&) const = default;
};

// The outcome of a submission (read by the repository).
struct SubmitResult {
    qint64 score = 0;
    qint64 total = 0;
    std::optional<AttemptAnalysis> analysis;

    bool operator==(const SubmitResult&) const = default;
};

// Practice on the questions of a closed exam.
struct ExamPracticeOption {
    qint64 examId = 0;
    QString subject;
    QString term;
    QString session;
    qint64 durationMinutes = 60;
    qint64 questionCount = 0;

    static ExamPracticeOption fromJson(const Json& json);
    bool operator==(const ExamPracticeOption&) const = default;
};

// A practice set uploaded for a subject and class, not tied to an exam.
struct StandalonePracticeOption {
    QString subject;
    QString className;
    qint64 durationMinutes = 60;
    qint64 questionCount = 0;

    static StandalonePracticeOption fromJson(const Json& json);
    bool operator==(const StandalonePracticeOption&) const = default;
};

// What a student may practise.
struct PracticeOptions {
    QList<ExamPracticeOption> examPractice;
    QList<StandalonePracticeOption> standalonePractice;

    static PracticeOptions fromJson(const Json& json);
    bool isEmpty() const { return examPractice.isEmpty() && standalonePractice.isEmpty(); }
    bool operator==(const PracticeOptions&) const = default;
};

// The page images of an exam's essay paper.
struct EssayPaper {
    QStringList pageUrls;

    static EssayPaper fromJson(const Json& reply);
    bool operator==(const EssayPaper&) const = default;
};

}  // namespace zorvi
