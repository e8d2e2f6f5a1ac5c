#include "services/SupportClient.h"

#include "platform/BundleInfo.h"
#include "services/WebRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace ovl {

QString SupportError::localizedDescription() const
{
    if (m_serverText)
        return *m_serverText;
    return QStringLiteral(
        "Your message couldn\u2019t be sent. Check your internet connection and try again, or "
        "email us instead.");
}

QCoro::Task<QString> SupportClient::send(SupportRequest request) const
{
    PreparedRequest prepared;
    try {
        prepared = makeRequest(request);
    } catch (const std::exception&) {
        throw SupportError::unreachable();
    }
    if (!transport)
        throw SupportError::unreachable();
    // Nothing of this client is touched after the first wait, so the caller's copy
    // may go away meanwhile.
    const WebResponse response =
        co_await transport->post(std::move(prepared.request), std::move(prepared.body));
    // An answer with a status that is not 2xx also counts as a failed transfer to the
    // network layer; only no answer at all is one here.
    if (!response.status)
        throw SupportError::unreachable();
    co_return readAnswer(response.body, *response.status);
}

SupportClient::PreparedRequest SupportClient::makeRequest(const SupportRequest& request) const
{
    // The message holds the user's address and words, and may hold local paths from
    // a build log: it never travels unencrypted.
    if (!isSecureWebAddress(baseURL))
        throw std::invalid_argument("The support address must use https.");
    WebTransport::Request webPost = webRequest(appendingPath(baseURL, QStringLiteral("/api/support")));
    webPost.headers.emplaceBack("Content-Type", "application/json");
    return {webPost, request.encoded()};
}

QString SupportClient::readAnswer(const QByteArray& body, int status)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    std::optional<QJsonObject> answer;
    if (parseError.error == QJsonParseError::NoError && document.isObject()) {
        answer = document.object();
        // An answer whose keys have the wrong type is no answer at all.
        for (const char* key : {"ticketId", "message"}) {
            const QJsonValue value = answer->value(QLatin1String(key));
            if (!value.isUndefined() && !value.isNull() && !value.isString())
                answer.reset();
            if (!answer)
                break;
        }
    }
    auto text = [&](const char* key) {
        return answer ? answer->value(QLatin1String(key)).toString() : QString();
    };

    if (status >= 200 && status <= 299 && !text("ticketId").isEmpty())
        return text("ticketId");
    if ((status == 400 || status == 429) && !text("message").isEmpty())
        throw SupportError::rejected(text("message"));
    throw SupportError::unreachable();
}

std::optional<QUrl> SupportClient::mailtoURL(const QString& subject, const QString& body)
{
    const QString address = QString::fromStdString(
        platform::BundleInfo::main().stringValue("OVLSupportEmail").value_or(OVL_BUILTIN_SUPPORT_EMAIL));
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    // Encoded here, so that "&", "=", "+" and "#" in the texts stay part of them.
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)) +
                     QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body)),
                 QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace ovl
