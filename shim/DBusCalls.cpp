/*
 * Opens libdbus on first use and fills a table with the address of each function the library
 * calls; dlsym on that handle finds libdbus's definitions even where this library exports the same
 * name.
 */
#include "DBusCalls.h"

#include <dlfcn.h>

namespace ovl::shim {

const DBusCalls* dbusCalls()
{
    // The first outcome is kept, failure included; one missing symbol discards the whole table.
    static const DBusCalls* calls = []() -> const DBusCalls* {
        void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        auto* found = new DBusCalls;
#define OVL_DBUS_FIND(name)                                                                                  \
    found->name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                \
    if (!found->name) {                                                                                      \
        delete found;                                                                                        \
        return nullptr;                                                                                      \
    }
        OVL_DBUS_FUNCTIONS(OVL_DBUS_FIND)
#undef OVL_DBUS_FIND
        return found;
    }();
    return calls;
}

} // namespace ovl::shim
