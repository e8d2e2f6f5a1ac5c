#include "services/WebTransport.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

namespace ovl {
namespace {

QNetworkRequest networkRequest(const WebTransport::Request& request)
{
    QNetworkRequest made(request.url);
    made.setTransferTimeout(static_cast<int>(request.timeout.count()));
    for (const auto& [name, value] : request.headers)
        made.setRawHeader(name, value);
    if (request.fromServerOnly)
        made.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return made;
}

// Waits for `reply` to finish, then reads and disposes of it.
QCoro::Task<WebResponse> responseOf(QNetworkReply* reply)
{
    auto dispose = qScopeGuard([reply] { reply->deleteLater(); });
    co_await qCoro(reply).waitForFinished();
    WebResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        response.status = status.toInt();
    if (reply->error() != QNetworkReply::NoError)
        response.transferError = reply->errorString();
    response.body = reply->readAll();
    co_return response;
}

// Qt's network access, with one session for the whole run.
class NetworkWebTransport final : public WebTransport {
public:
    QCoro::Task<WebResponse> get(Request request) override
    {
        return responseOf(session().get(networkRequest(request)));
    }

    QCoro::Task<WebResponse> post(Request request, QByteArray body) override
    {
        return responseOf(session().post(networkRequest(request), body));
    }

private:
    QNetworkAccessManager& session()
    {
        // Owned by the application so that it goes before the event loop it depends on.
        if (!m_session)
            m_session = new QNetworkAccessManager(QCoreApplication::instance());
        return *m_session;
    }

    QPointer<QNetworkAccessManager> m_session;
};

} // namespace
} // namespace ovl

// The module's one entry point (kWebModuleFactory).
extern "C" __attribute__((visibility("default"))) ovl::WebTransport* ovlMakeWebTransport()
{
    return new ovl::NetworkWebTransport;
}
