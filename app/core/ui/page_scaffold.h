#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class QColor;
class QHBoxLayout;
class QLabel;
class QShortcut;
class QVBoxLayout;

namespace zorvi {

class CircularProgress;
class IconButton;
class LinearProgress;
class NavigationDrawer;

// A page: an app bar (an optional menu or back button, the title, action buttons, and a refresh button)
// over the page's body, with an optional navigation drawer.
//
// Refresh stands in for pull-to-refresh: setRefreshAction() shows a refresh button in the app bar, and F5
// anywhere in the window runs the same action (unless a dialog or sheet is open). While it runs, the
// button turns into a spinner and a thin bar runs under the app bar; a second request meanwhile is
// ignored. Exceptions thrown by the action are swallowed (the screen shows failures itself).
class PageScaffold : public QWidget {
    Q_OBJECT
public:
    using RefreshAction = std::function<QCoro::Task<>()>;

    explicit PageScaffold(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // A coloured app bar (a workspace's own colour): its background, and the colour of its title and icons.
    void setAppBarColors(const QColor& background, const QColor& foreground);

    // The page's content (the scaffold takes ownership; the previous body is deleted).
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }

    // An icon button at the right of the app bar (before the refresh button); connect its clicked().
    IconButton* addAction(const QString& iconName, const QString& toolTip);
    // Any widget in the app bar's action area (a badge, a bell).
    void addActionWidget(QWidget* widget);

    // Shows the refresh button and binds F5 to action; an empty action removes both.
    void setRefreshAction(RefreshAction action, const QString& toolTip = tr("Refresh"));
    // Runs the refresh action, unless one is running or none is set.
    void refresh();
    bool isRefreshing() const { return m_refreshing; }
    IconButton* refreshButton() const { return m_refreshButton; }

    // A menu button that opens drawer over the page (the scaffold does not own the drawer). An open drawer closes
    // when the page is hidden (another page replaced or covered it), not when the window is minimised.
    void setDrawer(NavigationDrawer* drawer);
    NavigationDrawer* drawer() const;
    void openDrawer();
    // A back arrow at the start of the app bar that emits backRequested().
    void setBackButtonVisible(bool visible);

Q_SIGNALS:
    void refreshStarted();
    void refreshFinished();
    void backRequested();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QCoro::Task<> runRefresh();
    void setRefreshing(bool refreshing);
    void updateLeading();

    QLabel* m_title = nullptr;
    QWidget* m_barWidget = nullptr;
    QHBoxLayout* m_bar = nullptr;
    QHBoxLayout* m_actions = nullptr;
    QVBoxLayout* m_column = nullptr;
    IconButton* m_menuButton = nullptr;
    IconButton* m_backButton = nullptr;
    IconButton* m_refreshButton = nullptr;
    CircularProgress* m_refreshSpinner = nullptr;
    LinearProgress* m_progress = nullptr;
    QShortcut* m_f5 = nullptr;
    QWidget* m_body = nullptr;
    QPointer<NavigationDrawer> m_drawer;
    RefreshAction m_refreshAction;
    bool m_refreshing = false;
};

}  // namespace zorvi
