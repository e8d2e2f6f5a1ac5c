/*
 * Accepts connections on a local port, gathers each request until it is complete, records it and
 * sends the canned response for its path after the delay. Everything runs in the event loop of the
 * server's thread, so a caller blocking that thread gets no answer.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace ovl::test {

LoopbackHttpServer::LoopbackHttpServer()
{
    // Port 0 lets the system choose a free port, which url() reads back.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("The loopback HTTP server cannot listen: %s", qPrintable(m_server.errorString()));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LoopbackHttpServer::route(const QString& path, Response response)
{
    m_routes.insert(path, std::move(response));
}

void LoopbackHttpServer::serve(QTcpSocket* socket)
{
    // The request so far is kept on the socket until head and body are complete.
    QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    socket->setProperty("received", received);
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // Splitting at the newline leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = received.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // Without this header the body counts as empty. With a length of 5 and 3 bytes received, the
    // request waits for more.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (received.size() - headEnd - 4 < length)
        return;
    request.body = received.mid(headEnd + 4, length);
    const QUrl target(QString::fromLatin1(requestLine.value(1)));
    request.path = target.path();
    request.query = target.query();
    // Cleared so that later bytes are not added to a request already recorded.
    socket->setProperty("received", QByteArray());
    m_requests.append(request);

    const Response response = m_routes.value(request.path, Response{404, "not found", {}});
    // The socket is the timer's context: if it is deleted during the delay, nothing is sent.
    QTimer::singleShot(response.delay, socket, [socket, response] {
        socket->write("HTTP/1.1 " + QByteArray::number(response.status) + " Canned\r\n" +
                      "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(response.body.size()) + "\r\n\r\n" + response.body);
        // Closes only after the pending bytes are written.
        socket->disconnectFromHost();
    });
}

} // namespace ovl::test
