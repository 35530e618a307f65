#pragma once

#include <QList>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/attendance/attendance_record.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class DropDown;
class InlineRetry;
class PullRefreshError;

// What the Records and Update tabs share: the current term and session and the user's classes must be known
// first (each failure a full-page error with its refresh), then a "Filter by class" picker over the records
// of the class in force for that term and session. Users who may pick any class also get "All classes"
// (no class); the others see their chosen class while it is theirs, else their first class.
class AttendanceRecordsFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kAllClasses{"All classes"};
    static constexpr QLatin1StringView kNoSession{"The current session has not been set. Contact the school office."};
    static constexpr QLatin1StringView kNoClasses{
        "You have not been assigned to any class. Contact the school office."};

    enum class Page { Loading, Error, Content };
    Page page() const;
    // The full-page error shown now (term and session, or the user's classes).
    PullRefreshError* pageError() const;
    DropDown* classFilter() const { return m_filter; }
    PullRefreshError* listError() const { return m_listError; }
    bool showsEmptyList() const;
    bool showsListSpinner() const;

    // The class chosen in the filter (none: all classes where offered), and the class in force now.
    void chooseClass(std::optional<QString> className);
    std::optional<QString> classInForce() const;
    std::optional<TermSession> termSession() const { return m_termSession; }
    std::optional<AttendanceRecordsKey> recordsKey() const { return m_key; }

    // Invalidates every key of the records and waits for the current one; a failure is left to the list.
    QCoro::Task<> refreshList();

protected:
    AttendanceRecordsFrame(ProviderContainer& container, QString emptyText, QWidget* parent);

    // Called once by the subclass's constructor: the extra row under the filter (may be null) and the list.
    void setUp(QWidget* extra, QWidget* list);
    // The records of the class in force have loaded (again).
    virtual void showRecords(const QList<AttendanceRecord>& records) = 0;

    ProviderContainer& m_container;

private:
    void update();
    void showKey(const AttendanceRecordsKey& key);
    void showList(const AsyncValue<QList<AttendanceRecord>>& records);
    void showPageError(PullRefreshError* pane, const QString& message);
    QCoro::Task<> reloadClasses();

    QString m_emptyText;
    std::optional<QString> m_chosen;
    std::optional<TermSession> m_termSession;
    std::optional<AttendanceRecordsKey> m_key;
    AsyncPager* m_pages = nullptr;
    QStackedWidget* m_errorPanes = nullptr;
    PullRefreshError* m_referenceError = nullptr;
    PullRefreshError* m_classesError = nullptr;
    QVBoxLayout* m_column = nullptr;
    AsyncPager* m_filterSlot = nullptr;
    DropDown* m_filter = nullptr;
    InlineRetry* m_filterRetry = nullptr;
    AsyncPager* m_listSlot = nullptr;
    PullRefreshError* m_listError = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_list = nullptr;
    Subscription m_termSessionSub;
    Subscription m_pickAllSub;
    Subscription m_classesSub;
    Subscription m_recordsSub;
};

}  // namespace zorvi
