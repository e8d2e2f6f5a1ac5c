/*
 * Builds and parses D-Bus messages in their wire form, and turns a bus address into the Unix
 * socket addresses it names. On the way out, methodCall or signal fills a Message and encode lays
 * it out as bytes under a serial the caller supplies. On the way in, messageSize tells from the
 * first bytes how long a message is, decode takes exactly that many bytes, and an ArgumentReader
 * then walks the body in step with the message's signature. Writer and Reader hold the alignment
 * and length rules that both directions share.
 */
#include "BusWire.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace ovl::shim::bus {

namespace {

// These codes go out and come in as single bytes, so their values are the protocol's and must not
// be renumbered.
enum Field : std::uint8_t {
    kPath = 1,
    kInterface = 2,
    kMember = 3,
    kErrorName = 4,
    kReplySerial = 5,
    kDestination = 6,
    kSender = 7,
    kSignature = 8,
    kUnixFds = 9,
};

// Four single bytes and three 32-bit numbers: 4 + 3 * 4 = 16. The header fields start right after,
// already on an 8-byte boundary.
constexpr std::size_t kFixedStart = 16;
// The protocol's own limit on a message; nothing the library reads comes near it.
constexpr std::size_t kLargestMessage = std::size_t(1) << 27;

// Writing, always in this machine's byte order.
class Writer {
public:
    // Padding counts from the writer's own start, so a body can be built in a separate writer only
    // because encode places it on an 8-byte boundary.
    void align(std::size_t to)
    {
        while (m_bytes.size() % to)
            m_bytes.push_back('\0');
    }
    void byte(std::uint8_t value) { m_bytes.push_back(char(value)); }
    void number(std::uint32_t value)
    {
        align(4);
        char raw[4];
        std::memcpy(raw, &value, 4);
        m_bytes.append(raw, 4);
    }
    // The length leaves out the terminating zero: "abc" is the number 3, three bytes and a zero, 8
    // bytes in all.
    void text(std::string_view value)
    {
        number(std::uint32_t(value.size()));
        m_bytes.append(value);
        m_bytes.push_back('\0');
    }
    // The length is a single byte here, so a signature needs no alignment, unlike text.
    void signature(std::string_view value)
    {
        byte(std::uint8_t(value.size()));
        m_bytes.append(value);
        m_bytes.push_back('\0');
    }
    // Overwrites four bytes that were already written; it never makes the buffer longer.
    void put(std::size_t at, std::uint32_t value) { std::memcpy(m_bytes.data() + at, &value, 4); }
    std::size_t size() const { return m_bytes.size(); }
    std::string take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// Reading at offsets of one buffer, in the message's byte order. Offsets count from
// where the message starts, which is what alignment is relative to.
class Reader {
public:
    Reader(std::string_view bytes, bool bigEndian, std::size_t base = 0)
        : m_bytes(bytes), m_swap(bigEndian != (std::endian::native == std::endian::big)), m_base(base)
    {
    }

    // With a base of 16, an offset of 5 and an alignment of 8, the absolute position 21 rounds up
    // to 24, giving offset 8. Padding that would pass the end fails and leaves the offset where it
    // was, so the offset never exceeds the buffer's size and the subtractions in the other methods
    // cannot wrap.
    bool align(std::size_t to)
    {
        const std::size_t padded = (m_base + m_at + to - 1) / to * to - m_base;
        if (padded > m_bytes.size())
            return false;
        m_at = padded;
        return true;
    }
    std::optional<std::uint8_t> byte()
    {
        if (m_at >= m_bytes.size())
            return std::nullopt;
        return std::uint8_t(m_bytes[m_at++]);
    }
    std::optional<std::uint32_t> number()
    {
        if (!align(4) || m_bytes.size() - m_at < 4)
            return std::nullopt;
        std::uint32_t value;
        std::memcpy(&value, m_bytes.data() + m_at, 4);
        m_at += 4;
        return m_swap ? swapped(value) : value;
    }
    // A string or object path: length, bytes, a terminating zero.
    std::optional<std::string> text()
    {
        const auto size = number();
        return size ? terminated(*size) : std::nullopt;
    }
    std::optional<std::string> signature()
    {
        const auto size = byte();
        return size ? terminated(*size) : std::nullopt;
    }
    bool skip(std::size_t count)
    {
        if (m_bytes.size() - m_at < count)
            return false;
        m_at += count;
        return true;
    }
    std::size_t at() const { return m_at; }

    static std::uint32_t swapped(std::uint32_t value)
    {
        return (value >> 24) | ((value >> 8) & 0xff00) | ((value << 8) & 0xff0000) | (value << 24);
    }

private:
    std::optional<std::string> terminated(std::size_t size)
    {
        // The size test comes first and counts the terminator, which keeps the index in the second
        // test inside the buffer.
        if (m_bytes.size() - m_at < size + 1 || m_bytes[m_at + size] != '\0')
            return std::nullopt;
        std::string value(m_bytes.substr(m_at, size));
        // A D-Bus string may not hold a zero byte, so one inside the stated length makes the value
        // invalid.
        if (value.find('\0') != std::string::npos)
            return std::nullopt;
        m_at += size + 1;
        return value;
    }

    std::string_view m_bytes;
    bool m_swap;
    std::size_t m_base;
    std::size_t m_at = 0;
};

// Each string's length is aligned to 4, so {"a", "bc"} takes 6 bytes, 2 of padding and 7 more: 15.
std::string argumentsBody(const std::vector<std::string>& arguments)
{
    Writer body;
    for (const std::string& argument : arguments)
        body.text(argument);
    return body.take();
}

// A header field is a struct of a code and a variant, hence the 8-byte alignment. The code and the
// one-letter signature take 1 + 3 bytes, so the length of a text value then falls on a multiple of
// 4 without padding.
void field(Writer& header, Field code, char type, std::string_view value)
{
    // An empty value stands for an absent field, which is how a signal goes out without a
    // destination.
    if (value.empty())
        return;
    header.align(8);
    header.byte(code);
    header.signature(std::string_view(&type, 1));
    if (type == 'g')
        header.signature(value);
    else
        header.text(value);
}

// One header field into the message; false for a field that cannot be read. Fields
// the library does not know are skipped when their value is of a simple type.
bool readField(Reader& reader, Message& message)
{
    // The value is read even when its code is unknown, because that is what moves the reader on to
    // the next field. A container type cannot be passed over this way and fails the whole message.
    const auto code = reader.byte();
    const auto type = reader.signature();
    if (!code || !type || type->size() != 1)
        return false;
    switch ((*type)[0]) {
    case 's':
    case 'o': {
        auto value = reader.text();
        if (!value)
            return false;
        if (*code == kPath)
            message.path = std::move(*value);
        else if (*code == kInterface)
            message.interface = std::move(*value);
        else if (*code == kMember)
            message.member = std::move(*value);
        else if (*code == kErrorName)
            message.errorName = std::move(*value);
        else if (*code == kDestination)
            message.destination = std::move(*value);
        else if (*code == kSender)
            message.sender = std::move(*value);
        return true;
    }
    case 'g': {
        auto value = reader.signature();
        if (!value)
            return false;
        if (*code == kSignature)
            message.signature = std::move(*value);
        return true;
    }
    // All three types are four bytes wide. Only the reply serial is kept; a count of file
    // descriptors is read and dropped.
    case 'u':
    case 'i':
    case 'b': {
        const auto value = reader.number();
        if (value && *code == kReplySerial)
            message.replySerial = *value;
        return value.has_value();
    }
    case 'y':
        return reader.byte().has_value();
    default:
        return false;
    }
}

// Undoes the percent escapes of a bus address: "%2f" becomes "/". Where strtol does not take both
// characters, or fewer than two follow, the percent sign is kept as it stands.
std::string unescaped(std::string_view value)
{
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            const std::string hex(value.substr(i + 1, 2));
            char* end = nullptr;
            const long code = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                plain.push_back(char(code));
                i += 2;
                continue;
            }
        }
        plain.push_back(value[i]);
    }
    return plain;
}

} // namespace

namespace {

// A message of string arguments, as every call and signal the library sends carries.
Message stringsMessage(MessageType type, std::string path, std::string interface, std::string member,
                       const std::vector<std::string>& arguments)
{
    Message message;
    message.type = type;
    message.path = std::move(path);
    message.interface = std::move(interface);
    message.member = std::move(member);
    // One letter per argument, so three arguments give "sss", in step with the body. No arguments
    // give an empty signature, which encode leaves out.
    message.signature = std::string(arguments.size(), 's');
    message.body = argumentsBody(arguments);
    return message;
}

} // namespace

Message methodCall(std::string destination, std::string path, std::string interface, std::string member,
                   const std::vector<std::string>& arguments)
{
    Message message = stringsMessage(MessageType::MethodCall, std::move(path), std::move(interface),
                                     std::move(member), arguments);
    message.destination = std::move(destination);
    return message;
}

// No destination is set, so the bus hands the signal to the connections whose match rules fit it.
Message signal(std::string path, std::string interface, std::string member,
               const std::vector<std::string>& arguments)
{
    return stringsMessage(MessageType::Signal, std::move(path), std::move(interface), std::move(member),
                          arguments);
}

// The body is appended as it is and must already be in this machine's byte order; the message's
// own bigEndian is not consulted. The serial must not be zero, which decode refuses. The sender is
// not written, since the bus fills it in.
std::string encode(const Message& message, std::uint32_t serial)
{
    Writer header;
    header.byte(std::endian::native == std::endian::big ? 'B' : 'l');
    header.byte(std::uint8_t(message.type));
    header.byte(message.flags);
    // The protocol's major version, the only one decode accepts.
    header.byte(1);
    header.number(std::uint32_t(message.body.size()));
    header.number(serial);
    header.number(0); // the fields' length, once known
    const std::size_t fieldsStart = header.size();
    field(header, kPath, 'o', message.path);
    field(header, kInterface, 's', message.interface);
    field(header, kMember, 's', message.member);
    field(header, kErrorName, 's', message.errorName);
    if (message.replySerial) {
        header.align(8);
        header.byte(kReplySerial);
        header.signature("u");
        header.number(message.replySerial);
    }
    field(header, kDestination, 's', message.destination);
    field(header, kSignature, 'g', message.signature);
    // Offset 12 is the third number of the fixed start. The length is taken before the padding
    // below, which the protocol does not count as part of the fields.
    header.put(12, std::uint32_t(header.size() - fieldsStart));
    // The body starts on an 8-byte boundary even when it is empty.
    header.align(8);
    std::string bytes = header.take();
    bytes += message.body;
    return bytes;
}

// Nothing means that more bytes are needed, and 0 that the bytes cannot be a message or announce
// one that is too large. Any other result is the full length, which may be more than has arrived.
std::optional<std::size_t> messageSize(std::string_view bytes)
{
    if (bytes.size() < kFixedStart)
        return std::nullopt;
    if (bytes[0] != 'l' && bytes[0] != 'B')
        return 0;
    // The 12 bytes hold exactly three numbers, so none of the reads below can come back empty.
    Reader reader(bytes.substr(4, 12), bytes[0] == 'B', 4);
    const std::uint32_t body = *reader.number();
    reader.number(); // the serial
    const std::uint32_t fields = *reader.number();
    // Each part is checked before the sum, so the sum cannot overflow. With 61 bytes of fields and
    // a body of 10, the header rounds up from 77 to 80 and the size is 90.
    if (body > kLargestMessage || fields > kLargestMessage)
        return 0;
    const std::size_t size = (kFixedStart + fields + 7) / 8 * 8 + body;
    return size > kLargestMessage ? 0 : size;
}

std::optional<Message> decode(std::string_view bytes)
{
    const auto size = messageSize(bytes);
    // A size of 0 is refused here too, as at least 16 bytes are present by then.
    if (!size || *size != bytes.size() || bytes[3] != 1)
        return std::nullopt;
    Message message;
    message.bigEndian = bytes[0] == 'B';
    message.type = MessageType(std::uint8_t(bytes[1]));
    message.flags = std::uint8_t(bytes[2]);
    Reader start(bytes.substr(0, kFixedStart), message.bigEndian);
    start.skip(4);
    const std::uint32_t bodySize = *start.number();
    message.serial = *start.number();
    const std::uint32_t fieldsSize = *start.number();
    // The view ends with the fields, so a false length inside a field cannot reach into the body.
    Reader fields(bytes.substr(kFixedStart, fieldsSize), message.bigEndian, kFixedStart);
    while (fields.at() < fieldsSize) {
        if (!fields.align(8) || !readField(fields, message))
            return std::nullopt;
    }
    if (message.type < MessageType::MethodCall || message.type > MessageType::Signal || message.serial == 0)
        return std::nullopt;
    // The size was checked to be exact, so counting back from the end steps over the header's
    // padding.
    message.body = std::string(bytes.substr(bytes.size() - bodySize));
    return message;
}

// Moves along the signature only on a match: with "sas", a string and then a string array fit.
// Running out of arguments counts as a mismatch, and after a failure every later read fails as
// well.
bool ArgumentReader::next(std::string_view type)
{
    if (m_failed || m_message.signature.compare(m_signatureAt, type.size(), type) != 0) {
        m_failed = true;
        return false;
    }
    m_signatureAt += type.size();
    return true;
}

std::optional<std::uint32_t> ArgumentReader::number()
{
    // The reader starts at the body's beginning and skips forward, so that alignment is counted
    // from there and not from the current argument.
    Reader reader(m_message.body, m_message.bigEndian);
    if (!reader.skip(m_at))
        return std::nullopt;
    const auto value = reader.number();
    m_at = reader.at();
    return value;
}

std::optional<std::string> ArgumentReader::text(char type)
{
    if (!next(std::string_view(&type, 1)))
        return std::nullopt;
    Reader reader(m_message.body, m_message.bigEndian);
    std::optional<std::string> value;
    if (reader.skip(m_at))
        value = reader.text();
    m_at = reader.at();
    m_failed = !value;
    return value;
}

std::optional<std::string> ArgumentReader::string()
{
    return text('s');
}

std::optional<std::string> ArgumentReader::objectPath()
{
    return text('o');
}

std::optional<bool> ArgumentReader::boolean()
{
    if (!next("b"))
        return std::nullopt;
    const auto value = number();
    // A boolean travels as a 32-bit number, and values other than 0 and 1 are invalid.
    if (!value || *value > 1) {
        m_failed = true;
        return std::nullopt;
    }
    return *value == 1;
}

std::optional<std::vector<std::string>> ArgumentReader::stringArray()
{
    if (!next("as"))
        return std::nullopt;
    Reader reader(m_message.body, m_message.bigEndian);
    std::optional<std::vector<std::string>> values;
    // The number is the array's length in bytes, not its count of strings. It must fit in what is
    // left of the body.
    if (const auto size = reader.skip(m_at) ? reader.number() : std::nullopt;
        size && m_message.body.size() - reader.at() >= *size) {
        const std::size_t end = reader.at() + *size;
        // An empty array yields an empty vector, distinct from the nothing of a failed read.
        values.emplace();
        while (values && reader.at() < end) {
            if (auto value = reader.text())
                values->push_back(std::move(*value));
            else
                values.reset();
        }
        // The last string may have run past the array's stated end into the next argument.
        if (values && reader.at() != end)
            values.reset();
    }
    m_at = reader.at();
    m_failed = !values;
    return values;
}

// Keeps the order of the address list and passes over other transports and entries it cannot use.
// For example, "unix:path=/run/bus,guid=1;tcp:host=x" gives one socket, for /run/bus.
std::vector<BusSocket> busSockets(std::string_view busAddress)
{
    std::vector<BusSocket> sockets;
    while (!busAddress.empty()) {
        const std::size_t end = busAddress.find(';');
        std::string_view entry = busAddress.substr(0, end);
        busAddress = end == std::string_view::npos ? std::string_view() : busAddress.substr(end + 1);
        if (entry.substr(0, 5) != "unix:")
            continue;
        entry.remove_prefix(5);
        while (!entry.empty()) {
            const std::size_t comma = entry.find(',');
            const std::string_view pair = entry.substr(0, comma);
            entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos)
                continue;
            const std::string_view key = pair.substr(0, equals);
            if (key != "path" && key != "abstract")
                continue;
            // Unescaping waits until the entry is split, so an escaped comma or semicolon stays
            // part of the value.
            const std::string value = unescaped(pair.substr(equals + 1));
            BusSocket socket;
            socket.address.sun_family = AF_UNIX;
            // An abstract name starts with a zero byte in place of a path.
            const std::size_t offset = key == "abstract" ? 1 : 0;
            // Leaves room for a path's terminating zero or an abstract name's leading one; a
            // longer value is dropped, not cut short.
            if (value.empty() || value.size() + offset >= sizeof socket.address.sun_path)
                continue;
            std::memcpy(socket.address.sun_path + offset, value.data(), value.size());
            // The kernel takes every byte of an abstract name within the length as part of it, so
            // no terminator is counted there, while a path counts its own. Past the offset of
            // sun_path, "/run/bus" adds 8 + 1 bytes and the abstract name "bus" adds 1 + 3.
            socket.length =
                socklen_t(offsetof(sockaddr_un, sun_path) + offset + value.size() + (offset ? 0 : 1));
            sockets.push_back(socket);
        }
    }
    return sockets;
}

} // namespace ovl::shim::bus
