#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "shells/staff/data/results/result_row.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

// The records of the report-card workflow: the teacher's submission, the drafts waiting for the head of the
// school, the head's approval and its reply. Readers throw StaffParseError where a rule below says a value
// must be a number.

// One rating per skill, in the order the form holds the skills.
using SkillRatings = QList<std::pair<QString, qint64>>;

// The teacher's stage of one report card.
struct ReportCardSubmitInput {
    qint64 studentId = 0;
    QString term;
    QString session;
    qint64 timesSchoolOpened = 0;
    qint64 timesPresent = 0;
    double attendancePercent = 0;
    SkillRatings skillsRatings;
    QString teacherComment;
    QString teacherName;
    QString teacherId;  // decimal digits, sent as a JSON string
    qint64 numberInClass = 0;
    QString nextTermBegins;  // yyyy-MM-dd
    double studentAverage = 0;
    double highestInClass = 0;  // always 0 from this client
    double classAverage = 0;    // always 0 from this client

    // All fifteen keys in declaration order; reals keep their point (85.0).
    Json toJson() const;
    bool operator==(const ReportCardSubmitInput&) const = default;
};

// A draft waiting for approval, as the pending list gives it. "id" and "student_id" must be numbers;
// "student_average", "highest_in_class" and "class_average" numbers or null.
struct PendingReportCard {
    qint64 id = 0;
    QString term;
    QString session;
    std::optional<QString> submittedAt;
    std::optional<QString> teacherName;
    QString studentName;
    QString className;

    static PendingReportCard fromJson(const Json& json);
    bool operator==(const PendingReportCard&) const = default;
};

// One submitted report card as the head of the school reviews it. Number keys hold numbers or null (0).
struct ReportCardDraft {
    qint64 id = 0;
    qint64 studentId = 0;
    QString studentName;
    QString className;
    std::optional<QString> admissionNumber;
    QString term;
    QString session;
    qint64 timesSchoolOpened = 0;
    double attendancePercent = 0;
    SkillRatings skillsRatings;  // ratings that are not whole numbers are dropped with their skill
    qint64 totalSkills = 0;
    std::optional<QString> teacherComment;
    std::optional<QString> teacherName;
    qint64 numberInClass = 0;
    std::optional<QString> submittedAt;
    QList<ResultRow> academicResults;  // filed under the draft's student, term and session
    double averageScore = 0;

    static ReportCardDraft fromJson(const Json& json);
    bool operator==(const ReportCardDraft&) const = default;
};

// The head of the school's part, sent to approve one draft.
struct ReportCardApprovalInput {
    qint64 draftId = 0;
    QString principalComment;
    QString principalName;
    QString principalId;
    QString teacherName;
    QString principalTitle;

    // The six keys in declaration order; "draft_id" a number, the rest strings.
    Json toJson() const;
    bool operator==(const ReportCardApprovalInput&) const = default;
};

// The server's answer to an approval, read from the whole reply.
struct ReportCardApprovalResult {
    bool success = false;  // only for the JSON true
    std::optional<QString> message;
    std::optional<QString> fileName;
    std::optional<QString> fileData;  // the approved card's PDF in Base64

    static ReportCardApprovalResult fromJson(const Json& json);
    bool operator==(const ReportCardApprovalResult&) const = default;
};

// A signature image picked in the file dialog and not uploaded yet.
struct PickedSignatureFile {
    QString path;
    QString name;  // the upload's file name
    qint64 size = 0;

    // "1023 B", "1 KB" (whole kilobytes, halves up), "1.0 MB" (one decimal) from 1,048,576 bytes on.
    QString sizeLabel() const;
    bool operator==(const PickedSignatureFile&) const = default;
};

}  // namespace zorvi
