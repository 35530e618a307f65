/*
 * Runs a tab's load as one coroutine: the main list is fetched first, fetchRest follows only if
 * that succeeded, and both results are applied before a single changed signal.
 */
#include "shells/staff/data/records/records_tab_controller.h"

#include <QPointer>

namespace zorvi {

RecordsTabController::RecordsTabController(std::shared_ptr<const SchoolRecordsApi> api, QObject* parent)
    : QObject(parent), m_api(std::move(api)) {}

QCoro::Task<std::function<void()>> RecordsTabController::fetchRest() {
    // An empty function means there is nothing more to apply; load tests for it before calling.
    co_return std::function<void()>();
}

void RecordsTabController::reportFailure(const TextFailure& failure) {
    Q_EMIT toast(shownFailureText(failure), true);
}

QCoro::Task<> RecordsTabController::load(bool silent) {
    // The controller can be destroyed while a fetch is suspended. The pointer then turns null, so
    // it is tested after each co_await before a member is touched.
    QPointer<RecordsTabController> self(this);
    if (!silent) {
        m_loading = true;
        Q_EMIT changed();
    }
    QCoro::Task<RecordResult<RecordRows>> fetching = fetchMain();
    RecordResult<RecordRows> main = co_await fetching;
    if (!self) {
        co_return;
    }
    if (!main.isOk()) {
        if (silent) {
            reportFailure(main.failure());
        } else {
            m_loading = false;
            m_loadError = main.failure();
            Q_EMIT changed();
        }
        co_return;
    }
    QCoro::Task<std::function<void()>> rest = fetchRest();
    const std::function<void()> applyRest = co_await rest;
    if (!self) {
        co_return;
    }
    m_loading = false;
    m_loadError.reset();
    applyMain(std::move(main).data());
    if (applyRest) {
        applyRest();
    }
    Q_EMIT changed();
}

}  // namespace zorvi
