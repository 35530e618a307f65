/*
 * Loads the activity log page by page under the current filters and turns action codes and times
 * into display text. Filter changes that reload go through load(true), which empties the list and
 * raises the generation; scrolling goes through load(), which continues from the stored cursor.
 * Every step copies the state, edits the copy and publishes it whole. The generation read before
 * the request is compared after it, which is how a late reply is recognised.
 */
#include "shells/staff/data/admin/activity_log_controller.h"

#include <QStringList>
#include <QTime>

#include "core/api/readable_result.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QString describeActivityAction(const QString& action) {
    static const QList<std::pair<QString, QString>> fixed = {
        {u"auth.login"_s, u"Signed in"_s},
        {u"auth.login_failed"_s, u"Failed sign-in"_s},
        {u"auth.change_password"_s, u"Changed password"_s},
        {u"auth.switch_shell"_s, u"Switched view"_s},
        {u"activity_log.view"_s, u"Opened the activity log"_s},
    };
    for (const auto& [code, label] : fixed) {
        if (action == code) {
            return label;
        }
    }
    // "fee_items.delete" becomes "Fee items: delete", and "fee_items.update" becomes "Fee items:
    // change". Splitting an empty code still yields one empty piece, so first() is valid and only
    // the capital letter needs a guard.
    const QStringList pieces = action.split(u'.');
    QString module = pieces.first();
    module.replace(u'_', u' ');
    if (!module.isEmpty()) {
        module[0] = module[0].toUpper();
    }
    const bool deletes = pieces.size() >= 2 && pieces.last() == u"delete"_s;
    return module + u": "_s + (deletes ? u"delete"_s : u"change"_s);
}

QString activityTimeText(const std::optional<QDateTime>& time) {
    return time ? time->toLocalTime().toString(u"d MMM yyyy, HH:mm"_s) : u"Unknown time"_s;
}

ActivityLogController::ActivityLogController(std::shared_ptr<const StaffRepository> repository)
    : m_repository(std::move(repository)) {}

// Drops the state once the controller is disposed, so callers need no check of their own.
void ActivityLogController::publish(ActivityLogState next) {
    if (!isDisposed()) {
        setState(std::move(next));
    }
}

QCoro::Task<> ActivityLogController::load(bool reset) {
    // Keeps the controller alive across the await below, after which its state is used again. This
    // requires that a shared_ptr owns it, as makeActivityLogController ensures.
    const std::shared_ptr<ActivityLogController> self = shared_from_this();
    ActivityLogState next = state();
    if (reset) {
        ++next.generation;
        next.entries.clear();
        next.nextCursor.reset();
        next.endReached = false;
        next.error.reset();
        // A reset always starts a new load, even while one of the old generation is in flight.
        next.loading = false;
        m_phone = next.phone.trimmed();
    }
    // A fresh state already has loading set, so the very first load must be a reset; a plain
    // load() would return here.
    if (next.loading || next.endReached) {
        publish(std::move(next));
        co_return;
    }
    const quint64 generation = next.generation;
    next.loading = true;
    next.error.reset();

    ActivityLogQuery query;
    query.beforeId = next.nextCursor;
    query.phone = m_phone;
    if (next.status != u"all"_s) {
        query.status = next.status;
    }
    // Status and range are read from the state, unlike the phone, because their setters start a
    // reset at once. A range of 1 to 3 March asks from 1 March 00:00 to 4 March 00:00.
    if (next.range) {
        // Local midnights; the last day is included whole.
        query.from = QDateTime(next.range->first, QTime(0, 0));
        query.to = QDateTime(next.range->last.addDays(1), QTime(0, 0));
    }
    // Published before the request starts, so a scroll during the wait finds loading set and asks
    // for no second copy of the page.
    publish(std::move(next));

    QCoro::Task<ApiResult<ActivityLogPage>> call = readableResult(m_repository->fetchActivityLog(std::move(query)));
    const ApiResult<ActivityLogPage> result = co_await call;
    // A dropped reply must leave loading alone, since the flag now belongs to the load of the
    // newer generation.
    if (isDisposed() || state().generation != generation) {
        co_return;
    }
    // Read again because the phone text may have been edited during the wait; publishing the
    // earlier copy would undo that typing.
    next = state();
    next.loading = false;
    // A failure keeps the entries and the cursor, so the next load() asks for the same page again.
    if (const ApiError* error = result.errorIf()) {
        next.error = error->message();
    } else {
        const ActivityLogPage& page = result.data();
        next.entries.append(page.entries);
        next.nextCursor = page.nextCursor;
        next.endReached = !page.nextCursor.has_value();
    }
    publish(std::move(next));
}

QCoro::Task<> ActivityLogController::scrolled(int remainingBelow) {
    const std::shared_ptr<ActivityLogController> self = shared_from_this();
    // After an error, scrolling alone must not repeat the request; an explicit load or a filter
    // change clears the error.
    if (state().error || remainingBelow >= kPrefetchDistance) {
        co_return;
    }
    QCoro::Task<> loading = load();
    co_await loading;
}

void ActivityLogController::setPhone(const QString& text) {
    ActivityLogState next = state();
    next.phone = text;
    publish(std::move(next));
}

QCoro::Task<> ActivityLogController::applyPhone() {
    return load(true);
}

QCoro::Task<> ActivityLogController::clearPhone() {
    setPhone(QString());
    return load(true);
}

// The new status is published before load copies the state, otherwise the request would still
// carry the old one.
QCoro::Task<> ActivityLogController::setStatus(QString status) {
    ActivityLogState next = state();
    next.status = status.isEmpty() ? u"all"_s : std::move(status);
    publish(std::move(next));
    return load(true);
}

QCoro::Task<> ActivityLogController::setRange(std::optional<ActivityLogRange> range) {
    ActivityLogState next = state();
    next.range = std::move(range);
    publish(std::move(next));
    return load(true);
}

std::shared_ptr<ActivityLogController> makeActivityLogController(Ref& ref) {
    return std::make_shared<ActivityLogController>(ref.watch(staffRepositoryProvider));
}

const ControllerProvider<ActivityLogController> activityLogControllerProvider(&makeActivityLogController,
                                                                              Lifetime::AutoDispose);

}  // namespace zorvi
