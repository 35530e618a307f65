/*
 * Connects the finance screens to StaffRepository: every provider here passes
 * loadFromStaffRepository a small function that calls one list method and returns its rows or
 * texts. Fee records, expenses and incomes are families, so each distinct query or key gets its
 * own entry, found through the qHash overloads below. Those three are released when unwatched; the
 * payment methods and the two category lists name no lifetime and take the provider's default.
 */
#include "shells/staff/data/staff_loaders.h"

#include "shells/staff/data/staff_providers.h"

// The loaders of fees and the account books (declared in staff_loaders.h).

namespace zorvi {

namespace {

// Released when no screen watches them.
constexpr Lifetime kReleased = Lifetime::AutoDispose;

}  // namespace

// Equal keys must hash alike, so hash only fields that take part in the key's equality.
size_t qHash(const AccountListKey& key, size_t seed) {
    return qHashMulti(seed, key.limit, key.filter.startDate, key.filter.endDate, key.filter.category);
}

// Hashing has_value() beside the id keeps "no student" apart from student 0, since value_or(0)
// gives 0 for both.
size_t qHash(const FeeRecordsQuery& key, size_t seed) {
    return qHashMulti(seed, key.studentId.has_value(), key.studentId.value_or(0), key.term, key.session, key.status);
}

const FutureProviderFamily<QList<FeeRecord>, FeeRecordsQuery> feeRecordsProvider(
    [](Ref& ref, FeeRecordsQuery query) {
        return loadFromStaffRepository(ref, [&query](const StaffRepository& r) { return r.listFees(query); });
    },
    kReleased);

const FutureProvider<QStringList> feePaymentMethodsProvider([](Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.listFeePaymentMethods(); });
});

const FutureProviderFamily<QList<ExpenseRecord>, AccountListKey> expensesListProvider(
    [](Ref& ref, AccountListKey key) {
        return loadFromStaffRepository(
            ref, [&key](const StaffRepository& r) { return r.listExpenses(key.limit, key.filter); });
    },
    kReleased);

const FutureProviderFamily<QList<IncomeRecord>, AccountListKey> incomesListProvider(
    [](Ref& ref, AccountListKey key) {
        return loadFromStaffRepository(
            ref, [&key](const StaffRepository& r) { return r.listIncomes(key.limit, key.filter); });
    },
    kReleased);

const FutureProvider<QStringList> expenseCategoriesProvider([](Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.listExpenseCategories(); });
});

const FutureProvider<QStringList> incomeCategoriesProvider([](Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.listIncomeCategories(); });
});

}  // namespace zorvi
