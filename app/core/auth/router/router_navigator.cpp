/*
 * Tracks the widgets open above the pages with guarded pointers, and forgets each one when its own
 * hide event or its destruction arrives. closeAll() works downwards through the layers: tracked
 * pieces, overlays of the host's window, untracked pop-ups and modal windows, then pages pushed on
 * the router. The process-wide key forwards a location to the router of whichever navigator is
 * bound.
 */
#include "router_navigator.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

#include "core/auth/router/router.h"
#include "core/ui/modal_overlay.h"

namespace zorvi {

namespace {

// Upper bound of windows closed in one pass, so a piece that reopens itself cannot loop forever.
constexpr int kMaxClosed = 64;

void forceClose(QWidget* piece) {
    // Rejecting a dialog hands its opener the cancelled result. Other widgets may refuse close(),
    // which is why visibility is checked afterwards.
    if (auto* dialog = qobject_cast<QDialog*>(piece)) {
        dialog->reject();
    } else {
        piece->close();
    }
    if (piece->isVisible()) {
        piece->hide();
    }
}

}  // namespace

Navigator::Navigator(Router* router) : m_router(router) {}

Navigator::~Navigator() = default;

void Navigator::track(QWidget* piece) {
    if (!piece) {
        return;
    }
    for (const auto& p : m_pieces) {
        // A second entry would also connect destroyed() twice.
        if (p == piece) {
            return;
        }
    }
    m_pieces.append(piece);
    piece->installEventFilter(this);
    connect(piece, &QObject::destroyed, this, &Navigator::untrack);
}

void Navigator::setHost(QWidget* view) {
    m_host = view;
}

QList<QWidget*> Navigator::openPieces() const {
    QList<QWidget*> open;
    for (const auto& p : m_pieces) {
        if (p) {
            open.append(p);
        }
    }
    return open;
}

void Navigator::closeAll() {
    int closed = 0;
    while (closed < kMaxClosed && !m_pieces.isEmpty()) {
        // The piece leaves the list, the filter and the connection before it is closed, so its
        // hide event does not change m_pieces in the middle of this loop. Entries whose widget is
        // already gone are dropped without counting towards the limit.
        QPointer<QWidget> piece = m_pieces.takeLast();
        if (piece) {
            piece->removeEventFilter(this);
            disconnect(piece, &QObject::destroyed, this, &Navigator::untrack);
            forceClose(piece);
            ++closed;
        }
    }
    if (m_host) {
        closed += ModalOverlay::closeAll(m_host->window());
    }
    // Message boxes, file dialogs and menus opened without tracking.
    while (closed < kMaxClosed) {
        // Asks the application anew on each pass, since closing one window can bring another
        // forward. A pop-up goes before the modal window it may have been opened from.
        QWidget* piece = QApplication::activePopupWidget();
        if (!piece) {
            piece = QApplication::activeModalWidget();
        }
        if (!piece) {
            break;
        }
        forceClose(piece);
        ++closed;
    }
    if (m_router) {
        m_router->popPushedPages();
    }
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        auto* piece = static_cast<QWidget*>(watched);
        // Hidden along with its window (minimised, parent hidden) is not closed; only its own hiding counts.
        if (piece->isHidden()) {
            piece->removeEventFilter(this);
            disconnect(piece, &QObject::destroyed, this, &Navigator::untrack);
            untrack(piece);
        }
    }
    return false;
}

void Navigator::untrack(QObject* piece) {
    // Qt clears guarded pointers before it emits destroyed(), so a dying widget can no longer be
    // matched by address; dropping null entries removes it.
    m_pieces.removeIf([piece](const QPointer<QWidget>& p) { return !p || p.data() == piece; });
}

void NavigatorKey::go(const QString& location) const {
    if (m_navigator && m_navigator->router()) {
        m_navigator->router()->go(location);
    }
}

}  // namespace zorvi
