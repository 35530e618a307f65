/*
 * Swaps the one screen shown in a page's body and points the page's refresh action at it.
 */
#include "core/ui/destination_host.h"

#include <QVBoxLayout>

#include "core/ui/page_scaffold.h"
#include "core/ui/refreshable.h"

namespace zorvi {

namespace {

QCoro::Task<> nothingToRefresh() {
    co_return;
}

}  // namespace

DestinationHost::DestinationHost(PageScaffold* scaffold) : m_scaffold(scaffold) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    scaffold->setBody(this);
}

void DestinationHost::setScreen(QWidget* screen) {
    if (m_screen) {
        // Hidden and out of the layout first, because deleteLater() keeps the old screen alive for
        // a while.
        m_screen->hide();
        m_layout->removeWidget(m_screen);
        m_screen->deleteLater();
    }
    m_screen = screen;
    m_layout->addWidget(screen);
    screen->show();
    screen->setFocus(Qt::OtherFocusReason);
    if (auto* refreshable = dynamic_cast<Refreshable*>(screen)) {
        // The QPointer turns null once the screen is deleted, so a late refresh does not touch the
        // raw refreshable pointer.
        QPointer<QWidget> target(screen);
        m_scaffold->setRefreshAction(
            [target, refreshable]() -> QCoro::Task<> { return target ? refreshable->refresh() : nothingToRefresh(); });
    } else {
        m_scaffold->setRefreshAction({});
    }
}

}  // namespace zorvi
