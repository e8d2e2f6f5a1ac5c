#pragma once

#include "PropertyValue.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ovl::platform {

// A property list that is not well formed, is cut short, or does not hold a
// dictionary at its top. what() says what is wrong, in English.
class PropertyListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A property-list file whose top level is a dictionary (an Info.plist, an
// entitlements list), read for editing: keys keep their order in the file, and
// saving writes the file back in the form it was read in. The old OpenStep text
// form is read but written back as XML.
class PropertyListDocument {
public:
    enum class Format { Xml, Binary, OpenStep };

    // An empty dictionary that will be written as `format`.
    explicit PropertyListDocument(Format format = Format::Xml);
    ~PropertyListDocument();
    PropertyListDocument(const PropertyListDocument& other);
    PropertyListDocument& operator=(const PropertyListDocument& other);
    PropertyListDocument(PropertyListDocument&& other) noexcept;
    PropertyListDocument& operator=(PropertyListDocument&& other) noexcept;

    // Throws PropertyListError.
    static PropertyListDocument parse(std::string_view bytes);
    // Throws FileError when the file cannot be read, PropertyListError for its contents.
    static PropertyListDocument read(const std::filesystem::path& file);

    Format format() const { return m_format; }

    // The top-level keys in file order.
    std::vector<std::string> keys() const;
    bool contains(const std::string& key) const;
    // Nothing when the key is missing.
    std::optional<PropertyValue> value(const std::string& key) const;
    // The value when it is text; nothing when it is missing or of another type.
    std::optional<std::string> stringValue(const std::string& key) const;
    PropertyDictionary dictionary() const;

    // Replaces the value of an existing key where it stands, or adds the key at the end.
    // Dictionaries inside `value` are written with their keys sorted.
    void setValue(const std::string& key, const PropertyValue& value);
    void removeValue(const std::string& key);

    // The bytes of the document in its format (XML for one read as OpenStep).
    std::string serialized() const;
    // Writes the document atomically; an existing file keeps its permission bits.
    // Throws FileError.
    void save(const std::filesystem::path& file) const;

private:
    struct Root;
    PropertyListDocument(std::unique_ptr<Root> root, Format format);

    std::unique_ptr<Root> m_root;
    Format m_format;
};

} // namespace ovl::platform
