/*
 * Fills one table of function pointers from libxcb and three companion libraries opened at run
 * time. Without libxcb, or with one of its listed functions missing, there is no table. Each
 * companion only sets its flag, and its pointers can be relied on only when that flag is true.
 */
#include "XcbCalls.h"

#include <dlfcn.h>

namespace ovl::shim {

namespace {

template <typename Function> bool find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

XcbCalls* load()
{
    // Never closed, since the table's pointers lead into the mapped library.
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    auto* calls = new XcbCalls;
    bool complete = true;
// The lookup comes before the && so that it still runs after an earlier miss.
#define OVL_XCB_FIND(name) complete = find(library, #name, calls->name) && complete;
    OVL_XCB_FUNCTIONS(OVL_XCB_FIND)
    if (!complete) {
        delete calls;
        return nullptr;
    }
    if (void* shape = dlopen("libxcb-shape.so.0", RTLD_NOW | RTLD_LOCAL)) {
        bool shapeComplete = true;
#define OVL_XCB_FIND_SHAPE(name) shapeComplete = find(shape, #name, calls->name) && shapeComplete;
        // With two of three names found, hasShape stays false although two pointers are set.
        OVL_XCB_SHAPE_FUNCTIONS(OVL_XCB_FIND_SHAPE)
        calls->hasShape = shapeComplete;
    }
    if (void* res = dlopen("libxcb-res.so.0", RTLD_NOW | RTLD_LOCAL)) {
        bool resComplete = true;
#define OVL_XCB_FIND_RES(name) resComplete = find(res, #name, calls->name) && resComplete;
        OVL_XCB_RES_FUNCTIONS(OVL_XCB_FIND_RES)
        calls->hasRes = resComplete;
    }
    if (void* composite = dlopen("libxcb-composite.so.0", RTLD_NOW | RTLD_LOCAL)) {
        bool compositeComplete = true;
#define OVL_XCB_FIND_COMPOSITE(name)                                                                         \
    compositeComplete = find(composite, #name, calls->name) && compositeComplete;
        OVL_XCB_COMPOSITE_FUNCTIONS(OVL_XCB_FIND_COMPOSITE)
        calls->hasComposite = compositeComplete;
    }
    return calls;
#undef OVL_XCB_FIND
#undef OVL_XCB_FIND_COMPOSITE
#undef OVL_XCB_FIND_SHAPE
#undef OVL_XCB_FIND_RES
}

} // namespace

// Threads arriving during the first call wait for load to finish; a null result is kept too, so
// nothing is retried.
const XcbCalls* xcbCalls()
{
    // Never destroyed: other threads may still draw while the process exits.
    static const XcbCalls* calls = load();
    return calls;
}

} // namespace ovl::shim
