#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <chrono>

namespace ovl::test {

// A small HTTP/1.1 server on 127.0.0.1 that stands in for Ombrivel's web site and
// web API: each path answers with a canned status and body, after an optional delay,
// and every request is recorded.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        std::chrono::milliseconds delay{0};
    };
    struct Request {
        QByteArray method;
        QString path;
        QString query;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    LoopbackHttpServer();

    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path = QString()) const;
    // What `path` (without the query) answers from now on; other paths answer 404.
    void route(const QString& path, Response response);
    const QList<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    void serve(class QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    QList<Request> m_requests;
};

} // namespace ovl::test
