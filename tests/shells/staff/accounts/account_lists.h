#pragma once

// The account book's list addresses, which the screen and the import/export tests both serve and count.

#include <QString>

namespace zorvi::test {

inline const QString kIncomeList = QStringLiteral("/admin/account/income/all");
inline const QString kExpenseList = QStringLiteral("/admin/account/expense/all");

}  // namespace zorvi::test
