#pragma once

#include "PropertyValue.h"

#include <filesystem>

namespace ovl::platform {

// The entitlements recorded in the code signature of a bundle's main executable,
// read from the signature embedded in the program file (every slice of a universal
// file carries the same). Empty when the bundle has no signature, its signature
// holds no entitlements, or anything on the way cannot be read; never an error.
PropertyDictionary codeSignatureEntitlements(const std::filesystem::path& bundle);

} // namespace ovl::platform
