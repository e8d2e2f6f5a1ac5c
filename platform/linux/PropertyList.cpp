/*
 * Converts between property list bytes and PropertyValue by way of libplist's node tree: parsing
 * turns bytes into a tree and the tree into a value, while the two writers build a tree from the
 * value and let libplist serialize it.
 */
#include "platform/PropertyValue.h"

#include "PlistNode.h"

namespace ovl::platform {

using detail::libplist;
using detail::MallocPtr;
using detail::PlistPtr;

std::optional<PropertyValue> parsePropertyList(std::string_view bytes)
{
    // libplist takes a 32-bit length, so a larger input is refused here instead of being cut short
    // by the cast below.
    if (bytes.empty() || bytes.size() > UINT32_MAX)
        return std::nullopt;
    // Without libplist nothing can be read: callers take that as a file they cannot
    // read, as they take a damaged one.
    const detail::LibPlist* calls = detail::openedLibPlist();
    if (!calls)
        return std::nullopt;
    plist_t raw = nullptr;
    calls->plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    PlistPtr root(raw);
    if (!root)
        return std::nullopt;
    return detail::propertyValueFromNode(root.get());
}

std::string propertyListXml(const PropertyValue& value)
{
    PlistPtr root(detail::nodeFromPropertyValue(value));
    char* xml = nullptr;
    uint32_t length = 0;
    libplist().plist_to_xml(root.get(), &xml, &length);
    // Copied out because the buffer is freed just below; a null buffer gives an empty string.
    std::string out(xml ? xml : "", xml ? length : 0);
    libplist().plist_to_xml_free(xml);
    return out;
}

std::string propertyListBinary(const PropertyValue& value)
{
    PlistPtr root(detail::nodeFromPropertyValue(value));
    char* bin = nullptr;
    uint32_t length = 0;
    libplist().plist_to_bin(root.get(), &bin, &length);
    std::string out(bin ? bin : "", bin ? length : 0);
    libplist().plist_to_bin_free(bin);
    return out;
}

} // namespace ovl::platform
