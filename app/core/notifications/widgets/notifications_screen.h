#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>

#include "core/notifications/app_notification.h"
#include "core/notifications/notification_links.h"
#include "core/providers/provider_container.h"

class QVBoxLayout;

namespace zorvi {

class Button;
class AsyncPager;
class EmptyState;
class ErrorPane;
class NotificationTile;
class PageScaffold;

// The page of "/notifications": the latest notifications, newest as the server orders them, each opening
// its detail sheet (and marked read) when tapped; "Mark all read" while any is unread; refresh (F5) reads
// the list and the count again. A notification's deep link becomes the sheet's action: a tab of the parent
// or staff workspace (through their navigation requests), a lesson plan on top of this page, or any other
// location of the router.
class NotificationsScreen : public QWidget {
    Q_OBJECT
public:
    // Makes the lesson plan page a deep link opens; the staff workspace supplies it.
    using LessonPlanPage = std::function<QWidget*(ProviderContainer& container, qint64 planId, bool review)>;

    explicit NotificationsScreen(ProviderContainer& container, LessonPlanPage lessonPlanPage = {},
                                 QWidget* parent = nullptr);

    enum class State { Loading, Failed, Empty, Listed };
    State state() const { return m_state; }
    PageScaffold* scaffold() const { return m_scaffold; }
    Button* markAllReadButton() const { return m_markAll; }
    ErrorPane* errorPane() const { return m_error; }
    EmptyState* emptyState() const { return m_empty; }
    QList<NotificationTile*> tiles() const { return m_tiles; }

    // What tapping a tile does: marks it read (without waiting), then shows the sheet until it closes.
    QCoro::Task<> openNotification(AppNotification notification);
    // Follows a deep link, while this page is still shown.
    void follow(const NotificationLink& link);

private:
    void showList(const AsyncValue<QList<AppNotification>>& value);
    void showState(State state);
    void updateTiles(const QList<AppNotification>& notifications);
    QCoro::Task<> refresh();
    QCoro::Task<> markAllRead();
    QString activeShell();

    ProviderContainer& m_container;
    LessonPlanPage m_lessonPlanPage;
    State m_state = State::Loading;
    PageScaffold* m_scaffold = nullptr;
    Button* m_markAll = nullptr;
    AsyncPager* m_stack = nullptr;
    ErrorPane* m_error = nullptr;
    EmptyState* m_empty = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<NotificationTile*> m_tiles;
    QList<QWidget*> m_dividers;
    Subscription m_subscription;
};

}  // namespace zorvi
