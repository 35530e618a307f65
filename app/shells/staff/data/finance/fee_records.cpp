/*
 * Reads fee records and balances from server JSON and writes the bodies for recording a payment or
 * generating a bill. Reading goes through RecordReader, which names the kind of record being read.
 * Writing copies the inputs as they stand: nothing here works out a status or checks that a bill's
 * total matches its items.
 */
#include "shells/staff/data/finance/fee_records.h"

#include "shells/staff/data/staff_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

FeeRecord FeeRecord::fromJson(const Json& json) {
    const RecordReader r(json, "a fee record");
    // Values fill the struct by position and must follow its declaration order. The four money
    // fields share a type, so swapping two would compile and show the wrong figures.
    return FeeRecord{r.id("id"),
                     r.integer("student_id"),
                     r.maybeText("student_name"),
                     r.maybeText("class_name"),
                     r.text("term"),
                     r.text("session"),
                     r.real("term_total"),
                     r.real("old_balance"),
                     r.real("new_balance"),
                     r.real("amount_paid"),
                     r.maybeText("payment_date"),
                     asClock(json, "payment_time"),
                     r.text("status"),
                     r.maybeText("payment_method"),
                     r.maybeText("payment_purpose"),
                     r.maybeText("created_at")};
}

FeeBalance FeeBalance::fromJson(const Json& json) {
    const RecordReader r(json, "a fee balance");
    r.expectNumber("student_id");
    r.expectNumber("total_paid");
    // A reply without a status falls back to the same text as the struct's own default.
    return FeeBalance{r.flag("has_record"), r.real("term_total"), r.real("current_balance"),
                      r.text("status", u"No bill"_s)};
}

Json FeeInput::toJson() const {
    // The ids stay integers and the amounts are doubles, so a whole amount is still written as a
    // real, 20000.0. Texts are converted to UTF-8.
    return Json{{"student_id", studentId},
                {"term", term.toStdString()},
                {"session", session.toStdString()},
                {"term_total", termTotal},
                {"amount_paid", amountPaid},
                {"payment_date", paymentDate.toStdString()},
                {"payment_time", paymentTime.toStdString()},
                {"status", status.toStdString()},
                {"payment_method", paymentMethod.toStdString()},
                {"payment_purpose", paymentPurpose.toStdString()}};
}

Json TermBillItem::toJson() const {
    return Json{{"item_name", itemName.toStdString()}, {"amount", amount}};
}

Json TermBillInput::toJson() const {
    // Starts as an explicit array: a bill without items then sends [], where a default Json value
    // would send null.
    Json lines = Json::array();
    for (const TermBillItem& item : items) {
        lines.push_back(item.toJson());
    }
    return Json{{"student_id", studentId},
                {"term", term.toStdString()},
                {"session", session.toStdString()},
                {"items", lines},
                {"total_amount", totalAmount}};
}

}  // namespace zorvi
