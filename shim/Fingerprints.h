#pragma once

// The fingerprint reader, through the fprintd service on the system bus: a lock that
// allows fingerprints opens with a finger on it. Without fprintd or a reader there are
// no fingerprints. Library thread only.

#include <functional>
#include <optional>
#include <string>

namespace ovl::shim::bus {
struct Message;
}

namespace ovl::shim::Fingerprints {

// What the copy trusts for an epoch: SHA-256 (Base64) of the user's enrolled finger
// names, sorted; nothing without a reader. Re-enrolling the same finger is not seen.
std::optional<std::string> enrolmentState();

// Starts a verification of any enrolled finger; `done` gets whether it matched.
// False when there is no reader or it cannot be claimed.
bool startVerify(std::function<void(bool matched)> done);
void stop();

// A VerifyStatus signal from fprintd.
void verifyStatus(const bus::Message& message);

} // namespace ovl::shim::Fingerprints
