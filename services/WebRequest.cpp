/*
 * Decides which addresses may be asked and shapes the requests made to them. isSecureWebAddress()
 * holds the rule, and secureWebAddress() applies it to configured text once that has parsed.
 * appendingPath() then builds the address of a single resource.
 */
#include "services/WebRequest.h"

#include "platform/LoopbackAddress.h"
#include "services/AppIdentity.h"

namespace ovl {

WebTransport::Request webRequest(const QUrl& url, std::chrono::milliseconds timeout)
{
    return {url, timeout, {{"User-Agent", "Ombrivel/" + appVersion().toUtf8()}}};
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
    return platform::isLoopbackAddress(url.host().toStdString());
}

std::optional<QUrl> secureWebAddress(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Strict parsing rejects malformed text that the default mode would try to repair.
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
    // The copy keeps the host, port and query of the base. A base path "/a/" with "/api/x" added
    // gives "/a/api/x", with one slash at the joint.
    QUrl url = base;
    url.setPath(joined + QLatin1Char('/') + added);
    return url;
}

WebRequestError::WebRequestError(Code code, const QString& detail)
    : std::runtime_error(detail.toStdString()), m_code(code)
{
}

} // namespace ovl
