#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The school's two account books: one entry of each, the payloads that create or replace one, and the outcome
// of generating a financial statement. Entries need a numeric "id"; "amount" must be a number or null.
// Anything else throws StaffParseError and fails the list that holds it.

// One entry of the income book.
struct IncomeRecord {
    qint64 id = 0;
    QString date;  // yyyy-MM-dd
    QString category;
    std::optional<QString> description;
    double amount = 0;  // naira
    std::optional<QString> paymentMethod;
    std::optional<QString> receiptNumber{};

    static IncomeRecord fromJson(const Json& json);
    bool operator==(const IncomeRecord&) const = default;
};

// One entry of the expense book.
struct ExpenseRecord {
    qint64 id = 0;
    QString date;
    QString category;
    std::optional<QString> description;
    double amount = 0;
    std::optional<QString> paymentMethod;
    std::optional<QString> invoiceNumber{};

    static ExpenseRecord fromJson(const Json& json);
    bool operator==(const ExpenseRecord&) const = default;
};

// An income entry to create or to replace one with. No client request id: creating is not protected
// against being applied twice.
struct IncomeInput {
    QString date;
    QString category;
    std::optional<QString> description;  // trimmed; none when blank
    double amount = 0;
    QString paymentMethod;
    std::optional<QString> receiptNumber{};

    // All six keys, none as null; the amount as a real.
    Json toJson() const;
    bool operator==(const IncomeInput&) const = default;
};

// An expense entry to create or to replace one with.
struct ExpenseInput {
    QString date;
    QString category;
    std::optional<QString> description;
    double amount = 0;
    QString paymentMethod;
    std::optional<QString> invoiceNumber{};

    Json toJson() const;
    bool operator==(const ExpenseInput&) const = default;
};

// The outcome of generating a term or monthly statement, read from the whole reply. The money keys must be
// numbers or null.
struct ReportGenerationResult {
    bool success = false;               // only for the JSON true
    std::optional<QString> fileName{};  // the generated PDF, downloaded by this name
    std::optional<QString> period{};
    std::optional<double> totalIncome{};
    std::optional<double> totalExpense{};
    std::optional<double> openingBalance{};
    std::optional<double> closingBalance{};
    std::optional<QString> error{};  // why generation failed

    static ReportGenerationResult fromJson(const Json& json);
    bool operator==(const ReportGenerationResult&) const = default;
};

}  // namespace zorvi
