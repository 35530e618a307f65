#pragma once

// Where the income and expense screens differ: one row per book, read by the one list and the one form.

#include <QColor>
#include <QString>
#include <QStringList>

#include "shells/staff/data/staff_repository.h"

namespace zorvi {

struct AccountBookTexts {
    AccountBook book;
    QString noun;  // "income", "expense"
    // The list's category filter: none asks the server for the book's categories.
    QStringList fixedFilterCategories;
    QString emptyText;
    QColor amountColor;
    QString newButton;
    QString deleteTitle;
    QString deleted;
    QString newTitle;
    QString editTitle;
    QString numberLabel;
    QString createButton;
};

const AccountBookTexts& accountBookTexts(AccountBook book);

// A negative net on the accounts dashboard.
inline constexpr QColor kAccountNegativeNet{0xB7, 0x1C, 0x1C};

// The accounts screens' money text: grouped, two decimals, after "₦".
QString accountMoney(double amount);
// A date as the finance screens show one: 15/01/2026.
QString accountDateText(const QDate& date);

}  // namespace zorvi
