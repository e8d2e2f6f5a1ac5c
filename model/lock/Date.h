#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ovl {

// A point in time as the records keep it, to the microsecond.
using Date = std::chrono::sys_time<std::chrono::microseconds>;

// The latest date the system knows, used for "muted until further notice":
// 4001-01-01T00:00:00Z.
inline constexpr Date kDistantFuture{std::chrono::seconds{64092211200}};

// Now, to the precision the records keep.
inline Date currentDate()
{
    return std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
}

// ISO 8601 in UTC: "2024-05-01T09:30:00Z", with a fraction of a second only when
// the date has one ("2024-05-01T09:30:00.25Z").
std::string formatIsoDate(Date date);
// Reads the form above, also with an offset such as "+02:00" instead of "Z".
std::optional<Date> parseIsoDate(std::string_view text);

} // namespace ovl
