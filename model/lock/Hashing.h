#pragma once

#include "model/lock/Date.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace ovl {

// Combines the hashes of a record's fields in field order.
class Hasher {
public:
    template <class T> Hasher& add(const T& value) { return mix(std::hash<T>{}(value)); }
    Hasher& add(const Date& date) { return add(date.time_since_epoch().count()); }
    // An optional hashes its presence, then its value when present.
    template <class T> Hasher& addOptional(const std::optional<T>& value)
    {
        add(value.has_value());
        if (value)
            add(*value);
        return *this;
    }
    std::size_t value() const { return m_seed; }

private:
    Hasher& mix(std::size_t h)
    {
        m_seed ^= h + 0x9e3779b97f4a7c15ULL + (m_seed << 6) + (m_seed >> 2);
        return *this;
    }
    std::size_t m_seed = 0;
};

} // namespace ovl
