#include "tests/support/cut_reply_server.h"

#include <QString>
#include <QTcpSocket>
#include <memory>
#include <utility>

namespace zorvi::test {

using namespace Qt::StringLiterals;

CutReplyServer::CutReplyServer(QByteArray body, QByteArray contentType)
    : m_body(std::move(body)), m_contentType(std::move(contentType)) {
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // The reply goes out once the request's head is in: a reply before the request could be taken
            // for a dead keep-alive connection and the request sent again.
            auto head = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
                *head += socket->readAll();
                if (head->contains("\r\n\r\n")) {
                    head->clear();
                    answer(socket);
                }
            });
        }
    });
}

bool CutReplyServer::start() {
    return isListening() || listen(QHostAddress::LocalHost);
}

QUrl CutReplyServer::baseUrl() const {
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(serverPort());
    return url;
}

void CutReplyServer::answer(QTcpSocket* socket) {
    ++m_answered;
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType +
                  "\r\nContent-Length: " + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body.left(bytesSent()));
    socket->disconnectFromHost();
}

}  // namespace zorvi::test
