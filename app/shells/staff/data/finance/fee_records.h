#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The staff fee records: what the server sends for a fee record and a student's balance, and what the fee
// screens send to record a payment and to generate a term bill. Number keys must hold numbers (or be absent
// or null); anything else throws StaffParseError and fails the reply that holds it.

// One fee record of a student: a payment, or the record a term bill created.
struct FeeRecord {
    qint64 id = 0;  // required
    qint64 studentId = 0;
    std::optional<QString> studentName;
    std::optional<QString> className;
    QString term;
    QString session;
    double termTotal = 0;
    double oldBalance = 0;
    double newBalance = 0;
    double amountPaid = 0;
    std::optional<QString> paymentDate{};
    std::optional<QString> paymentTime{};  // "HH:MM:SS" by the staff clock rule (asClock)
    QString status{};                      // "Paid", "Partially Paid", "Unpaid", "Overpaid"
    std::optional<QString> paymentMethod{};
    std::optional<QString> paymentPurpose{};
    std::optional<QString> createdAt{};

    static FeeRecord fromJson(const Json& json);
    bool operator==(const FeeRecord&) const = default;
};

// A student's bill position for one term and session, read from the whole reply. "student_id" and
// "total_paid" must be numbers when present, though they are not kept.
struct FeeBalance {
    bool hasRecord = false;  // only for the JSON true
    double termTotal = 0;
    double currentBalance = 0;  // what the student still owes for the term
    QString status = QStringLiteral("No bill");

    static FeeBalance fromJson(const Json& json);
    bool operator==(const FeeBalance&) const = default;
};

// One payment to record.
struct FeeInput {
    qint64 studentId = 0;
    QString term;
    QString session;
    double termTotal = 0;
    double amountPaid = 0;
    QString paymentDate;  // yyyy-MM-dd
    QString paymentTime;  // HH:mm:00 on the local clock
    QString status;
    QString paymentMethod;
    QString paymentPurpose;

    // The ten keys in declaration order; the amounts as reals.
    Json toJson() const;
    bool operator==(const FeeInput&) const = default;
};

// One line of a term bill.
struct TermBillItem {
    QString itemName;
    double amount = 0;

    Json toJson() const;
    bool operator==(const TermBillItem&) const = default;
};

// One term bill to generate.
struct TermBillInput {
    qint64 studentId = 0;
    QString term;
    QString session;
    QList<TermBillItem> items;
    double totalAmount = 0;

    // "student_id", "term", "session", "items", "total_amount".
    Json toJson() const;
    bool operator==(const TermBillInput&) const = default;
};

}  // namespace zorvi
