#pragma once

#include <QPointer>
#include <coroutine>

class QNetworkReply;

namespace zorvi {

// The one way this program waits for a QNetworkReply in a coroutine: `co_await ReplyAwaiter(reply);`.
// It resumes on a queued call after the reply finished (or was destroyed), never inside the reply's own
// signal emission, so the code after co_await may read the reply and deleteLater() it.
class ReplyAwaiter {
public:
    explicit ReplyAwaiter(QNetworkReply* reply);

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}

private:
    QPointer<QNetworkReply> m_reply;
};

}  // namespace zorvi
