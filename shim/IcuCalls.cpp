// The ICU functions the lock core's Unicode rules call, bound here instead of to
// libicuuc: the library opens ICU (the version its headers name) only when a secret is
// checked, so ICU never becomes a dependency of the copy. Without ICU each call fails
// with U_MISSING_RESOURCE_ERROR, and a secret that needs it is simply not accepted.

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <dlfcn.h>

// The # operator does not expand its argument, so OVL_ICU_NAME expands it first and passes the
// result on. With U_ICU_VERSION_MAJOR_NUM defined as 99 this yields "99"; stringized directly it
// would stay the macro's own name.
#define OVL_ICU_TEXT(name) #name
#define OVL_ICU_NAME(name) OVL_ICU_TEXT(name)

namespace {

// The library is opened on the first call and never closed, so the pointers the forwarders keep
// stay valid. A failed open is kept too: later lookups return null without trying again.
void* icuFunction(const char* name)
{
    static void* library = [] {
        const char* file = "libicuuc.so." OVL_ICU_NAME(U_ICU_VERSION_MAJOR_NUM);
        // RTLD_NOW makes a library with unresolvable functions fail here, where null is handled,
        // and not in a later call; RTLD_LOCAL keeps its symbols out of the lookups of libraries
        // loaded afterwards.
        return dlopen(file, RTLD_NOW | RTLD_LOCAL);
    }();
    // A lookup by handle searches that library and its dependencies, not the global scope, so it
    // does not find the forwarder of the same name, which would then call itself.
    return library ? dlsym(library, name) : nullptr;
}

// Function must match ICU's own signature exactly, since the cast is unchecked. Null stays null.
template <typename Function> Function find(const char* name)
{
    return reinterpret_cast<Function>(icuFunction(name));
}

bool missing(UErrorCode* status)
{
    // An error already in the status is kept, as ICU's own calls do; warnings count as success and
    // are replaced. The status is null for functions that have no such parameter.
    if (status && U_SUCCESS(*status))
        *status = U_MISSING_RESOURCE_ERROR;
    return true;
}

} // namespace

// Each forwarder carries ICU's versioned name (the headers rename the plain one).
#define OVL_ICU_FORWARD(result, name, parameters, arguments, failure, statusArgument)                        \
    U_CAPI result U_EXPORT2 name parameters                                                                  \
    {                                                                                                        \
        static auto real = find<result(*) parameters>(OVL_ICU_NAME(name));                                   \
        if (!real) {                                                                                         \
            missing(statusArgument);                                                                         \
            return failure;                                                                                  \
        }                                                                                                    \
        return real arguments;                                                                               \
    }

// Each function keeps its own static pointer, so it is looked up once. The parentheses around the
// parameter and argument lists stop their commas from splitting the macro's arguments. Where ICU
// has no status, the failure value alone tells the caller: UBRK_DONE from ubrk_next reads as the
// end of the text.
OVL_ICU_FORWARD(int8_t, u_charType, (UChar32 c), (c), 0, nullptr)
OVL_ICU_FORWARD(int32_t, u_getIntPropertyValue, (UChar32 c, UProperty which), (c, which), 0, nullptr)
OVL_ICU_FORWARD(int32_t, u_strFoldCase,
                (UChar * dest, int32_t destCapacity, const UChar* src, int32_t srcLength, uint32_t options,
                 UErrorCode* status),
                (dest, destCapacity, src, srcLength, options, status), 0, status)
OVL_ICU_FORWARD(UChar*, u_strFromUTF8WithSub,
                (UChar * dest, int32_t destCapacity, int32_t* destLength, const char* src, int32_t srcLength,
                 UChar32 substitute, int32_t* substitutions, UErrorCode* status),
                (dest, destCapacity, destLength, src, srcLength, substitute, substitutions, status), nullptr,
                status)
OVL_ICU_FORWARD(char*, u_strToUTF8WithSub,
                (char* dest, int32_t destCapacity, int32_t* destLength, const UChar* src, int32_t srcLength,
                 UChar32 substitute, int32_t* substitutions, UErrorCode* status),
                (dest, destCapacity, destLength, src, srcLength, substitute, substitutions, status), nullptr,
                status)
OVL_ICU_FORWARD(int32_t, u_strToLower,
                (UChar * dest, int32_t destCapacity, const UChar* src, int32_t srcLength, const char* locale,
                 UErrorCode* status),
                (dest, destCapacity, src, srcLength, locale, status), 0, status)
OVL_ICU_FORWARD(int32_t, u_strToUpper,
                (UChar * dest, int32_t destCapacity, const UChar* src, int32_t srcLength, const char* locale,
                 UErrorCode* status),
                (dest, destCapacity, src, srcLength, locale, status), 0, status)
OVL_ICU_FORWARD(UBreakIterator*, ubrk_open,
                (UBreakIteratorType type, const char* locale, const UChar* text, int32_t textLength,
                 UErrorCode* status),
                (type, locale, text, textLength, status), nullptr, status)
OVL_ICU_FORWARD(int32_t, ubrk_first, (UBreakIterator * iterator), (iterator), UBRK_DONE, nullptr)
OVL_ICU_FORWARD(int32_t, ubrk_next, (UBreakIterator * iterator), (iterator), UBRK_DONE, nullptr)
OVL_ICU_FORWARD(const UNormalizer2*, unorm2_getNFCInstance, (UErrorCode * status), (status), nullptr, status)
OVL_ICU_FORWARD(const UNormalizer2*, unorm2_getNFDInstance, (UErrorCode * status), (status), nullptr, status)
OVL_ICU_FORWARD(const UNormalizer2*, unorm2_getNFKCInstance, (UErrorCode * status), (status), nullptr, status)
OVL_ICU_FORWARD(int32_t, unorm2_getRawDecomposition,
                (const UNormalizer2* normalizer, UChar32 c, UChar* decomposition, int32_t capacity,
                 UErrorCode* status),
                (normalizer, c, decomposition, capacity, status), 0, status)
OVL_ICU_FORWARD(int32_t, unorm2_normalize,
                (const UNormalizer2* normalizer, const UChar* src, int32_t length, UChar* dest,
                 int32_t capacity, UErrorCode* status),
                (normalizer, src, length, dest, capacity, status), 0, status)

U_CAPI void U_EXPORT2 ubrk_close(UBreakIterator* iterator)
{
    // Spelled out because the macro's failure branch returns a value, which a void function
    // cannot.
    static auto real = find<void (*)(UBreakIterator*)>(OVL_ICU_NAME(ubrk_close));
    // Without the library ubrk_open has returned null, so there is no iterator to release.
    if (real)
        real(iterator);
}
