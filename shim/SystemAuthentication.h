#pragma once

// System authentication: the user's login password, checked with PAM (service
// "ombrivel" when installed, else "other"), typed into the cover. libpam is opened at
// run time; without it system authentication cannot run. Library thread only, except
// where said.

#include "LockRules.h"

#include <functional>
#include <string>

namespace ovl::shim::SystemAuthentication {

enum class Outcome { Success, Failed, Cancelled };
using Done = std::function<void(Outcome)>;

// Whether the fingerprints this copy sees are the ones it trusts for the lock's epoch.
// Without a fingerprint reader there is nothing to distrust.
bool fingerprintsTrusted(const LockConfig& config);

// Starts system authentication for the lock: with an own secret only fingerprints
// would do, without one the login password. False when it cannot run here.
bool begin(const LockConfig& config, Done done);
// Whether the cover asks for the login password now.
bool waitingForPassword();
// The typed login password, checked off the library's thread; wiped once copied.
void submitPassword(std::string& typed);
// Escape on the password prompt.
void cancel();

} // namespace ovl::shim::SystemAuthentication
