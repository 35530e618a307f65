#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The lesson-plan records. Readers take text keys as text ("" or none when absent or null), integer keys only
// as numbers (any other value throws StaffParseError and fails the reply that holds it), and "day" keys as the
// first ten characters of their text (a date or a time stamp's date), none when shorter.

// One plan in a list.
struct LessonPlanSummary {
    qint64 id = 0;  // required
    QString title;
    QString subject;
    QString className;
    qint64 week = 0;
    std::optional<qint64> period;
    QString term;
    QString session;
    QString status;  // "draft", "pending", "approved" or "rejected"
    std::optional<QString> submittedAt{};
    std::optional<QString> feedback{};  // the reviewer's words on a rejected plan
    std::optional<QString> teacherName{};
    std::optional<QString> startDate{};  // yyyy-MM-dd
    std::optional<QString> endDate{};

    static LessonPlanSummary fromJson(const Json& json);
    bool operator==(const LessonPlanSummary&) const = default;
};

// One row of the lesson's step table; all text ("minutes" too).
struct LessonStep {
    QString minutes;
    QString teacher;
    QString student;
    QString outcome;

    static LessonStep fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const LessonStep&) const = default;
};

// A file stored with a plan on the server. "size" must be a number when present, though it is not kept.
struct LessonPlanAttachment {
    QString filename;
    QString path;  // where the server offers the file for download
    QString sizeFormatted;
    bool isLessonPlanPdf = false;  // flags: only the JSON true
    bool isSourcePlan = false;

    static LessonPlanAttachment fromJson(const Json& json);
    bool operator==(const LessonPlanAttachment&) const = default;
};

// An attachment that was removed, kept for the record.
struct DeletedAttachment {
    QString filename;
    QString reason;
    QString deletedBy;

    static DeletedAttachment fromJson(const Json& json);
    bool operator==(const DeletedAttachment&) const = default;
};

// One whole plan, with the fields of the structured template.
struct LessonPlanDetail {
    LessonPlanSummary summary;  // read from the same object
    QString topic;
    QString objectives;
    std::optional<QString> materials;
    QString activities;
    QString assessment;
    QString lessonContent;
    QString teacherName;  // "" when absent, unlike the summary's
    std::optional<QString> supervisorName;
    QList<LessonPlanAttachment> attachments;
    QList<DeletedAttachment> deletedAttachments;
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    std::optional<qint64> staffId;  // the owner
    std::optional<QString> lessonDate;
    QString theme;
    QString subTopic;
    QString lessonTime;
    QString duration;
    QString objectiveCognitive;
    QString objectiveAffective;
    QString objectivePsychomotor;
    QString rationale;
    QString crossCurricular;
    QString lifeApplication;
    QString prerequisiteKnowledge;
    QString useOfTechnology;
    QString groupingMode;
    QString referenceMaterials;
    QList<LessonStep> lessonSteps;
    QString evaluation;
    QString homework;
    QString boardSummary;
    QString keyVocabulary;

    static LessonPlanDetail fromJson(const Json& json);

    // Filled through the structured template rather than only as a file.
    bool hasTemplateFields() const;
    // The attachments that are neither the source plan nor the plan's PDF, in order.
    QList<LessonPlanAttachment> extraAttachments() const;
    // The first attachment that is the source plan or the plan's PDF.
    std::optional<LessonPlanAttachment> sourcePlan() const;
    // The removed attachments that someone other than the plan's teacher took off, in order: the owner's own
    // removals are not a supervisor's.
    QList<DeletedAttachment> removedBySupervisor() const;

    bool operator==(const LessonPlanDetail&) const = default;
};

// What one upload of a plan document says about the plan.
struct LessonPlanUploadInput {
    QString className;
    QString subject;
    QString term;
    QString session;
    qint64 week = 1;    // 1 to 12
    qint64 period = 1;  // 1 to 12
    QString startDate;  // yyyy-MM-dd
    QString endDate;
    std::optional<QString> title{};
    std::optional<QString> topic{};
    bool submit = false;  // true: submit for approval; false: keep as a draft

    // The text fields of the upload form, in order: "staff_id", "class_name", "subject", "term", "session",
    // "week", "period", "start_date", "end_date", "title" and "topic" (trimmed, only when not blank), "submit"
    // ("true" or "false") and "client_request_id".
    QList<std::pair<QString, QString>> toFormFields(qint64 staffId, const QString& clientRequestId) const;

    bool operator==(const LessonPlanUploadInput&) const = default;
};

// A file the user chose on this computer, not yet uploaded. The path identifies it.
struct PickedAttachment {
    QString path;
    QString name;  // shown, and sent as the part's file name
    qint64 size = 0;

    // "1023 B", "2 KB" (whole kilobytes, halves up), "1.5 MB" (one decimal) from 1,048,576 bytes on.
    QString sizeLabel() const;

    bool operator==(const PickedAttachment& other) const { return path == other.path; }
};

// What every extra attachment of a plan must pass.
class LessonPlanAttachmentRules {
public:
    LessonPlanAttachmentRules() = delete;

    static constexpr int maxExtraFiles = 10;
    static constexpr qint64 maxFileBytes = 20LL * 1024 * 1024;  // accepted up to and including

    // Also the file dialog's filter, in this order.
    static const QStringList& allowedExtensions();
    // The text after the last full stop, in lower case; "" without a full stop.
    static QString extensionOf(const QString& fileName);
    // The first problem of the file, or none when it may be attached.
    static std::optional<QString> problemWith(const QString& fileName, qint64 size);
};

// The reply to a plan upload.
struct LessonPlanUploadResult {
    qint64 planId = 0;

    static LessonPlanUploadResult fromJson(const Json& json);
    bool operator==(const LessonPlanUploadResult&) const = default;
};

}  // namespace zorvi
