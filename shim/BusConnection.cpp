/*
 * Talks to a D-Bus daemon over a Unix socket. A connection is handed out only once a socket has
 * accepted the user and the bus has answered Hello with a unique name. Bytes then collect in
 * m_input, takeMessages cuts them into whole messages on m_queue, and call picks its own reply
 * from there while pop gives out the rest in order of arrival. A failed read or write, or bytes
 * that are no message, close the connection for good. Nothing here takes a lock.
 */
#include "BusConnection.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl::shim::bus {

namespace {

using Clock = std::chrono::steady_clock;

// What one message may take in memory here; anything larger is passed over unread.
// The replies and signals the library asks for are a few hundred bytes.
constexpr std::size_t kLargestKept = 1 << 20;
constexpr std::size_t kLongestAuthLine = 16 * 1024;

int millisecondsUntil(Clock::time_point deadline)
{
    // Rounded up, so 0.3 ms left gives 1: the callers take 0 to mean the deadline has passed. A
    // wait is cut to a minute, and the loops in authenticate and call ask again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(std::min<long long>(left, 60 * 1000)) : 0;
}

// In a D-Bus address a comma or semicolon would end the value, so anything outside the plain set
// is written as a percent code: a space becomes %20.
std::string escapedPath(std::string_view path)
{
    std::string escaped;
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '.' || c == '-' || c == '_';
        if (plain) {
            escaped.push_back(c);
        } else {
            char code[4];
            // Without the cast a byte such as 0xC3 could be widened as a negative number and print
            // as ffffffc3, too long for the buffer.
            std::snprintf(code, sizeof code, "%%%02x", unsigned(static_cast<unsigned char>(c)));
            escaped += code;
        }
    }
    return escaped;
}

} // namespace

std::unique_ptr<Connection> Connection::open(std::string_view busAddress, ConnectFunction connectSocket,
                                             std::chrono::milliseconds timeout)
{
    // One deadline covers authentication and Hello on all the sockets tried together, not each of
    // them.
    const auto deadline = Clock::now() + timeout;
    for (const BusSocket& target : busSockets(busAddress)) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return nullptr;
        // The connection owns the descriptor from here, so each continue below closes it.
        std::unique_ptr<Connection> connection(new Connection(fd));
        if (connectSocket(fd, reinterpret_cast<const sockaddr*>(&target.address), target.length) != 0 ||
            !connection->authenticate(deadline))
            continue;
        // The bus expects Hello before any other message and answers it with the connection's
        // unique name.
        auto hello = connection->call(
            methodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello"),
            std::chrono::milliseconds(millisecondsUntil(deadline)));
        if (!hello)
            continue;
        auto name = ArgumentReader(*hello).string();
        if (!name || name->empty())
            continue;
        connection->m_uniqueName = std::move(*name);
        return connection;
    }
    return nullptr;
}

Connection::~Connection()
{
    ::close(m_fd);
}

void Connection::close()
{
    // The descriptor itself stays until the connection is destroyed, so that whoever
    // watches it can stop before its number is given to another file.
    if (m_open)
        ::shutdown(m_fd, SHUT_RDWR);
    m_open = false;
    // Messages already in m_queue stay, so pop still gives them out after the close.
    m_input.clear();
    m_skipping = 0;
}

bool Connection::writeAll(std::string_view bytes)
{
    while (!bytes.empty() && m_open) {
        // MSG_NOSIGNAL: a bus that went away must not take the app down with SIGPIPE.
        const ssize_t written = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{m_fd, POLLOUT, 0};
            ::poll(&ready, 1, 1000);
            continue;
        }
        if (written <= 0) {
            close();
            return false;
        }
        // The socket may take only part: with 60 of 100 bytes written, the loop goes on with the
        // last 40.
        bytes.remove_prefix(std::size_t(written));
    }
    return m_open;
}

// Makes at most one read. Nothing stands for a timeout and for an interrupted wait alike, so
// callers check their own deadline; a wait of 0 returns at once.
Connection::Read Connection::readOnce(int waitMilliseconds)
{
    if (!m_open)
        return Read::Closed;
    if (waitMilliseconds > 0) {
        pollfd ready{m_fd, POLLIN, 0};
        if (::poll(&ready, 1, waitMilliseconds) <= 0)
            return Read::Nothing;
    }
    char buffer[4096];
    const ssize_t count = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Read::Nothing;
    if (count <= 0) {
        close();
        return Read::Closed;
    }
    std::string_view read(buffer, std::size_t(count));
    // The rest of an oversized message is dropped here. With 5000 bytes to skip, a read of 4096
    // goes entirely and leaves 904 to skip from the next.
    const std::size_t skipped = std::min(m_skipping, read.size());
    m_skipping -= skipped;
    read.remove_prefix(skipped);
    m_input.append(read);
    return Read::Some;
}

bool Connection::authenticate(Clock::time_point deadline)
{
    // The zero byte first, then the user's id in hexadecimal digits of its decimal form;
    // the bus checks it against the socket's peer credentials.
    std::string hexUid;
    // User id 1000 is sent as 31303030.
    for (const char digit : std::to_string(::getuid())) {
        char code[3];
        std::snprintf(code, sizeof code, "%02x", unsigned(digit));
        hexUid += code;
    }
    // The length is given because the text starts with a zero byte, at which a plain conversion
    // would stop.
    if (!writeAll(std::string_view("\0AUTH EXTERNAL ", 15)) || !writeAll(hexUid) || !writeAll("\r\n"))
        return false;
    std::size_t lineEnd;
    while ((lineEnd = m_input.find("\r\n")) == std::string::npos) {
        const int wait = millisecondsUntil(deadline);
        if (wait == 0 || m_input.size() > kLongestAuthLine || readOnce(wait) == Read::Closed)
            return false;
    }
    const bool accepted = m_input.compare(0, 3, "OK ") == 0;
    m_input.erase(0, lineEnd + 2);
    return accepted && writeAll("BEGIN\r\n");
}

void Connection::takeMessages()
{
    while (m_open && m_skipping == 0) {
        const auto size = messageSize(m_input);
        if (!size)
            return;
        if (*size == 0) {
            close(); // not a message: nothing after it can be read either
            return;
        }
        // For a message of 2 MiB with 4096 bytes here, those are erased and the other 2093056 are
        // left for readOnce to drop.
        if (*size > kLargestKept) {
            const std::size_t have = std::min(*size, m_input.size());
            m_skipping = *size - have;
            m_input.erase(0, have);
            continue;
        }
        if (m_input.size() < *size)
            return;
        // A message that is not well formed is passed over; its size is known.
        if (auto message = decode(std::string_view(m_input).substr(0, *size)))
            m_queue.push_back(std::move(*message));
        m_input.erase(0, *size);
    }
}

bool Connection::send(Message message)
{
    if (!m_open)
        return false;
    // D-Bus does not allow serial 0, so a counter that wraps goes on at 1.
    if (++m_serial == 0)
        m_serial = 1;
    return writeAll(encode(message, m_serial));
}

// Messages that are not the answer stay queued for pop. An error reply, a timeout and a lost
// connection all give nothing.
std::optional<Message> Connection::call(Message message, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    if (!send(std::move(message)))
        return std::nullopt;
    const std::uint32_t serial = m_serial;
    for (;;) {
        takeMessages();
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            const bool answer = (it->type == MessageType::MethodReturn || it->type == MessageType::Error) &&
                                it->replySerial == serial;
            if (!answer)
                continue;
            Message reply = std::move(*it);
            m_queue.erase(it);
            if (reply.type == MessageType::Error)
                return std::nullopt;
            return reply;
        }
        const int wait = millisecondsUntil(deadline);
        if (wait == 0 || readOnce(wait) == Read::Closed)
            return std::nullopt;
    }
}

void Connection::addMatch(std::string_view rule)
{
    Message message = methodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "AddMatch", {std::string(rule)});
    // A reply nobody waits for would otherwise end up in m_queue and come out of pop.
    message.flags = kNoReplyExpected;
    send(std::move(message));
}

// Reads until the socket is empty; false means the connection is closed, though messages that
// arrived before may still be queued.
bool Connection::readAvailable()
{
    while (readOnce(0) == Read::Some)
        takeMessages();
    return m_open;
}

std::optional<Message> Connection::pop()
{
    if (m_queue.empty())
        return std::nullopt;
    Message message = std::move(m_queue.front());
    m_queue.pop_front();
    return message;
}

std::string sessionBusAddress()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/')
        return {};
    const std::string path = std::string(runtime) + "/bus";
    struct stat status {};
    // The fallback counts only when it is a socket belonging to this user; otherwise the address
    // is empty.
    if (::stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != ::getuid())
        return {};
    return "unix:path=" + escapedPath(path);
}

std::string systemBusAddress()
{
    if (const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); address && *address)
        return address;
    return "unix:path=/var/run/dbus/system_bus_socket";
}

} // namespace ovl::shim::bus
