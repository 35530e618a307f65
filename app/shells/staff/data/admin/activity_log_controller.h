#pragma once

// The state and actions of the activity log: the pages loaded so far, the filters, and the load rule (one load
// at a time per generation; a reset starts a new generation, and a reply of an older one is dropped, so the list
// never mixes pages of two filter sets). The screen draws the state and owns the date-range picker.

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/admin/activity_log.h"

namespace zorvi {

class StaffRepository;

// The label of an action code: five codes have their own, any other reads "<Module>: change" or
// "<Module>: delete".
QString describeActivityAction(const QString& action);
// "Unknown time", or the local time as "d MMM yyyy, HH:mm".
QString activityTimeText(const std::optional<QDateTime>& time);

// The days chosen in the date-range picker, both included.
struct ActivityLogRange {
    QDate first;
    QDate last;
    bool operator==(const ActivityLogRange&) const = default;
};

struct ActivityLogState {
    QList<ActivityLogEntry> entries;  // in the order received, pages appended
    std::optional<qint64> nextCursor;
    bool loading = true;  // the first frame shows a spinner
    bool endReached = false;
    std::optional<QString> error;
    QString status = QStringLiteral("all");  // "all", "success" or "failed"
    std::optional<ActivityLogRange> range;
    QString phone;      // the phone field's text
    quint64 generation = 0;  // raised by every reset

    bool operator==(const ActivityLogState&) const = default;
};

class ActivityLogController : public Controller<ActivityLogState>,
                              public std::enable_shared_from_this<ActivityLogController> {
public:
    static constexpr int kPrefetchDistance = 300;  // logical pixels left below the visible rows

    explicit ActivityLogController(std::shared_ptr<const StaffRepository> repository);

    // Loads the next page, or with reset the first page of a new generation. Ends when its reply was handled
    // or dropped.
    QCoro::Task<> load(bool reset = false);
    // The list was scrolled: loads the next page when less than kPrefetchDistance is left below the visible
    // part and no error is shown.
    QCoro::Task<> scrolled(int remainingBelow);

    // Typing only updates the text; applyPhone (Enter) reloads with it.
    void setPhone(const QString& text);
    QCoro::Task<> applyPhone();
    QCoro::Task<> clearPhone();
    // An empty choice counts as "all".
    QCoro::Task<> setStatus(QString status);
    // None clears the range.
    QCoro::Task<> setRange(std::optional<ActivityLogRange> range);

private:
    void publish(ActivityLogState next);

    std::shared_ptr<const StaffRepository> m_repository;
    // The filters of the current generation, fixed at its reset: later pages ask with the same ones even when
    // the phone field was edited meanwhile without Enter.
    QString m_phone;
};

std::shared_ptr<ActivityLogController> makeActivityLogController(Ref& ref);
// One per open activity log; its state goes with the screen.
extern const ControllerProvider<ActivityLogController> activityLogControllerProvider;

}  // namespace zorvi
