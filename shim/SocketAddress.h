#pragma once

// Which local socket addresses are an app's own, the ones a copy moves into its Space.
// Header-only and allocation-free: the preloaded part of the library asks it before
// it loads the rest, so that a program reaching the display or a bus never does.
//
// Sockets of the desktop (the display, the buses, sound, the keyring and the like) are
// left alone before anything else is looked at.

#include "BareCalls.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>

namespace ovl::shim::sockets {

// `text` without its first `count` characters (at most its size). Spelled out, as
// string_view::substr would bring the C++ runtime's exceptions into the preloaded part.
inline std::string_view after(std::string_view text, std::size_t count)
{
    text.remove_prefix(count < text.size() ? count : text.size());
    return text;
}

// Folders and names of the desktop's own sockets, relative to the folders below.
inline constexpr std::string_view kDesktopSockets[] = {".X11-unix/",
                                                       ".ICE-unix/",
                                                       ".XIM-unix/",
                                                       ".font-unix/",
                                                       "dbus-",
                                                       "bus",
                                                       "pulse/",
                                                       "pipewire-",
                                                       "wayland-",
                                                       "at-spi",
                                                       "dconf/",
                                                       "gvfs",
                                                       "keyring",
                                                       "gnupg/",
                                                       "systemd/",
                                                       "ssh-",
                                                       "ibus",
                                                       "fcitx",
                                                       "speech-dispatcher/",
                                                       "flatpak",
                                                       "doc/",
                                                       "kdeinit5__"};

// The part of `path` after one of the folders where apps keep their sockets; nothing
// when it lies elsewhere. (Every connection a program of a copy makes asks, the
// display's and the buses' included: libc's string functions are left out, see
// BareCalls.h.)
inline std::optional<std::string_view> insideSocketFolder(std::string_view path)
{
    for (const std::string_view variable : {std::string_view("XDG_RUNTIME_DIR"), std::string_view("TMPDIR")})
        if (const char* folder = bare::environmentValue(variable); folder && *folder) {
            std::string_view base(folder, bare::length(folder));
            while (base.size() > 1 && base.back() == '/')
                base.remove_suffix(1);
            if (path.size() > base.size() + 1 && bare::startsWith(path, base) && path[base.size()] == '/')
                return after(path, base.size() + 1);
        }
    for (const std::string_view base :
         {std::string_view("/tmp/"), std::string_view("/var/tmp/"), std::string_view("/dev/shm/")})
        if (path.size() > base.size() && bare::startsWith(path, base))
            return after(path, base.size());
    return std::nullopt;
}

inline bool isDesktopSocket(std::string_view name)
{
    for (const std::string_view prefix : kDesktopSockets)
        if (bare::startsWith(name, prefix))
            return true;
    return false;
}

// The address in a socket address: a path, or an abstract name with its zero byte.
inline std::string_view addressOf(const sockaddr_un* address, socklen_t length)
{
    const auto offset = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path));
    if (length <= offset)
        return {};
    std::string_view text(address->sun_path, length - offset);
    if (!text.empty() && text.front() != '\0') {
        std::size_t size = 0;
        while (size < text.size() && text[size] != '\0')
            ++size;
        return std::string_view(text.data(), size);
    }
    // Many programs give an abstract name the whole socket address, padded with zero
    // bytes: the name is read without them, so that its Space's form still fits.
    while (text.size() > 1 && text.back() == '\0')
        text.remove_suffix(1);
    return text;
}

// The address of an app's own local socket, as given (an abstract name keeps its zero
// byte); empty for every other address: another family, a relative path, a path
// outside the socket folders, or a socket of the desktop.
inline std::string_view appSocketAddress(const sockaddr* address, socklen_t length)
{
    if (!address || address->sa_family != AF_UNIX)
        return {};
    const std::string_view given = addressOf(reinterpret_cast<const sockaddr_un*>(address), length);
    if (given.empty())
        return {};
    // An abstract name is read as the path it usually spells.
    const std::string_view path = given.front() == '\0' ? after(given, 1) : given;
    std::string_view name = path;
    if (!path.empty() && path.front() == '/') {
        const auto inside = insideSocketFolder(path);
        if (!inside)
            return {};
        name = *inside;
    } else if (given.front() != '\0') {
        return {}; // a path relative to the working folder
    }
    return isDesktopSocket(name) ? std::string_view() : given;
}

} // namespace ovl::shim::sockets
