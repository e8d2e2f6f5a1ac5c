#include "RealFunction.h"

#include <dlfcn.h>

namespace ovl::shim {

namespace {
constinit std::atomic<RealFunctionResolver> gResolver{nullptr};
} // namespace

void setRealFunctionResolver(RealFunctionResolver resolver)
{
    gResolver.store(resolver, std::memory_order_release);
}

void* resolveRealFunction(const char* name, const char* soname)
{
    if (const RealFunctionResolver resolver = gResolver.load(std::memory_order_acquire))
        return resolver(name, soname);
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
