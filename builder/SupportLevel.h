#pragma once

#include <string>

namespace ovl {

// How well an app can be copied into a Space, with the reason shown to the user for
// the two cases that have one.
class SupportLevel {
public:
    enum class Kind { ready, beta, unsupported };

    static SupportLevel ready() { return SupportLevel(Kind::ready, {}); }
    // It can be copied; the reason tells the user what may not work.
    static SupportLevel beta(std::string reason) { return SupportLevel(Kind::beta, std::move(reason)); }
    // It cannot be copied; the reason tells why.
    static SupportLevel unsupported(std::string reason)
    {
        return SupportLevel(Kind::unsupported, std::move(reason));
    }

    Kind kind() const { return m_kind; }
    // Empty for ready.
    const std::string& reason() const { return m_reason; }

    bool operator==(const SupportLevel&) const = default;

private:
    SupportLevel(Kind kind, std::string reason) : m_kind(kind), m_reason(std::move(reason)) {}

    Kind m_kind;
    std::string m_reason;
};

} // namespace ovl
