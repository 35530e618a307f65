/*
 * Suspends a coroutine until its network reply ends, then resumes it once from the event loop
 * through a relay object; a null or finished reply skips the wait.
 */
#include "core/api/reply_awaiter.h"

#include <QNetworkReply>
#include <memory>

namespace zorvi {

ReplyAwaiter::ReplyAwaiter(QNetworkReply* reply) : m_reply(reply) {}

bool ReplyAwaiter::await_ready() const noexcept {
    return !m_reply || m_reply->isFinished();
}

void ReplyAwaiter::await_suspend(std::coroutine_handle<> handle) {
    // Not a child of the reply: the queued resume must survive the reply being deleted meanwhile.
    auto* relay = new QObject();
    // Both signals below can fire for one reply; the shared flag lets the first win, because
    // resuming the same suspension twice is undefined behaviour.
    auto scheduled = std::make_shared<bool>(false);
    const auto schedule = [relay, handle, scheduled] {
        if (*scheduled) {
            return;
        }
        *scheduled = true;
        QMetaObject::invokeMethod(
            relay,
            [relay, handle] {
                relay->deleteLater();
                handle.resume();
            },
            Qt::QueuedConnection);
    };
    QObject::connect(m_reply.data(), &QNetworkReply::finished, relay, schedule);
    QObject::connect(m_reply.data(), &QObject::destroyed, relay, schedule);
}

}  // namespace zorvi
