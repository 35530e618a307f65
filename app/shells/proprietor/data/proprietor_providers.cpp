/*
 * Turns the repository's results, which carry either data or an error, into cached loaders that
 * hold plain data or fail by throwing. A loader's body watches the repository cell, starts one
 * read on it and passes both to a coroutine that awaits the outcome. Since the repository cell
 * itself watches the token and the client, a change in either reaches the reports through it.
 * Class performance alone is keyed and dropped when unwatched.
 */
#include "shells/proprietor/data/proprietor_providers.h"

#include <algorithm>

#include "core/auth/auth_providers.h"

namespace zorvi {

using namespace zorvi::proprietor;

namespace {

// The repository parameter is never read: as a by-value coroutine parameter it lives in the
// coroutine's frame, so it holds its share until the call has finished.
template <typename T>
QCoro::Task<T> proprietorUnwrap([[maybe_unused]] std::shared_ptr<ProprietorRepository> repository,
                                QCoro::Task<ApiResult<T>> call) {
    ApiResult<T> result = co_await call;
    if (const ApiError* error = result.errorIf()) {
        throw ProprietorApiException(error->message());
    }
    co_return std::move(result).data();
}

// A loader's body: the operation on the watched repository (kept alive until it is over), unwrapped.
template <typename Call>
auto loadFromProprietorRepository(Ref& ref, Call call) {
    std::shared_ptr<ProprietorRepository> repository = ref.watch(proprietorRepositoryProvider);
    // The read starts in its own statement, before the pointer is moved away; as arguments of one
    // call, the move could happen first and leave nothing to dereference.
    auto running = call(*repository);
    return proprietorUnwrap(std::move(repository), std::move(running));
}

}  // namespace

// Covers the same three fields as the key's equality, so equal keys hash alike; a field added to
// one belongs in the other.
size_t qHash(const ClassPerformanceKey& key, size_t seed) {
    return qHashMulti(seed, key.className, key.session, key.term);
}

// With {false, true, true} the repository is invalidated once; with no failure it is left alone,
// so refreshing one report does not reload the others.
void resetRepositoryIfFailed(ProviderContainer& container, std::initializer_list<bool> failed) {
    if (std::any_of(failed.begin(), failed.end(), [](bool f) { return f; })) {
        container.invalidate(proprietorRepositoryProvider);
    }
}

const Provider<std::shared_ptr<ProprietorRepository>> proprietorRepositoryProvider([](Ref& ref) {
    // The value is dropped on purpose: the watch is there for the dependency, so a new token
    // rebuilds the repository.
    ref.watch(authSessionProvider, &sessionTokenOf);
    return std::make_shared<ProprietorRepository>(ref.watch(apiClientProvider));
});

const FutureProvider<ProprietorDashboard> proprietorDashboardProvider([](Ref& ref) {
    return loadFromProprietorRepository(ref, [](ProprietorRepository& r) { return r.dashboard(); });
});

const FutureProvider<AttendanceSummary> proprietorAttendanceSummaryProvider([](Ref& ref) {
    return loadFromProprietorRepository(ref, [](ProprietorRepository& r) { return r.attendanceSummary(); });
});

const FutureProvider<ResultsSummary> proprietorResultsSummaryProvider([](Ref& ref) {
    return loadFromProprietorRepository(ref, [](ProprietorRepository& r) { return r.resultsSummary(); });
});

const FutureProvider<EnrolmentData> proprietorEnrolmentProvider([](Ref& ref) {
    return loadFromProprietorRepository(ref, [](ProprietorRepository& r) { return r.enrolment(); });
});

const FutureProvider<FeesSummary> proprietorFeesSummaryProvider([](Ref& ref) {
    return loadFromProprietorRepository(ref, [](ProprietorRepository& r) { return r.feesSummary(); });
});

const FutureProvider<QList<StatementItem>> proprietorStatementsProvider([](Ref& ref) {
    return loadFromProprietorRepository(ref, [](ProprietorRepository& r) { return r.statementsList(); });
});

const FutureProvider<QList<ProprietorDocument>> proprietorDocumentsProvider([](Ref& ref) {
    return loadFromProprietorRepository(ref, [](ProprietorRepository& r) { return r.documentsList(); });
});

const FutureProviderFamily<ClassPerformance, ClassPerformanceKey> proprietorClassPerformanceProvider(
    [](Ref& ref, ClassPerformanceKey key) {
        return loadFromProprietorRepository(
            ref, [key](ProprietorRepository& r) { return r.classPerformance(key.className, key.session, key.term); });
    },
    Lifetime::AutoDispose);

}  // namespace zorvi
