#pragma once

#include "platform/linux/LazyLibrary.h"
#include "platform/PropertyValue.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <plist/plist.h>

// libplist's calls and the conversions between its node trees and typed property
// values, shared by the defaults store's files and property-list documents.
namespace ovl::platform::detail {

// libplist is opened the first time a property list is read or written (see
// LazyLibrary.h): a program of ours that reads and writes none never maps it.
// One function a line; the formatter would fold the list into a staircase.
// clang-format off
#define OVL_PLIST_FUNCTIONS(X) \
    X(plist_array_append_item) \
    X(plist_array_get_item) \
    X(plist_array_get_size) \
    X(plist_copy) \
    X(plist_dict_get_item) \
    X(plist_dict_new_iter) \
    X(plist_dict_next_item) \
    X(plist_dict_remove_item) \
    X(plist_dict_set_item) \
    X(plist_free) \
    X(plist_from_bin) \
    X(plist_from_memory) \
    X(plist_get_bool_val) \
    X(plist_get_data_val) \
    X(plist_get_date_val) \
    X(plist_get_node_type) \
    X(plist_get_real_val) \
    X(plist_get_string_val) \
    X(plist_get_uint_val) \
    X(plist_new_array) \
    X(plist_new_bool) \
    X(plist_new_data) \
    X(plist_new_date) \
    X(plist_new_dict) \
    X(plist_new_real) \
    X(plist_new_string) \
    X(plist_new_uint) \
    X(plist_to_bin) \
    X(plist_to_bin_free) \
    X(plist_to_xml) \
    X(plist_to_xml_free)
// clang-format on

struct LibPlist {
    static constexpr const char* kLibrary = "libplist-2.0.so.3";

    OVL_LAZY_CALLS(OVL_PLIST_FUNCTIONS)
};

// Nothing when libplist cannot be opened or lacks one of the calls.
const LibPlist* openedLibPlist();
// Throws PropertyListError when libplist cannot be opened. Once a node exists the
// library is open, so the calls on nodes never throw.
const LibPlist& libplist();

struct PlistDeleter {
    void operator()(plist_t node) const { libplist().plist_free(node); }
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
