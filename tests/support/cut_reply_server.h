#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

namespace zorvi::test {

// A plain HTTP server on loopback whose every reply is cut short: a 200 with the given content type announcing
// the whole body's length, then the first half of the body in the same write, then a closed connection.
// Written by hand, byte for byte, so that nothing between the test and the socket changes how the reply ends.
class CutReplyServer : public QTcpServer {
public:
    CutReplyServer(QByteArray body, QByteArray contentType);

    // Listens on 127.0.0.1 at a free port; false when none could be bound.
    bool start();
    QUrl baseUrl() const;
    // The replies cut so far.
    int answered() const { return m_answered; }
    qsizetype bytesSent() const { return m_body.size() / 2; }

private:
    void answer(QTcpSocket* socket);

    QByteArray m_body;
    QByteArray m_contentType;
    int m_answered = 0;
};

}  // namespace zorvi::test
