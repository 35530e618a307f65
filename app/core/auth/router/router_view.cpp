#include "router_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedLayout>

#include "core/auth/router/router.h"
#include "core/providers/provider_container.h"
#include "core/ui/focus_order.h"

namespace zorvi {

namespace {

QWidget* firstTextInput(const QWidget* page) {
    for (QWidget* widget : visualFocusChain(page)) {
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) {
            return widget;
        }
    }
    return nullptr;
}

}  // namespace

using namespace Qt::StringLiterals;

RouterView::RouterView(Router& router, ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_router(router), m_container(container), m_stack(new QStackedLayout(this)) {
    setObjectName(u"routerView"_s);
    m_stack->setContentsMargins(0, 0, 0, 0);
    router.navigator().setHost(this);
    connect(&router, &Router::entriesChanged, this, &RouterView::sync);
    sync();
}

RouterView::~RouterView() = default;

QWidget* RouterView::currentPage() const {
    return m_stack->currentWidget();
}

QWidget* RouterView::build(const QString& location) {
    const RouteState state = RouteState::parse(location);
    QWidget* page = nullptr;
    if (const Route* route = m_router.routeFor(state.path); route && route->build) {
        page = route->build(m_container, state);
    }
    if (!page) {
        page = new QWidget;
        page->setObjectName(u"emptyPage"_s);
    }
    return page;
}

void RouterView::sync() {
    QHash<int, QPointer<QWidget>> kept;
    QWidget* top = nullptr;
    for (const Router::Entry& entry : m_router.entries()) {
        QPointer<QWidget> page = m_pages.value(entry.id);
        if (!page) {
            page = entry.pushed && entry.page ? entry.page.data() : build(entry.location);
            m_stack->addWidget(page);
        }
        kept.insert(entry.id, page);
        top = page;
    }
    bool closed = false;
    // Where the page on top had the focus, read before a closing page hides: Qt then hands the focus that page held to
    // the next control of the window (often the app bar's first), which would become the page's own.
    const QPointer<QWidget> focusOfTop = top ? top->focusWidget() : nullptr;
    QWidget* const focusBefore = QApplication::focusWidget();
    bool focusClosed = false;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        if (!kept.contains(it.key()) && it.value()) {
            QWidget* gone = it.value();
            focusClosed = focusClosed || (focusBefore && (gone == focusBefore || gone->isAncestorOf(focusBefore)));
            m_stack->removeWidget(gone);
            gone->hide();
            gone->deleteLater();
            closed = true;
        }
    }
    if (closed) {
        // What only a closed page listened to is not rebuilt on its way out: its data is not loaded again.
        m_container.deferRebuildsPastDeletions();
    }
    bool fresh = true;  // a page not on the stack before: nothing of it was focused yet
    for (const QPointer<QWidget>& page : std::as_const(m_pages)) {
        fresh = fresh && page != top;
    }
    m_pages = kept;
    if (top) {
        m_stack->setCurrentWidget(top);
        // A new page puts the cursor in its first text field, or takes the focus itself; a page shown again
        // gets it back where it was. Never whatever comes next in the window. A dialog keeps it; a focus left on a
        // widget hidden since (in a drawer that went with the old page) is none.
        QWidget* focus = QApplication::focusWidget();
        const bool lost = !focus || !focus->isVisible() || focusClosed;
        // Before the window is first shown Qt's own first focus stands.
        if (isVisible() && (lost || (isAncestorOf(focus) && (fresh || !top->isAncestorOf(focus))))) {
            QWidget* target = fresh ? firstTextInput(top) : top->focusWidget();
            if (!fresh && focusClosed) {
                // Where it was, or the page itself when that can no longer take it.
                const bool usable = focusOfTop && focusOfTop->isVisible() && focusOfTop->isEnabled();
                target = usable ? focusOfTop.data() : nullptr;
            }
            (target ? target : top)->setFocus(Qt::OtherFocusReason);
        }
    }
}

}  // namespace zorvi
