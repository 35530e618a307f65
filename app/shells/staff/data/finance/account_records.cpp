/*
 * Converts account book entries and statement results between JSON and their structs. The income
 * and expense types share two templates, one for reading and one for writing, and each caller
 * passes in the member and key that differ. RecordReader does the checking on the way in, and
 * textOrNull writes the optional texts on the way out.
 */
#include "shells/staff/data/finance/account_records.h"

#include "shells/staff/data/staff_json.h"

namespace zorvi {

namespace {

// The two books' entries differ only in their last key.
template <typename Record>
Record entryFrom(const Json& json, std::optional<QString> Record::*number, const char* numberKey) {
    const RecordReader r(json, "an account entry");
    // The values fill the struct by position, so both records must declare these six fields first,
    // in this order, with the number last. Swapping date and category would still compile.
    Record record{r.id("id"),
                  r.text("date"),
                  r.text("category"),
                  r.maybeText("description"),
                  r.real("amount"),
                  r.maybeText("payment_method"),
                  {}};
    // The pointer to member picks receiptNumber or invoiceNumber, which lets one body fill either
    // type.
    record.*number = r.maybeText(numberKey);
    return record;
}

template <typename Input>
Json entryJson(const Input& input, const std::optional<QString>& number, const char* numberKey) {
    // Json is an ordered type, so the keys go out in the order written here, with the book's own
    // number last.
    return Json{{"date", input.date.toStdString()},
                {"category", input.category.toStdString()},
                {"description", textOrNull(input.description)},
                {"amount", input.amount},
                {"payment_method", input.paymentMethod.toStdString()},
                {numberKey, textOrNull(number)}};
}

}  // namespace

IncomeRecord IncomeRecord::fromJson(const Json& json) {
    return entryFrom(json, &IncomeRecord::receiptNumber, "receipt_number");
}

ExpenseRecord ExpenseRecord::fromJson(const Json& json) {
    return entryFrom(json, &ExpenseRecord::invoiceNumber, "invoice_number");
}

Json IncomeInput::toJson() const {
    return entryJson(*this, receiptNumber, "receipt_number");
}

Json ExpenseInput::toJson() const {
    return entryJson(*this, invoiceNumber, "invoice_number");
}

ReportGenerationResult ReportGenerationResult::fromJson(const Json& json) {
    const RecordReader r(json, "a financial report");
    // Also filled by position: the four money values share one type, so a changed field order
    // would mix up the figures without a compile error.
    return ReportGenerationResult{r.flag("success"),
                                  r.maybeText("file_name"),
                                  r.maybeText("period"),
                                  r.maybeReal("total_income"),
                                  r.maybeReal("total_expense"),
                                  r.maybeReal("opening_balance"),
                                  r.maybeReal("closing_balance"),
                                  r.maybeText("error")};
}

}  // namespace zorvi
