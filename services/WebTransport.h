#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace ovl {

// What came back for a request.
struct WebResponse {
    // The HTTP status; nothing when no answer came (refused, timed out, not resolvable).
    std::optional<int> status;
    QByteArray body;
    // Why the transfer failed, when it did; an answer with an error status counts too.
    std::optional<QString> transferError;
};

// What carries Ombrivel's requests to the web. The network library behind it, with
// the libraries it brings, is opened with the web module the first time a request is
// made (sharedWebTransport()), so none of it is loaded at start. Main thread only.
class WebTransport {
public:
    struct Request {
        QUrl url;
        // Without an answer for this long, the transfer fails.
        std::chrono::milliseconds timeout{0};
        // Names and values, sent as they are.
        QList<std::pair<QByteArray, QByteArray>> headers;
        // The answer must come from the server itself, never from a cache on the way.
        bool fromServerOnly = false;
    };

    virtual ~WebTransport() = default;

    // Never fails: what went wrong is in the response's transfer error.
    virtual QCoro::Task<WebResponse> get(Request request) = 0;
    virtual QCoro::Task<WebResponse> post(Request request, QByteArray body) = 0;
};

// The transport through the web module, opened on the first request. When the module
// cannot be opened, every request fails as a transfer that says so, and the next one
// tries again.
WebTransport& sharedWebTransport();

// The web module's file in the program's library folder, and the function in it that
// makes its transport: a `WebTransport*` the caller owns, made on the main thread.
inline constexpr const char* kWebModuleFile = "libOVLWeb.so";
inline constexpr const char* kWebModuleFactory = "ovlMakeWebTransport";

} // namespace ovl
