#pragma once

// The library's body as its preloaded part reaches it (Preload.cpp): loaded once, the
// first time a program of a copy calls an entry point that needs it, or at start in a
// copy with a lock. Until then the preloaded part is all the program holds.

#include "PreloadFacts.h"
#include "RealFunction.h"

#include <atomic>
#include <cerrno>

namespace ovl::shim::preload {

// Whether the part has started (see Preload.cpp): what it answers before is not kept.
bool started();
// Whether this process belongs to a copy (OVL_SPACE_ID named a Space at start), and
// whether it is the copy's app. Asked before the part's start, they start it.
bool inCopy();
bool isApp();
// Whether the copy moves its app's local sockets into the Space (OVL_GROUPS).
bool movesSockets();

// `name` in the body, loading the body first; null when the body cannot be loaded, and
// on the thread that is loading it (its set-up reaches the real functions).
void* bodySymbol(const char* name);
// Whether the body is loaded, or known to be missing: answers stay as they are.
bool bodySettled();
// The body's event filter once the body is loaded; null before.
BodyKeepsEvent loadedEventFilter();
// The body's event filter, loading the body first; null when it cannot be loaded.
BodyKeepsEvent eventFilter();

// An exported entry point whose work is all in the body: in a copy it goes to the body's
// definition, everywhere else (and in a helper whose body is missing) to the real
// function. It holds nothing but the function found, so that the loader has nothing of
// it to relocate at start: the names come with each call.
template <typename Function> class EntryPoint;

template <typename Result, typename... Arguments, bool kNoexcept>
class EntryPoint<Result (*)(Arguments...) noexcept(kNoexcept)> {
public:
    using Function = Result (*)(Arguments...) noexcept(kNoexcept);

    Result call(const char* name, const char* soname, Arguments... arguments)
    {
        if (const Function function = target(name, soname))
            return function(arguments...);
        errno = ENOSYS;
        return Result();
    }

private:
    Function target(const char* name, const char* soname)
    {
        if (void* known = m_target.load(std::memory_order_acquire))
            return reinterpret_cast<Function>(known);
        const bool copy = inCopy();
        void* found = copy ? bodySymbol(name) : nullptr;
        // Kept once the answer cannot change: not while the part starts or the body loads.
        const bool settled = started() && (!copy || bodySettled());
        if (!found)
            found = resolveRealFunction(name, soname);
        if (settled)
            m_target.store(found, std::memory_order_release);
        return reinterpret_cast<Function>(found);
    }

    std::atomic<void*> m_target{nullptr};
};

// Defines the exported entry point `function` (its parameter list spelled out by the
// caller) as one whose work is all in the body.
#define OVL_BODY_ENTRY(function, soname, ...)                                                                \
    static constinit ::ovl::shim::preload::EntryPoint<decltype(&::function)> entry;                          \
    return entry.call(#function, soname, __VA_ARGS__)

} // namespace ovl::shim::preload
