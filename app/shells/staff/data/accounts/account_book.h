#pragma once

// One way into either account book, so that the twin list and form screens are one implementation: an entry
// with the fields both books share, its payload, the book's loaders and writes, and the dashboard's figures.

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/api_result.h"
#include "core/providers/async_value.h"
#include "shells/staff/data/finance/account_records.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

class ProviderContainer;
class Subscription;

// An entry of either book; the number is the receipt number of an income, the invoice number of an expense.
struct AccountEntry {
    qint64 id = 0;
    QString date;
    QString category;
    std::optional<QString> description;
    double amount = 0;
    std::optional<QString> paymentMethod;
    std::optional<QString> number{};

    bool operator==(const AccountEntry&) const = default;
};

AccountEntry accountEntry(const IncomeRecord& record);
AccountEntry accountEntry(const ExpenseRecord& record);

// What the forms send, for either book.
struct AccountEntryInput {
    QString date;  // yyyy-MM-dd
    QString category;
    std::optional<QString> description;
    double amount = 0;
    QString paymentMethod;
    std::optional<QString> number{};

    // IncomeInput.toJson or ExpenseInput.toJson of the same fields.
    Json toJson(AccountBook book) const;
};

using AccountEntries = AsyncValue<QList<AccountEntry>>;

// The list family of the book (incomesListProvider or expensesListProvider), its values as entries.
AccountEntries readAccountEntries(ProviderContainer& container, AccountBook book, const AccountListKey& key);
Subscription listenAccountEntries(ProviderContainer& container, AccountBook book, const AccountListKey& key,
                                  std::function<void(const AccountEntries&)> onChange);
// Invalidates the whole family, then waits for the key's loader; its failure is left to whoever shows it.
QCoro::Task<> reloadAccountEntries(ProviderContainer* container, AccountBook book, AccountListKey key);

// incomeCategoriesProvider or expenseCategoriesProvider.
const FutureProvider<QStringList>& accountCategoriesProvider(AccountBook book);

QCoro::Task<ApiResult<Json>> deleteAccountEntry(std::shared_ptr<const StaffRepository> repository, AccountBook book,
                                                qint64 id);
// Creates the entry, or replaces the one with the id (all six keys, so a cleared field is cleared).
QCoro::Task<ApiResult<Json>> saveAccountEntry(std::shared_ptr<const StaffRepository> repository, AccountBook book,
                                              std::optional<qint64> id, AccountEntryInput input);

// The writes to a book whose reload must not hang on the page that asked for them: when a write may have changed
// the book, every list of it (the tabs' lists, the dashboard's figures) is read again, also when the form or the
// tab was closed while the request ran. Otherwise an entry the server recorded stays out of sight, and a sheet
// uploaded once looks as if it never arrived.
class AccountBookWrites : public std::enable_shared_from_this<AccountBookWrites> {
public:
    explicit AccountBookWrites(Ref ref) : m_ref(std::move(ref)) {}

    // saveAccountEntry; the book is reloaded after a success, or a failure whose reply never came.
    QCoro::Task<ApiResult<Json>> save(AccountBook book, std::optional<qint64> id, AccountEntryInput input);
    // deleteAccountEntry; the book is reloaded as after save.
    QCoro::Task<ApiResult<Json>> remove(AccountBook book, qint64 id);
    // StaffRepository::uploadAccountRecords; the book is reloaded when the reply says rows may have been created,
    // or never came.
    QCoro::Task<ApiResult<Json>> upload(AccountBook book, LocalFile file);

private:
    void reload(AccountBook book);

    Ref m_ref;
};

extern const Provider<std::shared_ptr<AccountBookWrites>> accountBookWritesProvider;

// The payment methods the forms offer, in order.
const QStringList& accountPaymentMethods();
// The server's categories with the edited entry's own category first when set and not among them.
QStringList effectiveAccountCategories(const QStringList& categories, const std::optional<QString>& current);
// The six methods with a stored method that is not one of them first.
QStringList effectiveAccountPaymentMethods(const QString& current);
// The amount typed into a form: a real above 0, else none ("1.2.3", "0", "").
std::optional<double> positiveAmount(const QString& text);

// A local date as "yyyy-MM-dd".
QString accountIsoDate(const QDate& date);

// ---- the accounts dashboard -------------------------------------------------------------------------------

// The sum of the amounts; none while the list loads or when it failed.
std::optional<double> accountSum(const AccountEntries& entries);
// Income minus expense when both are known.
std::optional<double> accountNet(std::optional<double> income, std::optional<double> expense);

struct RecentTransaction {
    QString date;
    QString category;
    double amount = 0;
    bool income = true;

    bool operator==(const RecentTransaction&) const = default;
};

// The first incomes and expenses merged, newest date text first, incomes before expenses on a tie, at most 10.
// A list that loads or failed counts as empty.
QList<RecentTransaction> recentTransactions(const AccountEntries& incomes, const AccountEntries& expenses);

// The dashboard's list queries for today: the month's, the year's and the recent ones.
AccountListKey monthAccountKey(const QDate& today);
AccountListKey yearAccountKey(const QDate& today);
AccountListKey recentAccountKey();

}  // namespace zorvi
