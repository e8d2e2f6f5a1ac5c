#include "services/WebRequest.h"

#include "services/AppIdentity.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>

namespace ovl {

QNetworkAccessManager& sharedNetworkSession()
{
    // Owned by the application so that it goes before the event loop it depends on.
    static QPointer<QNetworkAccessManager> session;
    if (!session)
        session = new QNetworkAccessManager(QCoreApplication::instance());
    return *session;
}

QNetworkRequest webRequest(const QUrl& url, std::chrono::milliseconds timeout)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Ombrivel/") + appVersion());
    return request;
}

bool isSecureWebAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}

std::optional<QUrl> secureWebAddress(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!isSecureWebAddress(url))
        return std::nullopt;
    return url;
}

QUrl appendingPath(const QUrl& base, const QString& path)
{
    QString joined = base.path();
    while (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    QString added = path;
    while (added.startsWith(QLatin1Char('/')))
        added.remove(0, 1);
    QUrl url = base;
    url.setPath(joined + QLatin1Char('/') + added);
    return url;
}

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

WebRequestError::WebRequestError(Code code, const QString& detail)
    : std::runtime_error(detail.toStdString()), m_code(code)
{
}

} // namespace ovl
