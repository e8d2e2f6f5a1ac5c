#pragma once

// The library's body as its preloaded part reaches it (Preload.cpp): loaded once, the
// first time a program of a copy calls an entry point that needs it, or at start in a
// copy with a lock. Until then the preloaded part is all the program holds.

#include "PreloadFacts.h"
#include "RealFunction.h"

#include <atomic>
#include <cerrno>

namespace ovl::shim::preload {

// Whether this process belongs to a copy (OVL_SPACE_ID named a Space at start), and
// whether it is the copy's app.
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
// definition, everywhere else (and when the body is missing) to the real function.
template <typename Function> class EntryPoint;

template <typename Result, typename... Arguments, bool kNoexcept>
class EntryPoint<Result (*)(Arguments...) noexcept(kNoexcept)> {
public:
    using Function = Result (*)(Arguments...) noexcept(kNoexcept);
    constexpr EntryPoint(const char* name, const char* soname) : m_name(name), m_soname(soname) {}

    Result operator()(Arguments... arguments)
    {
        if (const Function function = target())
            return function(arguments...);
        errno = ENOSYS;
        return Result();
    }

private:
    Function target()
    {
        if (void* known = m_target.load(std::memory_order_acquire))
            return reinterpret_cast<Function>(known);
        void* found = inCopy() ? bodySymbol(m_name) : nullptr;
        const bool settled = !inCopy() || bodySettled();
        if (!found)
            found = resolveRealFunction(m_name, m_soname);
        if (settled)
            m_target.store(found, std::memory_order_release);
        return reinterpret_cast<Function>(found);
    }

    const char* m_name;
    const char* m_soname;
    std::atomic<void*> m_target{nullptr};
};

// Defines the exported entry point `function` (its parameter list spelled out by the
// caller) as one whose work is all in the body.
#define OVL_BODY_ENTRY(function, soname, ...)                                                                \
    static constinit ::ovl::shim::preload::EntryPoint<decltype(&::function)> entry{#function, soname};       \
    return entry(__VA_ARGS__)

} // namespace ovl::shim::preload
