#pragma once

// The proprietor workspace's cells: the repository of the signed-in token and one cached loader per report.
// Reports stay cached for the life of the token: a change of destination shows the cached report; only a
// refresh, a retry or a new token (or client) loads again. Loaders fail with ProprietorApiException.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <initializer_list>
#include <memory>

#include "core/providers/provider_container.h"
#include "shells/proprietor/data/proprietor_api_exception.h"
#include "shells/proprietor/data/proprietor_models.h"
#include "shells/proprietor/data/proprietor_repository.h"

namespace zorvi {

// The key of proprietorClassPerformanceProvider, compared by value.
struct ClassPerformanceKey {
    QString className;
    QString session;
    QString term;

    bool operator==(const ClassPerformanceKey&) const = default;
};
size_t qHash(const ClassPerformanceKey& key, size_t seed = 0);

// A new repository whenever the session's token or the shared client changes, or after a failed loader is
// refreshed or retried: every loader that watches it then loads again.
extern const Provider<std::shared_ptr<ProprietorRepository>> proprietorRepositoryProvider;

extern const FutureProvider<proprietor::ProprietorDashboard> proprietorDashboardProvider;
extern const FutureProvider<proprietor::AttendanceSummary> proprietorAttendanceSummaryProvider;
extern const FutureProvider<proprietor::ResultsSummary> proprietorResultsSummaryProvider;
extern const FutureProvider<proprietor::EnrolmentData> proprietorEnrolmentProvider;
extern const FutureProvider<proprietor::FeesSummary> proprietorFeesSummaryProvider;
extern const FutureProvider<QList<proprietor::StatementItem>> proprietorStatementsProvider;
extern const FutureProvider<QList<proprietor::ProprietorDocument>> proprietorDocumentsProvider;
// Dropped as soon as no screen watches it.
extern const FutureProviderFamily<proprietor::ClassPerformance, ClassPerformanceKey> proprietorClassPerformanceProvider;

// Rebuilds the repository (once) when any of the loaders' states holds an error.
void resetRepositoryIfFailed(ProviderContainer& container, std::initializer_list<bool> failed);

template <typename Loader>
bool proprietorLoaderFailed(ProviderContainer& container, const Loader& loader) {
    return container.exists(loader) && container.read(loader).hasError();
}

// Pull-to-refresh: rebuilds a failed repository, starts every reload before awaiting any, and completes when
// all have settled; their failures stay in the loaders, where the screens show them.
template <typename... Loaders>
QCoro::Task<void> refreshProviders(ProviderContainer& container, const Loaders&... loaders) {
    resetRepositoryIfFailed(container, {proprietorLoaderFailed(container, loaders)...});
    return container.refreshAll(loaders...);
}

template <typename Loader>
QCoro::Task<void> refreshProvider(ProviderContainer& container, const Loader& loader) {
    return refreshProviders(container, loader);
}

// "Try again": rebuilds a failed repository and loads again; returns at once.
template <typename Loader>
void retryProvider(ProviderContainer& container, const Loader& loader) {
    resetRepositoryIfFailed(container, {proprietorLoaderFailed(container, loader)});
    container.invalidate(loader);
}

}  // namespace zorvi
