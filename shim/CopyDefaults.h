#pragma once

// The copy's own user defaults, which only the lock uses: the wrong secrets since the
// last unlock, the time before which no secret is checked, and the fingerprint state
// trusted for an epoch. A small JSON file of the copy's own (the copy cannot use the
// application's property-list store), kept in the Space's private home so that each
// Space has its own and a restart of the copy keeps the wait. Written atomically, 0600.

#include <optional>
#include <string>
#include <string_view>

namespace ovl::shim::CopyDefaults {

long long lockFailures(); // OVLLockFailures, 0 when absent
double lockRetryAt();     // OVLLockRetryAt, Unix time, 0 when absent
void setLockFailures(long long failures, std::optional<double> retryAt);
void clearLockFailures();                                   // removes both keys
std::optional<std::string> fingers(std::string_view epoch); // OVLLockFingers.<epoch>, Base64
void setFingers(std::string_view epoch, std::string_view base64);

// Where the file lives: <space home>/Library/Preferences/<copy bundle id>.json, else
// in the XDG configuration folder; empty without any home (values then stay in memory).
std::string filePath();

} // namespace ovl::shim::CopyDefaults
