#pragma once

#include "platform/PropertyValue.h"

#include <filesystem>
#include <string>

namespace ovl::test {

// The bytes of a minimal signed program file (Mach-O) whose code signature carries
// `entitlements`, as a code-signing tool embeds them; optionally wrapped as the one
// slice of a universal file. Never run, only read.
std::string signedProgram(const platform::PropertyDictionary& entitlements, bool universal = false);

// Replaces the bundle's executable with such a file, keeping its permissions.
void signBundle(const std::filesystem::path& bundle, const std::string& executable,
                const platform::PropertyDictionary& entitlements, bool universal = false);

} // namespace ovl::test
