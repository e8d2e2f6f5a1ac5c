#pragma once

// The library's globals. They are written once by the body's start (ShimStart.cpp),
// before the body's entry points are reached, and only read afterwards, from any
// thread the app uses. They are plain values that need no construction or destruction, so they are valid
// before the library's initialiser runs and stay valid while other threads run during exit.

#include "ShimText.h"

#include <atomic>
#include <string_view>

namespace ovl::shim {

inline constinit std::string_view gSpaceID;   // OVL_SPACE_ID as given
inline constinit std::string_view gShortID;   // 8 lower-case characters
inline constinit std::string_view gSuffix;    // "#ovl-" and the short id
inline constinit std::string_view gSpaceName; // "Space" when unset
inline constinit std::string_view gAppName;   // OVL_APP_NAME; empty when unset
inline constinit ShimColor gColor;
inline constinit const char* gHome = nullptr;     // OVL_SPACE_HOME
inline constinit const char* gMuteFile = nullptr; // OVL_MUTE_FILE
inline constinit const char* gLockFile = nullptr; // OVL_SPACE_ROOT/lock.json
inline constinit const char* gIconFile = nullptr; // OVL_ICON: the copy's badged icon
inline constinit bool gTitlebar = false;
inline constinit bool gNative = false;
inline constinit bool gKeychain = false;
inline constinit bool gActive = false;
// A program the copy's app started (or one of its wrappers): only its notifications
// are touched, labelled with the Space and muted with it.
inline constinit bool gHelper = false;
// Changed later by the lock, read by the muting on the app's threads.
inline constinit std::atomic<bool> gLocked{false};

} // namespace ovl::shim
