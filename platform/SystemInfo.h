#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ovl::platform {

// What the running system says about itself, for support diagnostics.

// The version of the installed operating system: VERSION_ID of os-release(5),
// read from systemOsReleaseFile(). Nothing when the file names none.
std::optional<std::string> operatingSystemVersionID();
// VERSION_ID of one os-release file.
std::optional<std::string> operatingSystemVersionID(const std::filesystem::path& osRelease);

// The operating system as it names itself for people: PRETTY_NAME of os-release(5)
// ("Debian GNU/Linux 12 (bookworm)"), else NAME, from the same file as the version.
// Nothing when neither is there.
std::optional<std::string> operatingSystemName();
std::optional<std::string> operatingSystemName(const std::filesystem::path& osRelease);

// The os-release file that describes this system: /etc/os-release, else the
// vendor's /usr/lib/os-release.
std::filesystem::path systemOsReleaseFile();
// Where the firmware's description of the machine (DMI) is published.
inline constexpr const char* kSystemDMIFolder = "/sys/class/dmi/id";

// The machine's model as its firmware gives it: the maker (sys_vendor) and the
// product name (product_name) of a DMI folder, the maker left out when the product
// name starts with it. Each file is read up to its first zero byte, without the
// trailing line break. Nothing when there is no product name.
std::optional<std::string> hardwareModelName(const std::filesystem::path& dmiFolder = kSystemDMIFolder);

// The running kernel as uname(2) names it ("Linux 6.1.0-18-amd64").
std::string kernelName();

// The graphical session this process runs in, from its environment, as a person reads
// it (the hot keys ask WindowSystem.h for theirs).
struct SessionDisplay {
    // XDG_CURRENT_DESKTOP as set ("GNOME", "KDE", "ubuntu:GNOME"); empty outside one.
    std::string desktop;
    // "Wayland" or "X11": XDG_SESSION_TYPE, else the display a program would reach
    // (WAYLAND_DISPLAY before DISPLAY); empty when neither says.
    std::string displayServer;
};
SessionDisplay desktopSession();

} // namespace ovl::platform
