#pragma once

// Finds the implementation that an interposed entry point stands in front of. The
// answer is looked up once and cached; every call the library makes itself goes to
// these real implementations, never to its own exported names.

#include <atomic>

namespace ovl::shim {

// The next definition of `name` after this library; for a library the app opened
// privately (not in the global scope), the definition in the already loaded `soname`.
// Nothing when neither is found.
void* resolveRealFunction(const char* name, const char* soname);

// In the library's body: the preloaded part's lookup, which stands where the entry
// points are interposed (the body is opened privately, and a lookup of its own would
// find the preloaded part's entry points). Set before the body looks anything up.
using RealFunctionResolver = void* (*)(const char* name, const char* soname);
void setRealFunctionResolver(RealFunctionResolver resolver);

template <typename Function> class RealFunction {
public:
    constexpr RealFunction(const char* name, const char* soname) : m_name(name), m_soname(soname) {}

    Function get() const
    {
        void* pointer = m_pointer.load(std::memory_order_acquire);
        if (!pointer) {
            pointer = resolveRealFunction(m_name, m_soname);
            m_pointer.store(pointer, std::memory_order_release);
        }
        return reinterpret_cast<Function>(pointer);
    }
    explicit operator bool() const { return get() != nullptr; }

private:
    const char* m_name;
    const char* m_soname;
    mutable std::atomic<void*> m_pointer{nullptr};
};

// Declares the real counterpart of a C function whose prototype is in scope.
#define OVL_REAL_FUNCTION(function, soname)                                                                  \
    constinit ::ovl::shim::RealFunction<decltype(&::function)> real_##function                               \
    {                                                                                                        \
#function, soname                                                                                    \
    }

// The same, shared by every file that includes the declaration (the Real*.h headers).
#define OVL_SHARED_REAL_FUNCTION(function, soname)                                                           \
    inline constinit ::ovl::shim::RealFunction<decltype(&::function)> real_##function                        \
    {                                                                                                        \
#function, soname                                                                                    \
    }

inline constexpr const char* kGLib = "libglib-2.0.so.0";
inline constexpr const char* kGObject = "libgobject-2.0.so.0";
inline constexpr const char* kGio = "libgio-2.0.so.0";
inline constexpr const char* kSecret = "libsecret-1.so.0";
inline constexpr const char* kDBus = "libdbus-1.so.3";
inline constexpr const char* kGtk3 = "libgtk-3.so.0";
inline constexpr const char* kGtk4 = "libgtk-4.so.1";
inline constexpr const char* kAdwaita = "libadwaita-1.so.0";

} // namespace ovl::shim
