#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

#include "core/api/reply_classifier.h"

class QNetworkReply;

namespace zorvi {

// Enforces the connect, send and receive time-outs and the size cap of one reply, and remembers why it
// aborted the reply. Qt only has one overall transfer time-out, so the phases are read from the reply's
// signals: connecting lasts until the first byte of the request is written (or TLS is up), sending until
// the whole body is written, receiving until the reply is complete. Send and receive measure the time
// without progress, so a slow but moving transfer is not cut off.
class ReplyWatch : public QObject {
public:
    struct Limits {
        std::chrono::milliseconds connect;
        std::chrono::milliseconds send;
        std::chrono::milliseconds receive;
        qint64 maxReplyBytes;
    };

    // Becomes a child of the reply and starts the connect phase at once. bodyBytes: the size of the request's
    // body. Qt reports nothing of a request sent from an empty upload device until its reply: with silentSend,
    // the whole wait is timed as the one for the reply, and its failure is "maybe sent".
    ReplyWatch(QNetworkReply* reply, Limits limits, qint64 bodyBytes, bool silentSend = false);

    // Why the watch aborted the reply, if it did.
    std::optional<reply::Failure> failure() const { return m_failure; }
    bool tooLarge() const { return m_tooLarge; }
    // Whether any of the request (its head or a byte of its body) was written to a connection, by any attempt.
    bool requestWentOut() const { return m_wentOut; }

private:
    enum class Phase { Connect, Send, Receive };

    void enter(Phase phase);
    void onConnectedSign();
    void onUploadProgress(qint64 sent, qint64 total);
    void onRequestSent();
    void onReplyStarted();
    void onDownloadProgress();
    void onTimeout();
    void abortWith(std::optional<reply::Failure> failure, bool tooLarge);

    QNetworkReply* m_reply;
    Limits m_limits;
    qint64 m_bodyBytes;
    Phase m_phase = Phase::Connect;
    qint64 m_lastSent = 0;
    QTimer m_timer;
    std::optional<reply::Failure> m_failure;
    bool m_tooLarge = false;
    bool m_wentOut = false;
};

// True when a reply that Qt finished without an error holds fewer body bytes than its Content-Length: Qt at
// times ends that way a reply whose connection closed mid-body. Qt drops the header of a reply it decompressed,
// so only a body as sent is measured.
bool endedShortOfItsLength(const QNetworkReply& reply, qint64 bodyBytes);

}  // namespace zorvi
