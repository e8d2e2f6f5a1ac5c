#pragma once

// What the preloaded part of the library (Preload.cpp) hands the body it loads when
// a copy first needs it. The preloaded part stays small, so that a program of the copy
// that never reaches a wrapped entry point pays for little more than the loading of a
// few pages; it decides the process's role at start, keeps the copy's environment as
// it was then, and is the one place where the real functions are found.

namespace ovl::shim {

// The body beside the library, as a build or an installation holds it.
inline constexpr const char* kBodyFileName = "libOVLShimBody.so";
// The same body as Ombrivel keeps it for its copies, beside the libraries of every
// build that running copies may still need: under a name of its own build,
// "libOVLShimBody-<the first sixteen hexadecimal digits of its SHA-256>.so", which the
// build writes into the preloaded part (cmake/OvlBodyName.cmake).
extern const char kOwnBodyFileName[];
// The two parts are built together, but they can meet apart: the body is loaded late,
// maybe hours after the program started, and a rebuild meanwhile puts a newer body in
// place. The number changes whenever what the parts hand each other changes. The name
// of the body's start carries it, so that parts of different numbers never find each
// other's start, and the facts carry it again for the body to check. A body that does
// not match is not used: the preloaded part takes it as missing.
inline constexpr unsigned kPreloadInterface = 2;
inline constexpr const char* kBodyStartSymbol = "OVLShimBodyStart2";
inline constexpr const char* kBodyRunSymbol = "OVLShimBodyRun";
inline constexpr const char* kBodyKeepsEventSymbol = "OVLShimBodyKeepsEvent";

enum class PreloadRole { App, Helper };

struct PreloadFacts {
    // First, where every version of the facts keeps it.
    unsigned interface = kPreloadInterface;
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
// (the body keeps the pointer) and answers whether the body can work with them, the second starts what the
// app's process runs from then on (the lock's watch), the third is the key filter of a locked copy and the
// sign that the app shows a window (xcb_generic_event_t*: whether to keep it from the app).
using BodyStart = bool (*)(const PreloadFacts*);
using BodyRun = void (*)();
using BodyKeepsEvent = bool (*)(void*);

} // namespace ovl::shim
