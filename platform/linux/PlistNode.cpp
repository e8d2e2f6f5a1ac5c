/*
 * Converts libplist node trees to PropertyValue trees and back, walking arrays and dictionaries by
 * recursion. Reading copies the contents out of the nodes and gives up on the whole tree when one
 * node cannot be converted. Writing builds a new tree that belongs to the caller. Both directions
 * reach the library through libplist(), which throws when it cannot be opened.
 */
#include "PlistNode.h"

#include "platform/PropertyListDocument.h"

namespace ovl::platform::detail {
namespace {

using namespace std::chrono;

constexpr sys_seconds kReferenceDate{seconds(kPropertyListEpochOffset)};

// An empty result from a child is handed up through each level, so a caller gets a complete value
// or nothing, not a container with items left out.
std::optional<PropertyValue> fromNode(plist_t node, int depth)
{
    // Bounds the recursion. The root is at depth 0, so 65 levels are converted, and a node at
    // depth 65 fails the whole tree.
    if (depth > 64)
        return std::nullopt;
    switch (libplist().plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        libplist().plist_get_bool_val(node, &b);
        return PropertyValue(b != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        libplist().plist_get_uint_val(node, &v);
        // libplist keeps every integer as 64 unsigned bits; negative numbers come
        // back through two's complement.
        return PropertyValue(static_cast<std::int64_t>(v));
    }
    case PLIST_REAL: {
        double d = 0;
        libplist().plist_get_real_val(node, &d);
        return PropertyValue(d);
    }
    case PLIST_STRING: {
        char* raw = nullptr;
        libplist().plist_get_string_val(node, &raw);
        // libplist hands over a malloc'd copy, which must be freed here even if building the
        // string throws.
        MallocPtr s(raw);
        return PropertyValue(std::string(s ? s.get() : ""));
    }
    case PLIST_DATA: {
        char* raw = nullptr;
        uint64_t length = 0;
        libplist().plist_get_data_val(node, &raw, &length);
        MallocPtr bytes(raw);
        const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.get());
        // With a null buffer the length is ignored and the range is empty.
        return PropertyValue(PropertyData(begin, begin + (bytes ? length : 0)));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        libplist().plist_get_date_val(node, &sec, &usec);
        return PropertyValue(PropertyDate(kReferenceDate + seconds(sec) + microseconds(usec)));
    }
    case PLIST_ARRAY: {
        PropertyArray items;
        const uint32_t size = libplist().plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            auto item = fromNode(libplist().plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return PropertyValue(std::move(items));
    }
    case PLIST_DICT: {
        PropertyDictionary entries;
        plist_dict_iter it = nullptr;
        libplist().plist_dict_new_iter(node, &it);
        // The iterator is a plain malloc'd block, so free() releases it, also on the early return
        // below. The raw pointer is still what steps through the entries.
        MallocPtr iterator(static_cast<char*>(it));
        for (;;) {
            char* rawKey = nullptr;
            plist_t value = nullptr;
            libplist().plist_dict_next_item(node, it, &rawKey, &value);
            MallocPtr key(rawKey);
            // A null value marks the end of the dictionary. The key is owned before this test, so
            // each way out of the loop frees it.
            if (!value)
                break;
            auto converted = fromNode(value, depth + 1);
            if (!converted)
                return std::nullopt;
            entries.emplace(key ? key.get() : "", std::move(*converted));
        }
        return PropertyValue(std::move(entries));
    }
    default:
        return std::nullopt;
    }
}

} // namespace

const LibPlist* openedLibPlist()
{
    return lazyCalls<LibPlist>();
}

const LibPlist& libplist()
{
    // Callers that can do without the library ask openedLibPlist() and test for null; here the
    // null becomes an exception, so a call can be chained straight onto the result.
    const LibPlist* calls = openedLibPlist();
    if (!calls)
        throw PropertyListError("Couldn\u2019t open libplist, which reads and writes property lists");
    return *calls;
}

std::optional<PropertyValue> propertyValueFromNode(plist_t node)
{
    return fromNode(node, 0);
}

plist_t nodeFromPropertyValue(const PropertyValue& value)
{
    switch (value.type()) {
    case PropertyValue::Type::Boolean:
        return libplist().plist_new_bool(*value.as<bool>() ? 1 : 0);
    case PropertyValue::Type::Integer:
        return libplist().plist_new_uint(static_cast<uint64_t>(*value.as<std::int64_t>()));
    case PropertyValue::Type::Real:
        return libplist().plist_new_real(*value.as<double>());
    case PropertyValue::Type::String:
        return libplist().plist_new_string(value.as<std::string>()->c_str());
    case PropertyValue::Type::Data: {
        const auto& d = *value.as<PropertyData>();
        return libplist().plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case PropertyValue::Type::Date: {
        const auto since = *value.as<PropertyDate>() - kReferenceDate;
        // floor rounds towards the past, which keeps the microseconds from being negative for
        // dates before 2001: 0.25 s before the reference gives secs = -1 and usecs = 750000, where
        // a truncating cast would give 0 and -250000.
        auto secs = floor<seconds>(since);
        auto usecs = duration_cast<microseconds>(since - secs);
        return libplist().plist_new_date(static_cast<int32_t>(secs.count()),
                                         static_cast<int32_t>(usecs.count()));
    }
    case PropertyValue::Type::Array: {
        plist_t array = libplist().plist_new_array();
        // The container takes over each node added to it, so freeing the root frees the whole
        // tree; a child must not be freed on its own.
        for (const auto& item : *value.as<PropertyArray>())
            libplist().plist_array_append_item(array, nodeFromPropertyValue(item));
        return array;
    }
    case PropertyValue::Type::Dictionary: {
        plist_t dict = libplist().plist_new_dict();
        for (const auto& [key, item] : *value.as<PropertyDictionary>())
            libplist().plist_dict_set_item(dict, key.c_str(), nodeFromPropertyValue(item));
        return dict;
    }
    }
    return libplist().plist_new_bool(0);
}

} // namespace ovl::platform::detail
