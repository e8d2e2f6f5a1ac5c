#pragma once

// The session and system bus's messages as bytes, for the library's own small bus
// client: just the types its lock messages and the fingerprint reader use (strings,
// object paths, booleans, arrays of strings, unsigned integers). Loading libdbus into
// every copy with a window would cost far more memory than these few messages need.
// No host library.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <vector>

namespace ovl::shim::bus {

enum class MessageType : std::uint8_t {
    Invalid = 0,
    MethodCall = 1,
    MethodReturn = 2,
    Error = 3,
    Signal = 4
};

inline constexpr std::uint8_t kNoReplyExpected = 0x1;

struct Message {
    MessageType type = MessageType::Invalid;
    std::uint8_t flags = 0;
    std::uint32_t serial = 0;
    std::uint32_t replySerial = 0;
    std::string path, interface, member, errorName, destination, sender, signature;
    std::string body; // marshalled in the byte order below
    bool bigEndian = false;

    bool isSignal(std::string_view interfaceName, std::string_view memberName) const
    {
        return type == MessageType::Signal && interface == interfaceName && member == memberName;
    }
};

// A message whose arguments are the given strings, in that order.
Message methodCall(std::string destination, std::string path, std::string interface, std::string member,
                   const std::vector<std::string>& arguments = {});
Message signal(std::string path, std::string interface, std::string member,
               const std::vector<std::string>& arguments = {});

// The message as sent, numbered `serial`.
std::string encode(const Message& message, std::uint32_t serial);

// How many bytes the first message in `bytes` takes, once its fixed start is there (16
// bytes); nothing before. Zero for a start no message can have.
std::optional<std::size_t> messageSize(std::string_view bytes);
// The message of exactly these bytes; nothing when it is not well formed.
std::optional<Message> decode(std::string_view bytes);

// A message's arguments in order. A read of another type than the next argument has,
// or past the last, gives nothing, and so does every read after it.
class ArgumentReader {
public:
    explicit ArgumentReader(const Message& message) : m_message(message) {}

    std::optional<std::string> string();
    std::optional<std::string> objectPath();
    std::optional<bool> boolean();
    std::optional<std::vector<std::string>> stringArray();

private:
    bool next(std::string_view type);
    std::optional<std::string> text(char type);
    std::optional<std::uint32_t> number();

    const Message& m_message;
    std::size_t m_signatureAt = 0;
    std::size_t m_at = 0;
    bool m_failed = false;
};

// Where a bus address ("unix:path=…", "unix:abstract=…", several tried in order
// separated by ';') says to connect: each Unix socket it names, in order.
struct BusSocket {
    sockaddr_un address{};
    socklen_t length = 0;
};
std::vector<BusSocket> busSockets(std::string_view busAddress);

} // namespace ovl::shim::bus
