#pragma once

#include <string>
#include <string_view>

namespace ovl::platform {

// The login password of the user running this process, checked by PAM. libpam is
// opened when first needed; without it no password can be checked.

// The PAM service asked: "ombrivel" when installed (/etc/pam.d/ombrivel), else the
// system's default rules ("other").
std::string defaultPasswordService();

// Whether PAM can be asked here at all.
bool passwordCheckAvailable();

// True only when PAM accepts `password` for this user under `service`, both its
// authentication and its account rules. Blocks, sometimes for seconds (PAM delays
// after a wrong password): never call it on a thread that draws windows. The password
// is handed to PAM's conversation alone; the caller keeps and wipes its buffer.
bool checkLoginPassword(std::string_view password, const std::string& service);

} // namespace ovl::platform
