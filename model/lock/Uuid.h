#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ovl {

// A UUID as Ombrivel stores and exchanges it: written upper case with dashes
// (8-4-4-4-12), read only in exactly that shape (either case), never with braces.
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    Uuid() = default; // the nil UUID
    explicit Uuid(const Bytes& bytes) : m_bytes(bytes) {}

    static std::optional<Uuid> parse(std::string_view text);
    // A random (version 4) UUID. Throws std::runtime_error when the system's random
    // source fails, since an identity must never be guessable or repeated.
    static Uuid random();

    std::string toString() const;
    const Bytes& bytes() const { return m_bytes; }
    bool isNil() const { return m_bytes == Bytes{}; }

    auto operator<=>(const Uuid&) const = default;

private:
    Bytes m_bytes{};
};

} // namespace ovl

template <> struct std::hash<ovl::Uuid> {
    std::size_t operator()(const ovl::Uuid& id) const noexcept
    {
        std::size_t h = 0;
        for (std::uint8_t b : id.bytes())
            h = h * 131 + b;
        return h;
    }
};
