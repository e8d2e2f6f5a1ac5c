#pragma once

#include "services/SupportRequest.h"
#include "services/WebTransport.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <exception>
#include <optional>

namespace ovl {

// Why a support message was not taken.
class SupportError : public std::exception {
public:
    static SupportError rejected(QString serverText) { return SupportError(std::move(serverText)); }
    static SupportError unreachable() { return SupportError(std::nullopt); }

    bool isRejected() const { return m_serverText.has_value(); }
    // For the user: the server's own words for a refused message (show them as plain
    // text: they come from the network), else the advice to retry or write an e-mail.
    QString localizedDescription() const;
    const char* what() const noexcept override { return "support message not sent"; }

    bool operator==(const SupportError& other) const { return m_serverText == other.m_serverText; }

private:
    explicit SupportError(std::optional<QString> serverText) : m_serverText(std::move(serverText)) {}

    std::optional<QString> m_serverText;
};

// Posts support messages to "/api/support" of the web API. A plain value, made for
// each sending.
struct SupportClient {
    WebTransport* transport = nullptr;
    QUrl baseURL;

    // The reference of the new ticket. Fails with SupportError only.
    QCoro::Task<QString> send(SupportRequest request) const;

    // The request to post and its body. Throws std::invalid_argument when the base
    // address would carry the message unencrypted across a network.
    struct PreparedRequest {
        WebTransport::Request request;
        QByteArray body;
    };
    PreparedRequest makeRequest(const SupportRequest& request) const;

    // The ticket reference from a 2xx answer; throws SupportError otherwise.
    static QString readAnswer(const QByteArray& body, int status);

    // A "mailto" address for the user's mail app, with subject and body filled in;
    // nothing when they do not form one.
    static std::optional<QUrl> mailtoURL(const QString& subject, const QString& body);
};

} // namespace ovl
