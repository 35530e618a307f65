/*
 * Lets the income and expense books be worked with through one set of functions, which take an
 * AccountBook and pick the matching provider or repository call. Reads turn both record types into
 * AccountEntry, so callers see one kind of list state. AccountBookWrites sends a change, waits for
 * the result and, if the data may have changed, invalidates that book's lists so that they load
 * again. The remaining helpers work out form choices, dates, totals and list keys without touching
 * the container.
 */
#include "shells/staff/data/accounts/account_book.h"

#include <algorithm>

#include "core/providers/provider_container.h"
#include "shells/staff/data/accounts/account_exports.h"
#include "shells/staff/data/staff_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Carries over the state as well as the records. While loading, a value or error already converted
// is passed through toLoading and not dropped; with neither, the default entries are returned.
template <typename Record>
AccountEntries entriesOf(const AsyncValue<QList<Record>>& records) {
    AccountEntries entries;
    if (records.hasValue()) {
        QList<AccountEntry> list;
        list.reserve(records.value().size());
        for (const Record& record : records.value()) {
            list.append(accountEntry(record));
        }
        entries = AccountEntries::data(std::move(list));
    } else if (records.hasError()) {
        entries = AccountEntries::error(records.error());
    }
    return records.isLoading() && entries.isSettled() ? entries.toLoading(records.isReloading()) : entries;
}

template <typename Family>
QCoro::Task<> awaitKey(ProviderContainer* container, const Family* family, AccountListKey key) {
    // Invalidated before the read, so that the wait is for a new load and not for a finished one.
    // This covers the whole family, so lists under other keys are invalidated too.
    container->invalidate(*family);
    // A failed load ends the wait like a successful one, so callers need no handler for it.
    try {
        auto loading = container->readFuture((*family)(key));
        co_await loading;
    } catch (const std::exception&) {
        // the list shows the failure
    }
}

}  // namespace

// The values are matched by position, so the order must follow AccountEntry's fields. The receipt
// number here and the invoice number of an expense land in the same last field.
AccountEntry accountEntry(const IncomeRecord& record) {
    return {record.id,     record.date,          record.category,     record.description,
            record.amount, record.paymentMethod, record.receiptNumber};
}

AccountEntry accountEntry(const ExpenseRecord& record) {
    return {record.id,     record.date,          record.category,     record.description,
            record.amount, record.paymentMethod, record.invoiceNumber};
}

Json AccountEntryInput::toJson(AccountBook book) const {
    if (book == AccountBook::Income) {
        return IncomeInput{date, category, description, amount, paymentMethod, number}.toJson();
    }
    return ExpenseInput{date, category, description, amount, paymentMethod, number}.toJson();
}

AccountEntries readAccountEntries(ProviderContainer& container, AccountBook book, const AccountListKey& key) {
    if (book == AccountBook::Income) {
        return entriesOf(container.read(incomesListProvider(key)));
    }
    return entriesOf(container.read(expensesListProvider(key)));
}

// onChange is copied into the listener, as the parameter itself ends with this call. It receives
// converted entries, just as readAccountEntries returns them.
Subscription listenAccountEntries(ProviderContainer& container, AccountBook book, const AccountListKey& key,
                                  std::function<void(const AccountEntries&)> onChange) {
    if (book == AccountBook::Income) {
        return container.listen(incomesListProvider(key),
                                [onChange](const AsyncValue<QList<IncomeRecord>>& next) { onChange(entriesOf(next)); });
    }
    return container.listen(expensesListProvider(key),
                            [onChange](const AsyncValue<QList<ExpenseRecord>>& next) { onChange(entriesOf(next)); });
}

QCoro::Task<> reloadAccountEntries(ProviderContainer* container, AccountBook book, AccountListKey key) {
    // Only the chosen branch is evaluated, so key is moved once.
    QCoro::Task<> waiting = book == AccountBook::Income ? awaitKey(container, &incomesListProvider, std::move(key))
                                                        : awaitKey(container, &expensesListProvider, std::move(key));
    co_await waiting;
}

const FutureProvider<QStringList>& accountCategoriesProvider(AccountBook book) {
    return book == AccountBook::Income ? incomeCategoriesProvider : expenseCategoriesProvider;
}

// The shared pointer is taken by value, so the repository stays alive until the request has ended.
QCoro::Task<ApiResult<Json>> deleteAccountEntry(std::shared_ptr<const StaffRepository> repository, AccountBook book,
                                                qint64 id) {
    auto deleting = book == AccountBook::Income ? repository->deleteIncome(id) : repository->deleteExpense(id);
    co_return co_await deleting;
}

QCoro::Task<ApiResult<Json>> saveAccountEntry(std::shared_ptr<const StaffRepository> repository, AccountBook book,
                                              std::optional<qint64> id, AccountEntryInput input) {
    const bool income = book == AccountBook::Income;
    // An id means an update, which sends the JSON from toJson; without one the entry is created
    // from the typed input.
    auto saving = id ? (income ? repository->updateIncome(*id, input.toJson(book))
                               : repository->updateExpense(*id, input.toJson(book)))
                     : (income ? repository->createIncome({input.date, input.category, input.description, input.amount,
                                                           input.paymentMethod, input.number})
                               : repository->createExpense({input.date, input.category, input.description, input.amount,
                                                            input.paymentMethod, input.number}));
    co_return co_await saving;
}

QCoro::Task<ApiResult<Json>> AccountBookWrites::save(AccountBook book, std::optional<qint64> id,
                                                     AccountEntryInput input) {
    // Keeps this object alive while the request runs, even if its other owners let go, since
    // reload is called afterwards. It works only for an object held by a shared_ptr, as
    // accountBookWritesProvider makes it.
    const auto self = shared_from_this();
    auto saving = saveAccountEntry(m_ref.read(staffRepositoryProvider), book, id, std::move(input));
    ApiResult<Json> result = co_await saving;
    // The test is not plain success, because a request that failed may still have been carried
    // out.
    if (mayHaveChanged(result)) {
        self->reload(book);
    }
    co_return result;
}

QCoro::Task<ApiResult<Json>> AccountBookWrites::remove(AccountBook book, qint64 id) {
    const auto self = shared_from_this();
    auto deleting = deleteAccountEntry(m_ref.read(staffRepositoryProvider), book, id);
    ApiResult<Json> result = co_await deleting;
    if (mayHaveChanged(result)) {
        self->reload(book);
    }
    co_return result;
}

QCoro::Task<ApiResult<Json>> AccountBookWrites::upload(AccountBook book, LocalFile file) {
    const auto self = shared_from_this();
    auto sending = m_ref.read(staffRepositoryProvider)->uploadAccountRecords(book, std::move(file));
    ApiResult<Json> result = co_await sending;
    // A successful upload is judged by its body, since success alone does not show that records
    // were created; a failed one is judged as in save and remove.
    if (result.isSuccess() ? result.data().is_object() && uploadMayHaveCreated(result.data())
                           : mayHaveChanged(result)) {
        self->reload(book);
    }
    co_return result;
}

void AccountBookWrites::reload(AccountBook book) {
    // The container may have gone with the window while the request ran.
    if (!m_ref.mounted()) {
        return;
    }
    // No key is given, so the book's lists are invalidated for whatever period they were asked
    // for.
    if (book == AccountBook::Income) {
        m_ref.invalidate(incomesListProvider);
    } else {
        m_ref.invalidate(expensesListProvider);
    }
}

const Provider<std::shared_ptr<AccountBookWrites>> accountBookWritesProvider([](Ref& ref) {
    return std::make_shared<AccountBookWrites>(ref);
});

const QStringList& accountPaymentMethods() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QStringList methods{u"Cash"_s,   u"Bank Transfer"_s,   u"POS"_s,
                                     u"Cheque"_s, u"Online Transfer"_s, u"Other"_s};
    return methods;
}

QStringList effectiveAccountCategories(const QStringList& categories, const std::optional<QString>& current) {
    QStringList effective = categories;
    // Keeps an entry's category selectable when the list no longer has it: "Grants" with ["Fees",
    // "Books"] gives ["Grants", "Fees", "Books"]. The comparison is case-sensitive.
    if (current && !current->isEmpty() && !categories.contains(*current)) {
        effective.prepend(*current);
    }
    return effective;
}

QStringList effectiveAccountPaymentMethods(const QString& current) {
    // A copy, so that prepending leaves the shared list as it is.
    QStringList methods = accountPaymentMethods();
    if (!current.isEmpty() && !methods.contains(current)) {
        methods.prepend(current);
    }
    return methods;
}

std::optional<double> positiveAmount(const QString& text) {
    bool ok = false;
    // " 12.5 " gives 12.5; "0", "-3", "abc" and "1,000" give nothing.
    const double amount = text.trimmed().toDouble(&ok);
    return ok && amount > 0 ? std::optional<double>(amount) : std::nullopt;
}

// Pads to a fixed width: 5 March 2024 gives "2024-03-05".
QString accountIsoDate(const QDate& date) {
    return QString::number(date.year()).rightJustified(4, u'0') + u'-' +
           QString::number(date.month()).rightJustified(2, u'0') + u'-' +
           QString::number(date.day()).rightJustified(2, u'0');
}

std::optional<double> accountSum(const AccountEntries& entries) {
    // Nothing, and not 0, while loading or without a value, so an unknown total is not taken for
    // an empty book. A loaded empty list does sum to 0.
    if (entries.isLoading() || !entries.hasValue()) {
        return std::nullopt;
    }
    double sum = 0;
    for (const AccountEntry& entry : entries.value()) {
        sum += entry.amount;
    }
    return sum;
}

std::optional<double> accountNet(std::optional<double> income, std::optional<double> expense) {
    // Both totals are needed: 500 and 200 give 300, but 500 and nothing give nothing.
    return income && expense ? std::optional<double>(*income - *expense) : std::nullopt;
}

QList<RecentTransaction> recentTransactions(const AccountEntries& incomes, const AccountEntries& expenses) {
    QList<RecentTransaction> merged;
    for (const auto& [book, income] : {std::pair{&incomes, true}, std::pair{&expenses, false}}) {
        // A book that is loading or has no value is left out, and the other one is still shown.
        if (book->isLoading() || !book->hasValue()) {
            continue;
        }
        for (const AccountEntry& entry : book->value()) {
            merged.append({entry.date, entry.category, entry.amount, income});
        }
    }
    // Newest first. The sort is stable and incomes were added first, so on the same date they come
    // before expenses.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const RecentTransaction& a, const RecentTransaction& b) { return a.date > b.date; });
    // mid copes with a list shorter than 10.
    return merged.mid(0, 10);
}

// Runs from the first of the month to today: 14 May 2024 gives "2024-05-01" and "2024-05-14".
AccountListKey monthAccountKey(const QDate& today) {
    return {10000, {accountIsoDate(QDate(today.year(), today.month(), 1)), accountIsoDate(today), QString()}};
}

// Runs from 1 January to today, so during January it equals the month's key.
AccountListKey yearAccountKey(const QDate& today) {
    return {10000, {accountIsoDate(QDate(today.year(), 1, 1)), accountIsoDate(today), QString()}};
}

AccountListKey recentAccountKey() {
    // Leaves the second part at its defaults, where the two keys above set dates.
    return {5, {}};
}

}  // namespace zorvi
