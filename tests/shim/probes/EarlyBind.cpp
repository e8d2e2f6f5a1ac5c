// A library whose constructor binds a local socket: preloaded after the runtime library,
// its constructor runs before the runtime library's own. The socket's path is
// OVL_TEST_EARLY_SOCKET; it is bound only in the program named OVL_TEST_EARLY_PROGRAM
// (not in the shells on the way), and stays open for the process's life.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

__attribute__((constructor)) void bindEarly()
{
    const char* path = std::getenv("OVL_TEST_EARLY_SOCKET");
    const char* program = std::getenv("OVL_TEST_EARLY_PROGRAM");
    if (!path || !program || std::strcmp(program, program_invocation_short_name) != 0 ||
        std::strlen(path) >= sizeof(sockaddr_un::sun_path))
        return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

} // namespace
