#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ovl::platform {

class PropertyValue;
using PropertyArray = std::vector<PropertyValue>;
using PropertyDictionary = std::map<std::string, PropertyValue>;
using PropertyData = std::vector<std::uint8_t>;
using PropertyDate = std::chrono::sys_time<std::chrono::microseconds>;

// One typed value of a property list: what the user-defaults store keeps per key.
// The type is part of the value, because readers decide on it ("a string where a
// Boolean was expected" reads differently from a missing key).
class PropertyValue {
public:
    enum class Type { Boolean, Integer, Real, String, Data, Date, Array, Dictionary };

    PropertyValue() : m_value(false) {}
    PropertyValue(bool b) : m_value(b) {}
    PropertyValue(int i) : m_value(std::int64_t{i}) {}
    PropertyValue(std::int64_t i) : m_value(i) {}
    PropertyValue(double d) : m_value(d) {}
    PropertyValue(const char* s) : m_value(std::string(s)) {}
    PropertyValue(std::string s) : m_value(std::move(s)) {}
    PropertyValue(std::string_view s) : m_value(std::string(s)) {}
    PropertyValue(PropertyData d) : m_value(std::move(d)) {}
    PropertyValue(PropertyDate d) : m_value(d) {}
    PropertyValue(PropertyArray a) : m_value(std::move(a)) {}
    PropertyValue(PropertyDictionary d) : m_value(std::move(d)) {}

    Type type() const { return static_cast<Type>(m_value.index()); }

    template <class T> const T* as() const { return std::get_if<T>(&m_value); }
    template <class T> T* as() { return std::get_if<T>(&m_value); }

    bool operator==(const PropertyValue&) const = default;

private:
    std::variant<bool, std::int64_t, double, std::string, PropertyData, PropertyDate, PropertyArray,
                 PropertyDictionary>
        m_value;
};

// Property-list files for values of the defaults store. Both forms are read; the
// binary form keeps dates and reals exactly, the XML form is for people.
// Nothing when the bytes are no property list or libplist cannot be opened; the
// writers throw PropertyListError when it cannot.
std::optional<PropertyValue> parsePropertyList(std::string_view bytes);
std::string propertyListXml(const PropertyValue& value);
std::string propertyListBinary(const PropertyValue& value);

} // namespace ovl::platform
