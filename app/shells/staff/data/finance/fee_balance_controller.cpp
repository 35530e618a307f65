/*
 * Reads one student's fee balance asynchronously and publishes the outcome as a single state
 * value. choose() resets that state and starts load() under a new read number; load() awaits the
 * repository, then passes its result through setState(), which signals only real changes. reload()
 * goes back through choose(), so a retry also starts from a clean loading state.
 */
#include "shells/staff/data/finance/fee_balance_controller.h"

#include <QPointer>

#include "shells/staff/data/staff_providers.h"

namespace zorvi {

FeeBalanceController::FeeBalanceController(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

void FeeBalanceController::choose(std::optional<ClassStudent> student, TermSession period) {
    m_period = std::move(period);
    // Advanced even when the choice is cleared, so a reply still on its way cannot bring the old
    // student back.
    ++m_read;
    if (!student) {
        setState({});
        return;
    }
    // The whole state is replaced, which drops the previous balance and error before the new read
    // begins.
    setState({.student = std::move(student), .loading = true});
    load(m_read, m_state.student->id, m_period);
}

void FeeBalanceController::reload() {
    if (m_state.student) {
        choose(m_state.student, m_period);
    }
}

QCoro::Task<> FeeBalanceController::load(quint64 read, qint64 studentId, TermSession period) {
    QPointer<FeeBalanceController> self(this);
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<ApiResult<FeeBalance>> asking = repository->getFeeBalance(studentId, period.term, period.session);
    std::optional<ApiResult<FeeBalance>> result;
    try {
        result = co_await asking;
    } catch (const std::exception& e) {
        // An unreadable reply is a failure like any other.
        result = ApiResult<FeeBalance>(ClientError(QString::fromUtf8(e.what())));
    }
    // The object may be destroyed during the wait, so self is tested before m_read is touched.
    if (!self || read != m_read) {
        co_return;
    }
    State next = m_state;
    next.loading = false;
    if (const ApiError* error = result->errorIf()) {
        next.error = error->message().isEmpty() ? QStringLiteral("Could not load fee balance.") : error->message();
    } else {
        next.balance = result->data();
    }
    setState(std::move(next));
}

void FeeBalanceController::setState(State state) {
    if (state == m_state) {
        return;
    }
    m_state = std::move(state);
    Q_EMIT changed();
}

}  // namespace zorvi
