#pragma once

#include <string>
#include <vector>

namespace ovl {

// What a lock trusts of the fingerprint reader: SHA-256 (standard Base64) of the
// names of the user's enrolled fingers, sorted, each followed by a line break. It
// changes when a finger is enrolled or removed; re-enrolling the same finger is not
// seen. Ombrivel and the runtime library inside each copy compute it alike.
std::string fingerprintEnrolmentState(std::vector<std::string> fingers);

} // namespace ovl
