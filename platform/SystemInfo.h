#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ovl::platform {

// What the running system says about itself, for support diagnostics.

// The version of the installed operating system: VERSION_ID of os-release(5),
// read from /etc/os-release, else /usr/lib/os-release. Nothing when neither file
// names one.
std::optional<std::string> operatingSystemVersionID();
// VERSION_ID of one os-release file.
std::optional<std::string> operatingSystemVersionID(const std::filesystem::path& osRelease);

// The operating system as it names itself for people: PRETTY_NAME of os-release(5)
// ("Debian GNU/Linux 12 (bookworm)"), else NAME, from the same file as the version.
// Nothing when neither is there.
std::optional<std::string> operatingSystemName();
std::optional<std::string> operatingSystemName(const std::filesystem::path& osRelease);

// The machine's model name as its firmware gives it (DMI product name), as raw
// bytes up to the first zero byte, without the trailing line break. Nothing when
// it cannot be read or is empty.
std::optional<std::string> hardwareModelName();
std::optional<std::string> hardwareModelName(const std::filesystem::path& productNameFile);

} // namespace ovl::platform
