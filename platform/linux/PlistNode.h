#pragma once

#include "platform/PropertyValue.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <plist/plist.h>

// Conversions between libplist's node trees and typed property values, shared by
// the defaults store's files and property-list documents.
namespace ovl::platform::detail {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

struct MallocDeleter {
    void operator()(char* p) const { std::free(p); }
};
using MallocPtr = std::unique_ptr<char, MallocDeleter>;

// Seconds from the Unix epoch to the first instant of 2001 (UTC), where
// property-list dates count from.
constexpr long long kPropertyListEpochOffset = 978307200;

// Nothing when the tree holds a node of a kind property values cannot carry.
std::optional<PropertyValue> propertyValueFromNode(plist_t node);
plist_t nodeFromPropertyValue(const PropertyValue& value);

} // namespace ovl::platform::detail
