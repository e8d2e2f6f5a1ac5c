// Single-instance sockets of a copy: local sockets an app keeps under the temporary
// folders or its runtime folder (Qt's local servers, most single-instance libraries)
// or in the abstract namespace. The copy binds and connects to the Space's form of
// each address (see spaceSocketAddress); the original's socket is never reached,
// never replaced and never removed by a copy, and the original never finds a copy's.
//
// Which addresses are an app's own is decided in SocketAddress.h.

#include "ProcessGate.h"
#include "RealFunction.h"
#include "ShimState.h"
#include "ShimText.h"
#include "SocketAddress.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ovl::shim;

namespace {

constexpr const char* kLibc = "libc.so.6";
OVL_REAL_FUNCTION(bind, kLibc);
OVL_REAL_FUNCTION(connect, kLibc);
// Spelled out: the declaration carries an attribute a template argument cannot.
constinit RealFunction<int (*)(const char*)> real_unlink{"unlink", kLibc};

bool separatesSockets()
{
    return gActive && gNative && !gShortID.empty();
}

// Programs the copy's app starts reach the app's sockets in the Space's form too.
bool findsSpaceSockets()
{
    return (gActive || gHelper) && gNative && !gShortID.empty();
}

// The Space's form of an app's socket address, or nothing for addresses left alone.
std::optional<std::string> spaceAddressFor(const sockaddr* address, socklen_t length)
{
    if (!findsSpaceSockets())
        return std::nullopt;
    const std::string_view given = sockets::appSocketAddress(address, length);
    if (given.empty())
        return std::nullopt;
    std::string spaced = spaceSocketAddress(given, gShortID);
    if (spaced.empty())
        return std::nullopt;
    return spaced;
}

struct SpaceAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

SpaceAddress socketAddress(const std::string& text)
{
    SpaceAddress made;
    made.address.sun_family = AF_UNIX;
    std::memcpy(made.address.sun_path, text.data(), text.size());
    made.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + text.size() +
                                         (text.front() == '\0' ? 0 : 1));
    return made;
}

std::string programOf(pid_t pid)
{
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    const std::string_view path(target, static_cast<std::size_t>(length));
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Whether the process at the other end of `socket` runs the same program outside the
// Space: the original app, listening at the address as the app gave it (not a program
// this copy's app started, which may be the same program).
bool peerIsThisProgram(int socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0 ||
        peer.pid == getpid())
        return false;
    static const std::string ownProgram = programOf(getpid());
    return !ownProgram.empty() && programOf(peer.pid) == ownProgram && !isStartedByThisApp(peer.pid);
}

// Leaves `socket` unconnected, as it was before the call, with its flags.
void disconnect(int socket)
{
    int type = SOCK_STREAM;
    socklen_t size = sizeof type;
    getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &size);
    const int statusFlags = fcntl(socket, F_GETFL);
    const int descriptorFlags = fcntl(socket, F_GETFD);
    const int fresh = ::socket(AF_UNIX, type, 0);
    if (fresh < 0)
        return;
    dup2(fresh, socket);
    close(fresh);
    if (statusFlags >= 0)
        fcntl(socket, F_SETFL, statusFlags);
    if (descriptorFlags >= 0)
        fcntl(socket, F_SETFD, descriptorFlags);
}

bool isSocketFile(const std::string& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int bind(int socket, const sockaddr* address, socklen_t length)
{
    const auto real = real_bind.get();
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    try {
        if (const auto spaced = separatesSockets() ? spaceAddressFor(address, length) : std::nullopt) {
            const SpaceAddress made = socketAddress(*spaced);
            return real(socket, reinterpret_cast<const sockaddr*>(&made.address), made.length);
        }
    } catch (...) {
    }
    return real(socket, address, length);
}

// The Space's socket first; without one, the address as given, unless the original
// app answers there (a program the app started may reach it: it is not the app).
__attribute__((visibility("default"))) int connect(int socket, const sockaddr* address, socklen_t length)
{
    const auto real = real_connect.get();
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    std::optional<std::string> spaced;
    try {
        spaced = spaceAddressFor(address, length);
        if (spaced) {
            const SpaceAddress made = socketAddress(*spaced);
            const int done = real(socket, reinterpret_cast<const sockaddr*>(&made.address), made.length);
            if (done == 0 || (errno != ENOENT && errno != ECONNREFUSED))
                return done;
        }
    } catch (...) {
        spaced.reset();
    }
    const int done = real(socket, address, length);
    if (done == 0 && spaced && separatesSockets() && peerIsThisProgram(socket)) {
        disconnect(socket);
        errno = ECONNREFUSED;
        return -1;
    }
    return done;
}

// The app removes a stale socket before it listens again: its own in the Space, never
// the original's.
__attribute__((visibility("default"))) int unlink(const char* path)
{
    const auto real = real_unlink.get();
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    try {
        const char* named = path; // the prototype promises a path; an app may still pass none
        if (named && separatesSockets()) {
            const std::string given(named);
            sockaddr_un probe{};
            if (given.size() < sizeof probe.sun_path) {
                probe.sun_family = AF_UNIX;
                std::memcpy(probe.sun_path, given.data(), given.size());
                const auto length =
                    static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + given.size() + 1);
                if (const auto spaced = spaceAddressFor(reinterpret_cast<const sockaddr*>(&probe), length))
                    if (isSocketFile(given) || isSocketFile(*spaced))
                        return real(spaced->c_str());
            }
        }
    } catch (...) {
    }
    return real(path);
}

} // extern "C"
