#pragma once

// A connection of the library's own to a message bus, over a Unix socket: the bus's
// EXTERNAL authentication as this user, Hello, then messages in both directions. A
// call waits for its reply and keeps whatever else arrives meanwhile for pop(). Not
// thread-safe: one thread uses it. No host library.

#include "BusWire.h"

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ovl::shim::bus {

class Connection {
public:
    // How the socket is connected; the library passes the real connect behind its own.
    using ConnectFunction = int (*)(int socket, const sockaddr* address, socklen_t length);

    // The first socket of `busAddress` that accepts this user; nothing when none does
    // within `timeout`.
    static std::unique_ptr<Connection> open(std::string_view busAddress, ConnectFunction connectSocket,
                                            std::chrono::milliseconds timeout);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return m_fd; }
    bool connected() const { return m_open; }
    // The name the bus gave this connection.
    const std::string& uniqueName() const { return m_uniqueName; }

    // Sends without waiting for a reply; false once the connection is gone.
    bool send(Message message);
    // Sends and waits for the reply; nothing on an error reply, a closed connection or
    // when the time is up.
    std::optional<Message> call(Message message, std::chrono::milliseconds timeout);
    // Asks the bus for the messages of a match rule, without waiting for its answer (the
    // bus handles this connection's messages in order).
    void addMatch(std::string_view rule);

    // Reads what the socket holds now, without waiting; false once the connection is
    // closed (by either side or for bytes that are no message).
    bool readAvailable();
    // The next message that arrived, in order.
    std::optional<Message> pop();

private:
    explicit Connection(int fd) : m_fd(fd) {}

    bool authenticate(std::chrono::steady_clock::time_point deadline);
    bool writeAll(std::string_view bytes);
    enum class Read { Some, Nothing, Closed };
    // Reads once, waiting up to `waitMilliseconds` for the socket to have something.
    Read readOnce(int waitMilliseconds);
    void takeMessages();
    void close();

    int m_fd = -1;
    bool m_open = true;
    std::uint32_t m_serial = 0;
    std::string m_uniqueName;
    std::string m_input;
    std::size_t m_skipping = 0; // bytes of a message too large to keep, still to come
    std::deque<Message> m_queue;
};

// The address of the session bus as libdbus would find it: DBUS_SESSION_BUS_ADDRESS,
// else this user's bus socket in XDG_RUNTIME_DIR; empty for none.
std::string sessionBusAddress();
// DBUS_SYSTEM_BUS_ADDRESS, else the system's well-known socket.
std::string systemBusAddress();

} // namespace ovl::shim::bus
