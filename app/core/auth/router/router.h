#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/auth/router/router_navigator.h"

namespace zorvi {

// Where the router is, as page builders and the redirect see it.
struct RouteState {
    QString location;  // as given, with its query
    QString path;      // the matched location: the path without the query
    QUrlQuery query;

    static RouteState parse(const QString& location);
    // The query parameter as a whole number; missing or not a number gives 0.
    qint64 intParameter(const QString& name) const;
};

class ProviderContainer;

// Builds the page of a route; the view takes ownership of the result.
using PageBuilder = std::function<QWidget*(ProviderContainer& container, const RouteState& state)>;

struct Route {
    QString path;
    PageBuilder build;
};

// The location to move to instead, or nothing to stay.
using RouteRedirect = std::function<std::optional<QString>(const RouteState& state)>;

// URL-based navigation: a table of routes (one page each), one top-level redirect that runs on every
// navigation and on refresh(), and a stack of entries of which only the top one is shown. The page
// widgets themselves are built and held by RouterView.
class Router : public QObject {
    Q_OBJECT
public:
    // One entry of the stack: a route location, or a page pushed by hand (not a page of the router).
    struct Entry {
        int id = 0;
        QString location;        // empty for a pushed page
        QPointer<QWidget> page;  // the pushed page; null for a route location
        bool pushed = false;
        bool isRoutePage() const { return !pushed; }
    };

    static constexpr int kRedirectLimit = 8;

    Router(QList<Route> routes, RouteRedirect redirect, const QString& initialLocation = QStringLiteral("/"),
           QObject* parent = nullptr);
    ~Router() override;

    // The location of the top route entry ("" before anything was shown).
    QString location() const;
    const QList<Entry>& entries() const { return m_entries; }
    // The route serving the path, or nullptr when none does.
    const Route* routeFor(const QString& path) const;

    // Replaces the stack by the location (after the redirect). Going to the location already at the
    // bottom of the stack keeps that entry (and its page) and drops what lies above it.
    Q_SLOT void go(const QString& location);
    // Puts the location (after the redirect) on top of the current page, which stays underneath.
    Q_SLOT void push(const QString& location);
    // Puts a page that no route serves on top; the view takes ownership of it.
    void pushPage(QWidget* page);
    bool canPop() const { return m_entries.size() > 1; }
    // Removes the top entry; nothing when it is the only one.
    Q_SLOT void pop();
    // Removes every pushed page above the top route page.
    void popPushedPages();
    // Runs the redirect again for the current location (the refresh signal).
    Q_SLOT void refresh();

    // The dialogs, sheets and pop-ups open above the pages.
    Navigator& navigator() { return m_navigator; }

Q_SIGNALS:
    // The stack changed; the view shows the new top entry.
    void entriesChanged();
    void locationChanged(const QString& location);

private:
    std::optional<QString> resolve(const QString& location) const;
    void replaceStack(const QString& location);
    void changed(const QString& previousLocation);

    QList<Route> m_routes;
    RouteRedirect m_redirect;
    QList<Entry> m_entries;
    int m_nextId = 1;
    Navigator m_navigator;
};

}  // namespace zorvi
