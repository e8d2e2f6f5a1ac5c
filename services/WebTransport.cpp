/*
 * Puts off loading the networking code until a request needs it. sharedWebTransport() hands out
 * one forwarding object, which keeps the transport it gets from the module and passes requests on
 * to it. A module that does not open comes back as an ordinary response without a status, so
 * callers handle it like a failed connection.
 */
#include "services/WebTransport.h"

#include "platform/ProgramModule.h"

#include <memory>

namespace ovl {
namespace {

using MakeWebTransport = WebTransport* (*)();

QCoro::Task<WebResponse> failedTransfer(QString why)
{
    co_return WebResponse{std::nullopt, {}, std::move(why)};
}

// Hands every request on to the transport the web module makes, opening the module on
// the first one.
class ModuleWebTransport final : public WebTransport {
public:
    QCoro::Task<WebResponse> get(Request request) override
    {
        if (WebTransport* carrier = opened())
            return carrier->get(std::move(request));
        // The text is copied into the coroutine, so a later attempt that rewrites m_failure does
        // not change this answer.
        return failedTransfer(m_failure);
    }

    QCoro::Task<WebResponse> post(Request request, QByteArray body) override
    {
        if (WebTransport* carrier = opened())
            return carrier->post(std::move(request), std::move(body));
        return failedTransfer(m_failure);
    }

private:
    WebTransport* opened()
    {
        if (m_carrier)
            return m_carrier.get();
        const auto make = platform::programModuleFunction(kWebModuleFile, kWebModuleFactory);
        if (!make.address) {
            m_failure = QStringLiteral("Ombrivel\u2019s web module could not be opened: %1")
                            .arg(QString::fromStdString(make.error));
            return nullptr;
        }
        m_carrier.reset(reinterpret_cast<MakeWebTransport>(make.address)());
        return m_carrier.get();
    }

    std::unique_ptr<WebTransport> m_carrier;
    QString m_failure;
};

} // namespace

WebTransport& sharedWebTransport()
{
    static ModuleWebTransport transport;
    return transport;
}

} // namespace ovl
