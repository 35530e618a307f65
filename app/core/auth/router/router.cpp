/*
 * Keeps navigation as a stack of entries with rising ids. go(), push() and refresh() first send
 * the location through resolve(), which repeats the redirect until it settles; pushPage() and the
 * pops skip it. Later changes to the stack end in changed(), which compares locations, so callers
 * must read the old one before they touch the stack. The constructor fills the first entry without
 * a signal.
 */
#include "router.h"

#include <QWidget>

namespace zorvi {

using namespace Qt::StringLiterals;

RouteState RouteState::parse(const QString& location) {
    RouteState state;
    state.location = location;
    QString rest = location;
    // The fragment is cut before the query is sought, so a "?" inside it is not taken for one:
    // "/a/b?x=5#t?y" gives path "/a/b" and query "x=5", while location keeps the full text.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        rest.truncate(hash);
    }
    const qsizetype question = rest.indexOf(u'?');
    state.path = question >= 0 ? rest.left(question) : rest;
    if (question >= 0) {
        state.query.setQuery(rest.mid(question + 1));
    }
    return state;
}

qint64 RouteState::intParameter(const QString& name) const {
    bool ok = false;
    // The whole trimmed text must be a decimal number: " 42 " gives 42, but "4x" gives 0, the same
    // as a real zero.
    const qint64 value = query.queryItemValue(name, QUrl::FullyDecoded).trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

Router::Router(QList<Route> routes, RouteRedirect redirect, const QString& initialLocation, QObject* parent)
    : QObject(parent), m_routes(std::move(routes)), m_redirect(std::move(redirect)), m_navigator(this) {
    // If the redirect loops, the unresolved location is used, so the stack has a bottom entry from
    // the start.
    const QString start = resolve(initialLocation).value_or(initialLocation);
    m_entries.append(Entry{m_nextId++, start, nullptr});
}

Router::~Router() = default;

QString Router::location() const {
    // Searches from the top down and skips pushed pages, so opening one leaves the location
    // unchanged.
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        if (it->isRoutePage()) {
            return it->location;
        }
    }
    return {};
}

const Route* Router::routeFor(const QString& path) const {
    for (const Route& route : m_routes) {
        // Paths match exactly, with no patterns, and the first of two equal routes wins.
        if (route.path == path) {
            return &route;
        }
    }
    return nullptr;
}

std::optional<QString> Router::resolve(const QString& location) const {
    QString current = location;
    // The redirect must settle within 8 calls, the last of which has to answer "stay", so a chain
    // of up to 7 moves is accepted.
    for (int i = 0; i < kRedirectLimit; ++i) {
        if (!m_redirect) {
            return current;
        }
        const std::optional<QString> next = m_redirect(RouteState::parse(current));
        if (!next || *next == current) {
            return current;
        }
        current = *next;
    }
    // A redirect loop: refuse the navigation rather than end anywhere.
    return std::nullopt;
}

void Router::go(const QString& location) {
    if (const auto resolved = resolve(location)) {
        replaceStack(*resolved);
    }
}

void Router::replaceStack(const QString& location) {
    const QString previous = this->location();
    if (!m_entries.isEmpty() && m_entries.first().isRoutePage() && m_entries.first().location == location) {
        if (m_entries.size() == 1) {
            return;
        }
        // Keeping the bottom entry keeps its id too; a new entry for the same location would get a
        // new one.
        m_entries.resize(1);
    } else {
        m_entries = {Entry{m_nextId++, location, nullptr}};
    }
    changed(previous);
}

void Router::push(const QString& location) {
    if (const auto resolved = resolve(location)) {
        const QString previous = this->location();
        m_entries.append(Entry{m_nextId++, *resolved, nullptr});
        changed(previous);
    }
}

void Router::pushPage(QWidget* page) {
    if (!page) {
        return;
    }
    const QString previous = location();
    // The flag marks the entry as a pushed page even after the widget is destroyed and the guarded
    // pointer has become null.
    m_entries.append(Entry{m_nextId++, QString(), page, true});
    changed(previous);
}

void Router::pop() {
    if (!canPop()) {
        return;
    }
    const QString previous = location();
    m_entries.removeLast();
    changed(previous);
}

void Router::popPushedPages() {
    const QString previous = location();
    bool popped = false;
    // The bottom entry stays in any case, and several removals are announced by one signal.
    while (m_entries.size() > 1 && !m_entries.last().isRoutePage()) {
        m_entries.removeLast();
        popped = true;
    }
    if (popped) {
        changed(previous);
    }
}

void Router::refresh() {
    const QString current = location();
    const auto resolved = resolve(current);
    // When the redirect moves the user, the whole stack is replaced, pushed pages included; when
    // it does not, the stack stays untouched. Only the top route location is tested, not routes
    // beneath it.
    if (resolved && *resolved != current) {
        replaceStack(*resolved);
    }
}

void Router::changed(const QString& previousLocation) {
    Q_EMIT entriesChanged();
    const QString now = location();
    if (now != previousLocation) {
        Q_EMIT locationChanged(now);
    }
}

}  // namespace zorvi
