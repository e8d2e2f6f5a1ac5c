/*
 * Turns JSON values into typed fields and reports failures as a DecodingError that says where in
 * the document they arose. A record's fromJson builds a JsonObjectReader, whose typed getters look
 * the key up, extend the path by it and pass both to the free decode functions. The reader treats
 * a null field as absent, whereas the decode functions reject null as a wrong type. Separate
 * helpers parse text without throwing on bad syntax and rebuild a value with sorted keys.
 */
#include "model/lock/Json.h"

#include <cmath>
#include <limits>

namespace ovl {

std::string describeCodingPath(const CodingPath& path)
{
    std::string out;
    for (const std::string& part : path) {
        if (!out.empty())
            out += '.';
        out += part;
    }
    return out.empty() ? "the top level" : out;
}

// The base class is initialised first, so what() is built from `path` and `description` before
// they are moved into the members.
DecodingError::DecodingError(Kind kind, CodingPath path, std::string description)
    : std::runtime_error(describeCodingPath(path) + ": " + description), m_kind(kind),
      m_path(std::move(path)), m_description(std::move(description))
{
}

namespace {

DecodingError mismatch(const CodingPath& path, const char* expected)
{
    return DecodingError(DecodingError::Kind::TypeMismatch, path,
                         std::string("Expected to decode ") + expected + ".");
}

} // namespace

bool decodeBoolean(const Json& value, const CodingPath& path)
{
    if (!value.is_boolean())
        throw mismatch(path, "a Boolean");
    return value.get<bool>();
}

std::string decodeText(const Json& value, const CodingPath& path)
{
    if (!value.is_string())
        throw mismatch(path, "text");
    return value.get<std::string>();
}

std::int64_t decodeInteger(const Json& value, const CodingPath& path)
{
    // In nlohmann::json, is_number_integer() is also true for unsigned numbers, so those are
    // excluded here and get their range check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::int64_t(v);
        throw DecodingError(DecodingError::Kind::DataCorrupted, path,
                            "The number does not fit a 64-bit integer.");
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Whole floats are accepted: 3.0 reads as 3, while 3.5 throws. The limits lie just inside
        // the 64-bit range, about 9.22e18, because converting a double beyond it is undefined. NaN
        // fails the first comparison and infinities fail the limits.
        if (std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18)
            return std::int64_t(d);
        throw DecodingError(DecodingError::Kind::DataCorrupted, path, "The number is not a whole number.");
    }
    throw mismatch(path, "an integer");
}

Uuid decodeUuid(const Json& value, const CodingPath& path)
{
    std::string text = decodeText(value, path);
    if (auto id = Uuid::parse(text))
        return *id;
    throw DecodingError(DecodingError::Kind::DataCorrupted, path,
                        "Attempted to decode UUID from invalid UUID string.");
}

Date decodeDate(const Json& value, const CodingPath& path)
{
    std::string text = decodeText(value, path);
    if (auto date = parseIsoDate(text))
        return *date;
    throw DecodingError(DecodingError::Kind::DataCorrupted, path,
                        "Expected date string to be ISO8601-formatted.");
}

Json encodeDate(Date date)
{
    return formatIsoDate(date);
}

// nlohmann::json keeps object keys in a sorted map, so copying each object into one does the
// sorting. The recursion reaches objects nested in arrays, whose own element order is kept.
nlohmann::json withSortedKeys(const Json& value)
{
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, item] : value.items())
            out[key] = withSortedKeys(item);
        return out;
    }
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const Json& item : value)
            out.push_back(withSortedKeys(item));
        return out;
    }
    // Scalars are copied by their exact type, so an integer is not turned into a float and written
    // differently. Null falls to the default.
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned:
        return value.get<std::uint64_t>();
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return value.get_ref<const std::string&>();
    case Json::value_t::binary:
        return nlohmann::json::binary(value.get_binary());
    default:
        return nullptr;
    }
}

std::optional<Json> parseJson(std::string_view text)
{
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// The reader keeps a reference to `value`, which must outlive it. The error uses m_path because
// `path` has already been moved from.
JsonObjectReader::JsonObjectReader(const Json& value, CodingPath path, const char* typeName)
    : m_value(value), m_path(std::move(path))
{
    if (!value.is_object())
        throw DecodingError(DecodingError::Kind::TypeMismatch, m_path,
                            std::string("Expected to decode ") + typeName + " from an object.");
}

// The pointer leads into the JSON value itself, so it is valid only while that value lives
// unchanged.
const Json* JsonObjectReader::find(const std::string& key) const
{
    auto it = m_value.find(key);
    if (it == m_value.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A key holding null throws KeyNotFound just like a missing one, and the error path includes the
// key.
const Json& JsonObjectReader::require(const std::string& key) const
{
    if (const Json* value = find(key))
        return *value;
    throw DecodingError(DecodingError::Kind::KeyNotFound, pathTo(key),
                        "No value associated with key \"" + key + "\".");
}

// Works on a copy, so one reader can serve many keys without their paths piling up.
CodingPath JsonObjectReader::pathTo(const std::string& key) const
{
    CodingPath path = m_path;
    path.push_back(key);
    return path;
}

bool JsonObjectReader::boolean(const std::string& key) const
{
    return decodeBoolean(require(key), pathTo(key));
}

// Like the other optional getters, gives nothing only for an absent or null key; a present value
// of the wrong type still throws.
std::optional<bool> JsonObjectReader::optionalBoolean(const std::string& key) const
{
    if (const Json* value = find(key))
        return decodeBoolean(*value, pathTo(key));
    return std::nullopt;
}

std::string JsonObjectReader::text(const std::string& key) const
{
    return decodeText(require(key), pathTo(key));
}

std::optional<std::string> JsonObjectReader::optionalText(const std::string& key) const
{
    if (const Json* value = find(key))
        return decodeText(*value, pathTo(key));
    return std::nullopt;
}

std::int64_t JsonObjectReader::integer(const std::string& key) const
{
    return decodeInteger(require(key), pathTo(key));
}

std::optional<std::int64_t> JsonObjectReader::optionalInteger(const std::string& key) const
{
    if (const Json* value = find(key))
        return decodeInteger(*value, pathTo(key));
    return std::nullopt;
}

std::uint32_t JsonObjectReader::unsigned32(const std::string& key) const
{
    // Reading as 64-bit first lets negative and oversized numbers be refused instead of wrapping:
    // 4294967295 passes and 4294967296 throws.
    std::int64_t v = integer(key);
    if (v < 0 || v > std::int64_t{std::numeric_limits<std::uint32_t>::max()})
        throw DecodingError(DecodingError::Kind::DataCorrupted, pathTo(key),
                            "Parsed JSON number <" + std::to_string(v) + "> does not fit in UInt32.");
    return std::uint32_t(v);
}

Uuid JsonObjectReader::uuid(const std::string& key) const
{
    return decodeUuid(require(key), pathTo(key));
}

Date JsonObjectReader::date(const std::string& key) const
{
    return decodeDate(require(key), pathTo(key));
}

std::optional<Date> JsonObjectReader::optionalDate(const std::string& key) const
{
    if (const Json* value = find(key))
        return decodeDate(*value, pathTo(key));
    return std::nullopt;
}

} // namespace ovl
