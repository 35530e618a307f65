/*
 * Guards one reply with a single timer whose limit depends on the current phase. The reply's
 * signals move the phase from connecting through sending to receiving, and progress restarts the
 * timer. When it fires, or the reply outgrows the size cap, abortWith records the reason and
 * aborts, so the code waiting for the reply can ask the watch why it ended. A separate check
 * compares a finished body with its declared length.
 */
#include "core/api/reply_watch.h"

#include <QNetworkReply>
#include <algorithm>
#include <utility>

namespace zorvi {

ReplyWatch::ReplyWatch(QNetworkReply* reply, Limits limits, qint64 bodyBytes, Reporting reporting)
    : QObject(reply), m_reply(reply), m_limits(limits), m_bodyBytes(bodyBytes), m_reporting(reporting) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ReplyWatch::onTimeout);
    connect(reply, &QNetworkReply::socketStartedConnecting, this, &ReplyWatch::onConnectionStarted);
    connect(reply, &QNetworkReply::encrypted, this, &ReplyWatch::onConnectedSign);
    connect(reply, &QNetworkReply::uploadProgress, this, &ReplyWatch::onUploadProgress);
    connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::onRequestSent);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::onReplyStarted);
    connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::onDownloadProgress);
    // The buffered (decompressed) bytes, which a compressed reply's progress does not show.
    connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::onDownloadProgress);
    // Once the reply has finished, a timer left running could still fire and record a failure for
    // it.
    connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
    enter(reporting == Reporting::Progress ? Phase::Connect : Phase::Receive);
}

void ReplyWatch::enter(Phase phase) {
    // Entering the current phase again has an effect: start() restarts a running timer with the
    // full limit, so the limit measures silence, not total time.
    m_phase = phase;
    switch (phase) {
        case Phase::Connect:
            m_timer.start(m_limits.connect);
            break;
        case Phase::Send:
            m_timer.start(m_limits.send);
            break;
        case Phase::Receive:
            m_timer.start(m_limits.receive);
            break;
    }
}

void ReplyWatch::onConnectionStarted() {
    // Only the first: a later one (a redirect's) comes after the server has answered.
    if (std::exchange(m_connectionStarted, true)) {
        return;
    }
    if (m_reporting == Reporting::SilentAfterHandshake && !m_encrypted && m_phase == Phase::Receive) {
        enter(Phase::Connect);
    }
}

void ReplyWatch::onConnectedSign() {
    m_encrypted = true;
    if (m_phase == Phase::Connect) {
        // A silent request is written as soon as the connection is up and tells nothing more until its reply.
        enter(m_reporting == Reporting::Progress ? Phase::Send : Phase::Receive);
    }
}

void ReplyWatch::onUploadProgress(qint64 sent, qint64 total) {
    m_wentOut = m_wentOut || sent > 0;
    if (m_phase == Phase::Receive || sent <= 0) {
        return;
    }
    // The larger size counts, as Qt gives a total of -1 when it does not know it. With a body of
    // 1000 bytes and total -1, 400 sent stays in Send and 1000 moves on to Receive.
    if (sent >= std::max(total, m_bodyBytes)) {
        enter(Phase::Receive);
    } else if (m_phase == Phase::Connect || sent > m_lastSent) {
        enter(Phase::Send);
    }
    m_lastSent = sent;
}

void ReplyWatch::onRequestSent() {
    m_wentOut = true;
    // Qt reports this once the headers are written; a body may still be on its way.
    if (m_bodyBytes <= 0) {
        if (m_phase != Phase::Receive) {
            enter(Phase::Receive);
        }
    } else if (m_phase == Phase::Connect) {
        enter(Phase::Send);
    }
}

void ReplyWatch::onReplyStarted() {
    if (m_reply->isFinished()) {
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A declared length equal to the cap passes; without the header, the check in
    // onDownloadProgress has to catch an oversized reply.
    if (length.isValid() && length.toLongLong() > m_limits.maxReplyBytes) {
        abortWith(std::nullopt, true);
        return;
    }
    enter(Phase::Receive);
}

void ReplyWatch::onDownloadProgress() {
    if (m_reply->isFinished()) {
        return;
    }
    if (m_reply->bytesAvailable() > m_limits.maxReplyBytes) {
        abortWith(std::nullopt, true);
        return;
    }
    enter(Phase::Receive);
}

void ReplyWatch::onTimeout() {
    switch (m_phase) {
        case Phase::Connect:
            abortWith(reply::Failure::ConnectTimeout, false);
            break;
        case Phase::Send:
            abortWith(reply::Failure::SendTimeout, false);
            break;
        case Phase::Receive:
            abortWith(reply::Failure::ReceiveTimeout, false);
            break;
    }
}

void ReplyWatch::abortWith(std::optional<reply::Failure> failure, bool tooLarge) {
    m_timer.stop();
    // The reason must be set before abort(), which emits finished while it runs; a slot reading
    // the watch then would otherwise find none.
    m_failure = failure;
    m_tooLarge = tooLarge;
    m_reply->abort();
}

bool endedShortOfItsLength(const QNetworkReply& reply, qint64 bodyBytes) {
    if (reply.error() != QNetworkReply::NoError || reply.operation() == QNetworkAccessManager::HeadOperation) {
        return false;
    }
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // These statuses carry no body, so a declared length proves nothing about them.
    if (status == 204 || status == 304) {
        return false;
    }
    bool known = false;
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // With a Content-Length of 500, 320 body bytes are short; a missing or unreadable header
    // leaves known false and is not reported.
    return known && bodyBytes < length;
}

}  // namespace zorvi
