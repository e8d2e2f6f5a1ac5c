#pragma once

#include <dlfcn.h>

#include <memory>

// Libraries that start-up has no use for are opened the first time one of their calls
// is needed rather than linked: a linked library, with the libraries it brings of its
// own, is loaded and relocated at every start of every program of ours. Only their
// headers are used at build time.
namespace ovl::platform {

// A library just opened, while a table of its calls is filled.
class OpenedLibrary {
public:
    explicit OpenedLibrary(void* handle) : m_handle(handle) {}

    // Points `call` at the library's function `name`; false when it has none.
    template <class Call> bool find(const char* name, Call& call) const
    {
        call = reinterpret_cast<Call>(::dlsym(m_handle, name));
        return call != nullptr;
    }

private:
    void* m_handle;
};

// The table of one library's calls, filled the first time any thread asks for it
// while the others wait. `Calls::kLibrary` is the library's soname; `Calls::find`
// fills every member through the OpenedLibrary it is given and says whether all were
// found. Nothing, then and ever after, when the library cannot be opened or lacks one
// of the calls. Never closed: the calls may run on several threads until the process
// ends.
template <class Calls> const Calls* lazyCalls()
{
    static const Calls* const calls = []() -> const Calls* {
        void* handle = ::dlopen(Calls::kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        auto found = std::make_unique<Calls>();
        if (!found->find(OpenedLibrary(handle)))
            return nullptr;
        return found.release();
    }();
    return calls;
}

} // namespace ovl::platform

// A table of calls whose functions are listed as an X-macro, FUNCTIONS(X) naming each
// as X(name): OVL_LAZY_CALLS(FUNCTIONS) declares a member per function, named after it,
// and the `find` that fills them.
#define OVL_LAZY_CALL_MEMBER(name) decltype(&::name) name = nullptr;
#define OVL_LAZY_CALL_FIND(name) library.find(#name, name)&&
#define OVL_LAZY_CALLS(FUNCTIONS)                                                                            \
    FUNCTIONS(OVL_LAZY_CALL_MEMBER)                                                                          \
    bool find(const ::ovl::platform::OpenedLibrary& library)                                                 \
    {                                                                                                        \
        return FUNCTIONS(OVL_LAZY_CALL_FIND) true;                                                           \
    }
