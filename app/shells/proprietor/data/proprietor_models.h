#pragma once

// The proprietor's report records and the one set of forgiving reading rules every reader uses: a missing key,
// a null, a number sent as text or a malformed list element never fails a report; each field falls back to its
// default and each bad list element is skipped. Records live in namespace proprietor: other workspaces read
// fee and attendance records of the same names.

#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

namespace proprietor {

// Reading rules.
// Null or missing: ""; anything else its JSON-as-text form (5.0 -> "5.0", true -> "true").
QString readText(const Json* value);
// None when null, missing or an empty text form.
std::optional<QString> readOptionalText(const Json* value);
// A number; a text without its commas parsed as a real ("1,200.50" -> 1200.5, 0 when it does not); else 0.
double readReal(const Json* value);
// The first ten characters of a text that begins yyyy-MM-dd; any other text unchanged.
QString shortDate(const QString& text);
// The object's value under key (null and missing alike give nullptr); nullptr when object is not an object.
const Json* field(const Json& object, const char* key);

struct AttendanceSnapshot {
    qint64 totalStudents = 0;
    qint64 marked = 0;
    qint64 present = 0;
    qint64 late = 0;
    qint64 absent = 0;
    static AttendanceSnapshot fromJson(const Json& json);
    bool operator==(const AttendanceSnapshot&) const = default;
};

struct FeeSnapshot {
    double expected = 0;
    double collected = 0;
    double outstanding = 0;
    double collectedPercent = 0;
    static FeeSnapshot fromJson(const Json& json);
    bool operator==(const FeeSnapshot&) const = default;
};

struct LastAnnouncement {
    QString title;
    QString date;
    static LastAnnouncement fromJson(const Json& json);
    bool operator==(const LastAnnouncement&) const = default;
};

struct AttentionItem {
    QString kind;
    QString label;
    QString detail;
    static AttentionItem fromJson(const Json& json);
    bool operator==(const AttentionItem&) const = default;
};

struct ProprietorDashboard {
    QString term;
    QString session;
    AttendanceSnapshot attendance;
    FeeSnapshot fees;
    qint64 enrolmentTotal = 0;
    qint64 staffTotal = 0;
    QList<AttentionItem> attention;
    std::optional<LastAnnouncement> lastAnnouncement;
    static ProprietorDashboard fromJson(const Json& json);
    bool operator==(const ProprietorDashboard&) const = default;
};

struct ReportStatus {
    QString className;
    qint64 draft = 0;
    qint64 approved = 0;
    static ReportStatus fromJson(const Json& json);
    bool operator==(const ReportStatus&) const = default;
};

struct SubmissionStatus {
    QString className;
    qint64 expected = 0;
    qint64 entered = 0;
    static SubmissionStatus fromJson(const Json& json);
    bool operator==(const SubmissionStatus&) const = default;
};

struct ResultsSummary {
    QString term;
    QString session;
    QList<SubmissionStatus> submission;
    QList<ReportStatus> reportStatus;
    static ResultsSummary fromJson(const Json& json);
    bool operator==(const ResultsSummary&) const = default;
};

struct ClassAttendance {
    QString className;
    qint64 total = 0;
    qint64 present = 0;
    qint64 late = 0;
    qint64 absent = 0;
    double percent = 0;
    static ClassAttendance fromJson(const Json& json);
    bool operator==(const ClassAttendance&) const = default;
};

struct AttendanceSummary {
    QString weekStart;
    QList<ClassAttendance> byClass;
    static AttendanceSummary fromJson(const Json& json);
    bool operator==(const AttendanceSummary&) const = default;
};

struct ClassCount {
    QString className;
    qint64 count = 0;
    static ClassCount fromJson(const Json& json);
    bool operator==(const ClassCount&) const = default;
};

struct EnrolmentPerson {
    qint64 id = 0;
    QString name;
    QString className;
    std::optional<QString> admissionNumber;
    QString date;
    static EnrolmentPerson fromJson(const Json& json);
    bool operator==(const EnrolmentPerson&) const = default;
};

struct EnrolmentData {
    QList<ClassCount> byClass;
    QList<EnrolmentPerson> newJoiners;
    QList<EnrolmentPerson> leavers;
    static EnrolmentData fromJson(const Json& json);
    bool operator==(const EnrolmentData&) const = default;
};

struct ClassRankingRow {
    qint64 rank = 0;
    qint64 studentId = 0;
    QString studentName;
    double averageScore = 0;
    qint64 numSubjects = 0;
    QString grade;
    QString remark;
    static ClassRankingRow fromJson(const Json& json);
    bool operator==(const ClassRankingRow&) const = default;
};

struct ClassPerformance {
    QString className;
    QString term;
    QString session;
    qint64 totalStudents = 0;
    double highestAverage = 0;
    QString highestStudent;
    double lowestAverage = 0;
    double classAverage = 0;
    QList<ClassRankingRow> ranking;
    // From the reply's "data" object when it has one, else from the reply itself.
    static ClassPerformance fromJson(const Json& json);
    bool operator==(const ClassPerformance&) const = default;
};

struct ClassCollection {
    QString className;
    double expected = 0;
    double collected = 0;
    double percent = 0;
    static ClassCollection fromJson(const Json& json);
    bool operator==(const ClassCollection&) const = default;
};

struct OutstandingStudent {
    qint64 studentId = 0;
    QString name;
    QString className;
    double expected = 0;
    double collected = 0;
    double balance = 0;
    static OutstandingStudent fromJson(const Json& json);
    bool operator==(const OutstandingStudent&) const = default;
};

struct MethodTotal {
    QString method;
    qint64 count = 0;
    double total = 0;
    static MethodTotal fromJson(const Json& json);
    bool operator==(const MethodTotal&) const = default;
};

struct RecentPayment {
    qint64 id = 0;
    QString studentName;
    QString className;
    double amountPaid = 0;
    QString paymentDate;
    std::optional<QString> paymentMethod;
    std::optional<QString> paymentPurpose;
    static RecentPayment fromJson(const Json& json);
    bool operator==(const RecentPayment&) const = default;
};

struct FeesSummary {
    QString term;
    QString session;
    QList<ClassCollection> byClass;
    QList<OutstandingStudent> topOutstanding;
    QList<MethodTotal> byMethod;
    QList<RecentPayment> recentPayments;
    static FeesSummary fromJson(const Json& json);
    bool operator==(const FeesSummary&) const = default;
};

struct StatementItem {
    QString name;
    QString kind;
    qint64 size = 0;
    QString sizeFormatted;
    static StatementItem fromJson(const Json& json);
    // The reply's "statements".
    static QList<StatementItem> listFrom(const Json& reply);
    bool operator==(const StatementItem&) const = default;
};

struct ProprietorDocument {
    QString name;
    QString audience;
    static ProprietorDocument fromJson(const Json& json, const QString& audience);
    // Every audience list of the reply's "audiences" object, in its order, each document given its audience.
    static QList<ProprietorDocument> listFrom(const Json& reply);
    bool operator==(const ProprietorDocument&) const = default;
};

}  // namespace proprietor
}  // namespace zorvi
