#pragma once

#include <string>

namespace ovl::platform {

// Whether `text` is an IP address of this machine's loopback interface: IPv4 in dotted
// form within 127.0.0.0/8, or IPv6 without brackets (::1, or a loopback IPv4 address
// mapped into IPv6), with or without a zone. A host name is not an address, so it never is one.
bool isLoopbackAddress(const std::string& text);

} // namespace ovl::platform
