#pragma once

// What the preloaded part of the library (Preload.cpp) hands the body it loads when
// a copy first needs it. The preloaded part stays small, so that a program of the copy
// that never reaches a wrapped entry point pays for little more than the loading of a
// few pages; it decides the process's role at start, keeps the copy's environment as
// it was then, and is the one place where the real functions are found.

namespace ovl::shim {

inline constexpr const char* kBodyFileName = "libOVLShimBody.so";
inline constexpr const char* kBodyStartSymbol = "OVLShimBodyStart";
inline constexpr const char* kBodyRunSymbol = "OVLShimBodyRun";
inline constexpr const char* kBodyKeepsEventSymbol = "OVLShimBodyKeepsEvent";

enum class PreloadRole { App, Helper };

struct PreloadFacts {
    PreloadRole role = PreloadRole::Helper;
    // The implementation an entry point of the library stands in front of (see
    // RealFunction.h); the body's own lookups would find the preloaded part's.
    void* (*resolveReal)(const char* name, const char* soname) = nullptr;
    // The copy's variables as they were when the program started; null when unset.
    const char* spaceID = nullptr;
    const char* spaceName = nullptr;
    const char* appName = nullptr;
    const char* color = nullptr;
    const char* home = nullptr;
    const char* muteFile = nullptr;
    const char* icon = nullptr;
    const char* spaceRoot = nullptr;
    const char* titlebar = nullptr;
    const char* groups = nullptr;
    const char* keychain = nullptr;
};

// The body's entry points, looked up by the names above: the first takes the facts
// (the body keeps the pointer), the second starts what the app's process runs from
// then on (the lock's watch), the third is the key filter of a locked copy and the
// sign that the app shows a window (xcb_generic_event_t*: whether to keep it from the app).
using BodyStart = void (*)(const PreloadFacts*);
using BodyRun = void (*)();
using BodyKeepsEvent = bool (*)(void*);

} // namespace ovl::shim
