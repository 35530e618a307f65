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

    // What Qt tells of the request on its way out. It reports nothing of a request sent from an empty upload
    // device until its reply: Silent times that whole wait as the one for the reply, and its failure is "maybe
    // sent". SilentAfterHandshake does the same, except that a secure connection Qt starts for the request
    // (socketStartedConnecting) is timed as connecting until it is up (encrypted), as the request is written at
    // once then: a handshake that never ends fails as "not sent" after the connect time-out. Only for a request
    // sent while no other was out: Qt may hand a queued request to a connection that another request frees, and
    // the connection it started for it would then be no sign of where the request went.
    enum class Reporting { Progress, Silent, SilentAfterHandshake };

    // Becomes a child of the reply and starts the connect phase at once (the reply's for a silent request).
    // bodyBytes: the size of the request's body.
    ReplyWatch(QNetworkReply* reply, Limits limits, qint64 bodyBytes, Reporting reporting = Reporting::Progress);

    // Why the watch aborted the reply, if it did.
    std::optional<reply::Failure> failure() const { return m_failure; }
    bool tooLarge() const { return m_tooLarge; }
    // Whether any of the request (its head or a byte of its body) was written to a connection, by any attempt.
    bool requestWentOut() const { return m_wentOut; }

private:
    enum class Phase { Connect, Send, Receive };

    void enter(Phase phase);
    void onConnectionStarted();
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
    Reporting m_reporting;
    Phase m_phase = Phase::Connect;
    bool m_connectionStarted = false;
    bool m_encrypted = false;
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
