#pragma once

#include "model/lock/Date.h"
#include "model/lock/JsonFwd.h"
#include "model/lock/RawValue.h"
#include "model/lock/Uuid.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

// The coding path as text, for error messages.
std::string describeCodingPath(const CodingPath& path);

// A value that cannot be read as the record it should be. what() names the coding
// path and the reason; description() is the reason alone.
class DecodingError : public std::runtime_error {
public:
    enum class Kind { KeyNotFound, TypeMismatch, DataCorrupted };

    DecodingError(Kind kind, CodingPath path, std::string description);

    Kind kind() const { return m_kind; }
    const CodingPath& codingPath() const { return m_path; }
    const std::string& description() const { return m_description; }

private:
    Kind m_kind;
    CodingPath m_path;
    std::string m_description;
};

// Reads the fields of one JSON object with the path kept for errors. A key holding
// null counts as absent.
class JsonObjectReader {
public:
    // Throws a type mismatch unless `value` is an object.
    JsonObjectReader(const Json& value, CodingPath path, const char* typeName);

    const Json* find(const std::string& key) const;
    const Json& require(const std::string& key) const;
    CodingPath pathTo(const std::string& key) const;
    const CodingPath& path() const { return m_path; }

    bool boolean(const std::string& key) const;
    std::optional<bool> optionalBoolean(const std::string& key) const;
    std::string text(const std::string& key) const;
    std::optional<std::string> optionalText(const std::string& key) const;
    std::int64_t integer(const std::string& key) const;
    std::optional<std::int64_t> optionalInteger(const std::string& key) const;
    std::uint32_t unsigned32(const std::string& key) const;
    Uuid uuid(const std::string& key) const;
    Date date(const std::string& key) const;
    std::optional<Date> optionalDate(const std::string& key) const;

private:
    const Json& m_value;
    CodingPath m_path;
};

// Single values, for list elements and nested readers.
bool decodeBoolean(const Json& value, const CodingPath& path);
std::string decodeText(const Json& value, const CodingPath& path);
std::int64_t decodeInteger(const Json& value, const CodingPath& path);
Uuid decodeUuid(const Json& value, const CodingPath& path);
Date decodeDate(const Json& value, const CodingPath& path);
// An array whose elements `decode(element, path)` reads.
template <class Decode>
auto decodeArray(const Json& value, const CodingPath& path, Decode decode)
    -> std::vector<decltype(decode(value, path))>
{
    if (!value.is_array())
        throw DecodingError(DecodingError::Kind::TypeMismatch, path, "Expected to decode an array.");
    std::vector<decltype(decode(value, path))> out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        CodingPath elementPath = path;
        elementPath.push_back("Index " + std::to_string(i));
        out.push_back(decode(value[i], elementPath));
    }
    return out;
}

// Reads an enumeration stored as text; any other text is data corruption.
template <class E, std::size_t N>
E decodeRawValue(const Json& value, const CodingPath& path, const std::array<std::string_view, N>& texts,
                 const char* typeName)
{
    const std::string text = decodeText(value, path);
    if (auto parsed = enumFromRawValue<E>(texts, text))
        return *parsed;
    throw DecodingError(DecodingError::Kind::DataCorrupted, path,
                        std::string("Cannot initialize ") + typeName + " from invalid String value " + text);
}

Json encodeDate(Date date);

// The same value with every object's keys in sorted order, for documents that are
// written with sorted keys.
nlohmann::json withSortedKeys(const Json& value);

// Parses text into a JSON value; nothing when the text is not JSON.
std::optional<Json> parseJson(std::string_view text);

} // namespace ovl
