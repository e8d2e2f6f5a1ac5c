/*
 * Reduces a list of finger names to one Base64 digest that is the same for any order of the list.
 */
#include "model/lock/FingerprintState.h"

#include "model/lock/Base64.h"
#include "model/lock/Sha256.h"

#include <algorithm>
#include <cstdint>

namespace ovl {

std::string fingerprintEnrolmentState(std::vector<std::string> fingers)
{
    std::sort(fingers.begin(), fingers.end());
    std::string joined;
    // The line break keeps "a", "bc" distinct from "ab", "c".
    for (const auto& finger : fingers)
        joined += finger + "\n";
    const auto digest = Sha256::hash({reinterpret_cast<const std::uint8_t*>(joined.data()), joined.size()});
    return base64Encode(digest);
}

} // namespace ovl
