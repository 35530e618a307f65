#pragma once

// The read-only records of the parent workspace, each read once from one decoded reply object (Child from the
// session). The readers are lenient: a missing key gives a default, numbers may come as text, several fields
// accept a second key. Only ClassTeacher's reader can fail (ParentParseError), and list readers skip that element.

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace zorvi {

using Json = nlohmann::ordered_json;

// A reply element that a parent record cannot be read from.
class ParentParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One child of the signed-in parent.
struct Child {
    qint64 id = 0;
    QString name;
    QString className;
    std::optional<QString> admissionNumber;

    // "?" for a blank name; else the first letters of the first and the last word, upper-cased (one word: one).
    QString initials() const;

    static Child fromJson(const Json& json);
    bool operator==(const Child&) const = default;
};

namespace parent {

// A child's fee position for the current term. Not the staff workspace's FeeBalance: other keys, other meaning.
struct FeeBalance {
    QString term;
    QString session;
    double expected = 0;
    double paid = 0;
    double balance = 0;  // positive: owed; negative: a credit
    bool hasRecord = true;

    // Reads the reply's "data" object instead when it has one.
    static FeeBalance fromJson(const Json& json);
    bool operator==(const FeeBalance&) const = default;
};

}  // namespace parent

// One recorded fee payment.
struct FeePayment {
    qint64 id = 0;
    double amountPaid = 0;
    QString paymentDate;  // the server's text
    std::optional<QString> paymentMethod;
    std::optional<QString> paymentPurpose;
    std::optional<QString> receiptNumber;

    static FeePayment fromJson(const Json& json);
    bool operator==(const FeePayment&) const = default;
};

// The backend's answer to starting an online payment.
struct PaystackInitResult {
    QString reference;
    QString checkoutUrl;
    double amount = 0;  // what the gateway will charge, in naira

    static PaystackInitResult fromJson(const Json& json);
    bool operator==(const PaystackInitResult&) const = default;
};

enum class PaystackStatusValue { Pending, Completed, Failed };

// The backend's view of one payment.
struct PaystackStatus {
    PaystackStatusValue status = PaystackStatusValue::Pending;
    double amount = 0;
    std::optional<qint64> feeId;
    std::optional<QString> failedReason;

    static PaystackStatus fromJson(const Json& json);
    bool operator==(const PaystackStatus&) const = default;
};

// One subject's result for the child.
struct ChildSubjectResult {
    QString subject;
    double ca1 = 0;
    double ca2 = 0;
    double ca3 = 0;
    double project = 0;
    double assignment = 0;
    double attendanceScore = 0;
    double exam = 0;
    double finalScore = 0;
    std::optional<QString> grade;
    std::optional<QString> remark;

    static ChildSubjectResult fromJson(const Json& json);
    bool operator==(const ChildSubjectResult&) const = default;
};

// One report-card file of the child.
struct ResultPdf {
    QString name;  // the file name it is downloaded by
    std::optional<QString> sizeFormatted;
    QString modified;

    static ResultPdf fromJson(const Json& json);
    bool operator==(const ResultPdf&) const = default;
};

// One day of the child's attendance.
struct ChildAttendanceRecord {
    qint64 id = 0;
    QString attendanceDate;
    QString status;
    std::optional<QString> checkInTime;
    std::optional<QString> checkOutTime;

    static ChildAttendanceRecord fromJson(const Json& json);
    bool operator==(const ChildAttendanceRecord&) const = default;
};

// The child's attendance totals for the term.
struct ChildAttendanceAnalytics {
    qint64 totalDays = 0;
    qint64 presentCount = 0;
    qint64 lateCount = 0;
    qint64 absentCount = 0;
    double attendancePercentage = 0;  // 0 to 100, as the server computes it

    static ChildAttendanceAnalytics fromJson(const Json& json);
    bool operator==(const ChildAttendanceAnalytics&) const = default;
};

// A school announcement as parents see it.
struct Announcement {
    qint64 id = 0;
    QString title;
    QString body;
    std::optional<QString> audience;
    QString createdAt;

    static Announcement fromJson(const Json& json);
    bool operator==(const Announcement&) const = default;
};

// The class teacher of one class.
struct ClassTeacher {
    std::optional<qint64> id;
    QString className;
    QString teacherName;
    std::optional<QString> phoneNumber;
    std::optional<QString> department;

    // Throws ParentParseError when "id" or "staff_id" holds something other than a number.
    static ClassTeacher fromJson(const Json& json);
    bool operator==(const ClassTeacher&) const = default;
};

// The class teacher of the class, matched trimmed and without regard to case; the first listed wins. A blank
// class name has none, even where a teacher's class is blank too.
std::optional<ClassTeacher> findForClass(const QList<ClassTeacher>& teachers, const QString& className);

// One communication-book note about the child.
struct ChildCommunicationEntry {
    qint64 id = 0;
    QString teacherName;
    std::optional<QString> assignment;
    std::optional<QString> teacherComment;
    QString createdAt;

    static ChildCommunicationEntry fromJson(const Json& json);
    bool operator==(const ChildCommunicationEntry&) const = default;
};

// One public school document (built by ParentRepository::publicDocuments).
struct ParentDocument {
    QString name;

    bool operator==(const ParentDocument&) const = default;
};

// The child's gate QR code.
struct ChildQrCode {
    QString studentName;
    QString className;
    QString imageBase64;  // plain Base64 of the image, no data-URI prefix

    bool hasImage() const { return !imageBase64.isEmpty(); }

    static ChildQrCode fromJson(const Json& json);
    bool operator==(const ChildQrCode&) const = default;
};

}  // namespace zorvi
