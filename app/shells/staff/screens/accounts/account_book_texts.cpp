/*
 * Keeps the wording, colour and fixed categories in which the income and expense books differ, and
 * formats the money and dates of the accounts screens. A screen asks accountBookTexts() for its
 * book once and reads the fields, so it needs no branches of its own.
 */
#include "shells/staff/screens/accounts/account_book_texts.h"

#include <QDate>

#include "core/format/text_format.h"
#include "core/ui/palette_colors.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// Both tables are built on the first call and live until the program ends, so callers may keep the
// reference. The values are matched to the struct's fields by position; most are strings, so two
// swapped entries would still compile and show up only as wrong text.
const AccountBookTexts& accountBookTexts(AccountBook book) {
    static const AccountBookTexts income{AccountBook::Income,
                                         u"income"_s,
                                         {},
                                         u"No income records for this filter."_s,
                                         PaletteColors::kSuccess,
                                         u"New income"_s,
                                         u"Delete this income?"_s,
                                         u"Income deleted."_s,
                                         u"New income"_s,
                                         u"Edit income"_s,
                                         u"Receipt number (optional)"_s,
                                         u"Create income"_s};
    static const AccountBookTexts expense{AccountBook::Expense,
                                          u"expense"_s,
                                          {u"All"_s, u"Salary"_s, u"Stationery"_s, u"Utilities"_s, u"Maintenance"_s,
                                           u"Transport"_s, u"Feeding"_s, u"Other"_s},
                                          u"No expense records for this filter."_s,
                                          PaletteColors::kDanger,
                                          u"New expense"_s,
                                          u"Delete this expense?"_s,
                                          u"Expense deleted."_s,
                                          u"New expense"_s,
                                          u"Edit expense"_s,
                                          u"Invoice number (optional)"_s,
                                          u"Create expense"_s};
    // Any value other than Income gets the expense table.
    return book == AccountBook::Income ? income : expense;
}

QString accountMoney(double amount) {
    return naira(amount);
}

QString accountDateText(const QDate& date) {
    // Day and month are padded to two digits, so 5 March 2026 becomes 05/03/2026. An invalid date
    // gives an empty string.
    return date.toString(u"dd/MM/yyyy"_s);
}

}  // namespace zorvi
