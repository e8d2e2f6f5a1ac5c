#include "platform/LoopbackAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace ovl::platform {

bool isLoopbackAddress(const std::string& text)
{
    in_addr ipv4{};
    if (::inet_pton(AF_INET, text.c_str(), &ipv4) == 1)
        return (ntohl(ipv4.s_addr) >> 24) == 127;
    // A zone ("::1%lo") names the interface, which does not change where the address
    // leads.
    const std::string address = text.substr(0, text.find('%'));
    in6_addr ipv6{};
    if (::inet_pton(AF_INET6, address.c_str(), &ipv6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&ipv6))
        return true;
    return IN6_IS_ADDR_V4MAPPED(&ipv6) && ipv6.s6_addr[12] == 127;
}

} // namespace ovl::platform
