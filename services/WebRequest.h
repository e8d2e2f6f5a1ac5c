#pragma once

#include "services/WebTransport.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace ovl {

// Every request to Ombrivel's web site or web API gives up after this long without
// an answer.
inline constexpr std::chrono::milliseconds kWebRequestTimeout{15000};

// A request to Ombrivel's web site or web API: identifies the program as
// "Ombrivel/<version>" and gives up after `timeout` without an answer.
WebTransport::Request webRequest(const QUrl& url, std::chrono::milliseconds timeout = kWebRequestTimeout);

// Whether a web address may carry Ombrivel's requests: https with a host name, or
// plain http to this machine (a loopback address or "localhost"), where nothing
// crosses a network.
bool isSecureWebAddress(const QUrl& url);

// A web address read from the environment or Info.plist: nothing when the text does
// not parse or is not a secure web address.
std::optional<QUrl> secureWebAddress(const QString& text);

// `base` with `path` appended as further path components: "updates.json" on
// "https://h/a" gives "https://h/a/updates.json", on "https://h" "https://h/updates.json".
QUrl appendingPath(const QUrl& base, const QString& path);

// A request that did not bring back what was asked for.
class WebRequestError : public std::runtime_error {
public:
    enum class Code {
        transfer,            // no answer: refused, timed out, not resolvable …
        badServerResponse,   // an answer, but not the one expected
        cannotConnectToHost, // no source gave an answer
    };
    WebRequestError(Code code, const QString& detail);
    Code code() const { return m_code; }

private:
    Code m_code;
};

} // namespace ovl
