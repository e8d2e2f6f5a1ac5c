/*
 * Loads cairo on the first call and fills a table of its functions by name. The table is all or
 * nothing: one missing symbol gives null. That answer is kept as well, so a failed search is not
 * repeated.
 */
#include "CairoCalls.h"

#include <dlfcn.h>

namespace ovl::shim {

const CairoCalls* cairoCalls()
{
    static const CairoCalls* calls = []() -> const CairoCalls* {
        void* library = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        auto* found = new CairoCalls;
// `#name` hands dlsym the member's own spelling, so one list entry serves both.
#define OVL_CAIRO_FIND(name)                                                                                 \
    found->name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                \
    if (!found->name) {                                                                                      \
        delete found;                                                                                        \
        return nullptr;                                                                                      \
    }
        OVL_CAIRO_FUNCTIONS(OVL_CAIRO_FIND)
#undef OVL_CAIRO_FIND
        return found;
    }();
    return calls;
}

} // namespace ovl::shim
