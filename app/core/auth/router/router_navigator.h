#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace zorvi {

class Router;

// Keeps the dialogs, sheets and pop-ups opened above the router's pages, so that all of them can be
// closed at once (the inactivity sign-out does so before it ends the session).
class Navigator : public QObject {
    Q_OBJECT
public:
    explicit Navigator(Router* router);
    ~Navigator() override;

    // Tracks an open piece until it is hidden or destroyed; tracking it twice changes nothing.
    void track(QWidget* piece);
    // The tracked pieces still open, oldest first.
    QList<QWidget*> openPieces() const;

    // The view that shows the router's pages; dialogs and sheets of the widget kit open over its window.
    void setHost(QWidget* view);

    // Closes every piece above the pages, newest first: the tracked ones, the widget kit's dialogs and
    // sheets over the host's window, any modal window or pop-up the application still shows, then pages
    // pushed by hand above the top route page. A piece that refuses to close is hidden.
    void closeAll();

    Router* router() const { return m_router; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void untrack(QObject* piece);

    Router* m_router;
    QPointer<QWidget> m_host;
    QList<QPointer<QWidget>> m_pieces;
};

// A process-wide handle on a navigator, bound by the router that owns it for as long as it lives.
class NavigatorKey {
public:
    explicit NavigatorKey(const char* label) : m_label(label) {}
    NavigatorKey(const NavigatorKey&) = delete;
    NavigatorKey& operator=(const NavigatorKey&) = delete;

    const char* label() const { return m_label; }
    // The bound navigator, or nullptr when no router holds the key.
    Navigator* currentNavigator() const { return m_navigator.data(); }
    // Goes to the location on the bound navigator's router; nothing when no router holds the key.
    void go(const QString& location) const;

    void bind(Navigator* navigator) { m_navigator = navigator; }
    // Unbinds only when the navigator is the bound one.
    void unbind(Navigator* navigator) {
        if (m_navigator == navigator) {
            m_navigator = nullptr;
        }
    }

private:
    const char* m_label;
    QPointer<Navigator> m_navigator;
};

// The router's root navigator.
inline NavigatorKey rootNavigatorKey("root");

}  // namespace zorvi
