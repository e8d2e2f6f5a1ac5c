#include "RealFunction.h"

#include <dlfcn.h>

namespace ovl::shim {

void* resolveRealFunction(const char* name, const char* soname)
{
    if (void* next = dlsym(RTLD_NEXT, name))
        return next;
    if (!soname)
        return nullptr;
    // Never load anything: only a library the process already holds can have been
    // the caller's target.
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    void* symbol = dlsym(handle, name);
    dlclose(handle);
    return symbol;
}

} // namespace ovl::shim
