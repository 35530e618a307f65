#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The staff records of computer-based exams. Readers take text keys as text ("" or none when absent or null)
// and number keys only as numbers: any other value in a number key throws StaffParseError, so the reply that
// holds it is not produced.

// One exam of the exam list. "duration_minutes" must be a number when present, though it is not kept.
struct CbtExam {
    qint64 id = 0;
    QString subject;
    QString className;
    QString term;
    QString session;
    double totalObtainable = 0;
    double cbtShare = 0;
    double essayShare = 0;
    double essayMax = 0;
    QString status = QStringLiteral("draft");
    // A boolean as it is; a number unless 0; a text unless "0" or "false" (trimmed, any case); else true.
    bool essayEnabled = true;
    qint64 cbtQuestionCount = 0;
    qint64 hasEssay = 0;  // 1 or more: an essay paper is on file

    static CbtExam fromJson(const Json& json);

    // "Subject — Class — Term Session (status)".
    QString dropdownLabel() const;
    bool isDraft() const { return status == QStringLiteral("draft"); }
    bool isPublished() const { return status == QStringLiteral("published"); }
    bool hasQuestions() const { return cbtQuestionCount > 0; }
    bool hasEssayPaper() const { return hasEssay >= 1; }

    bool operator==(const CbtExam&) const = default;
};

// A new exam, as the authoring form fills it.
struct CbtExamCreateInput {
    QString subject;
    QString className;
    QString term;
    QString session;
    qint64 durationMinutes = 0;
    double totalObtainable = 0;
    double cbtShare = 0;
    double essayShare = 0;
    double essayMax = 0;

    // The nine keys in declaration order; the four reals keep their point (60.0).
    Json toJson() const;
    bool operator==(const CbtExamCreateInput&) const = default;
};

// One attempt of an exam. "student_id" and "exam_id" must be numbers when present, though they are not kept.
struct CbtAttempt {
    qint64 id = 0;
    QString studentName;
    std::optional<QString> admissionNumber;
    QString mode = QStringLiteral("exam");
    QString status = QStringLiteral("in_progress");
    std::optional<qint64> cbtCorrect{};
    std::optional<qint64> cbtTotal{};
    std::optional<double> essayRaw{};
    std::optional<double> essayMax{};
    std::optional<double> cbtDerived{};
    std::optional<double> essayDerived{};
    std::optional<double> finalScore{};  // present once graded

    static CbtAttempt fromJson(const Json& json);
    bool operator==(const CbtAttempt&) const = default;
};

// The "computation" object of a grading reply.
struct CbtGradeResult {
    double cbtDerived = 0;
    double essayDerived = 0;
    double finalScore = 0;  // "final"

    static CbtGradeResult fromJson(const Json& json);
    bool operator==(const CbtGradeResult&) const = default;
};

// A question the student got wrong or left out.
struct CbtMissedQuestion {
    qint64 questionNumber = 0;
    QString questionText;  // the small HTML subset of the question renderer
    QString correctOption;
    std::optional<QString> chosenOption{};  // none: unanswered

    static CbtMissedQuestion fromJson(const Json& json);
    bool operator==(const CbtMissedQuestion&) const = default;
};

// The corrections of one attempt. "attempt_id" must be a number when present, though it is not kept.
struct CbtAnalysis {
    qint64 score = 0;
    qint64 total = 0;
    std::optional<qint64> examId;  // none for standalone practice
    std::optional<QString> subject;
    std::optional<QString> className;
    QList<CbtMissedQuestion> missed;

    static CbtAnalysis fromJson(const Json& json);

    // Where the images of a standalone practice's questions are filed: "standalone_<class>_<subject>", each
    // part trimmed with blanks as "_". None for an exam, or when class and subject are both empty.
    std::optional<QString> standaloneScope() const;

    bool operator==(const CbtAnalysis&) const = default;
};

// One question of an exam, as the staff side keeps it: only its id. "question_number" must be a number when
// present.
struct CbtQuestion {
    qint64 id = 0;

    static CbtQuestion fromJson(const Json& json);
    bool operator==(const CbtQuestion&) const = default;
};

}  // namespace zorvi
