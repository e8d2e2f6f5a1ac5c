#pragma once

#include "PropertyValue.h"

#include <filesystem>
#include <optional>
#include <string>

namespace ovl::platform {

// The Info.plist of an application: Ombrivel's own is compiled into the program,
// so its version, build and web addresses travel with the binary.
class BundleInfo {
public:
    // Ombrivel's own.
    static const BundleInfo& main();
    // Another Info.plist (XML or binary); nothing when it cannot be read or is not
    // a dictionary.
    static std::optional<BundleInfo> fromFile(const std::filesystem::path& file);
    static std::optional<BundleInfo> fromBytes(std::string_view bytes);

    std::optional<PropertyValue> value(const std::string& key) const;
    // The value when it is a string; any other type counts as absent.
    std::optional<std::string> stringValue(const std::string& key) const;

private:
    explicit BundleInfo(PropertyDictionary values) : m_values(std::move(values)) {}

    PropertyDictionary m_values;
};

} // namespace ovl::platform
