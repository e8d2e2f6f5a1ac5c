#include "state/Registry.h"

#include "model/Folders.h"
#include "model/lock/Json.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace ovl {

namespace {

// The registry keeps whole seconds: two Spaces opened within one second read back
// as opened at the same time.
Date wholeSeconds(Date date)
{
    return std::chrono::floor<std::chrono::seconds>(date);
}

std::optional<Date> wholeSeconds(const std::optional<Date>& date)
{
    return date ? std::optional<Date>(wholeSeconds(*date)) : std::nullopt;
}

Space stored(Space space)
{
    space.createdAt = wholeSeconds(space.createdAt);
    space.lastOpenedAt = wholeSeconds(space.lastOpenedAt);
    space.mutedUntil = wholeSeconds(space.mutedUntil);
    if (space.build)
        space.build->builtAt = wholeSeconds(space.build->builtAt);
    return space;
}

// Parsing a registry of many Spaces as one document takes most of a large library's
// start, so its Spaces are parsed and decoded in parts side by side, each part on a
// thread of its own.
constexpr std::size_t kSpacesPerPart = 128;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// Where the JSON value that starts at `at` ends, found by following only its strings
// and brackets; nothing when the text ends inside it. Whether the value is valid is
// the parser's to say.
std::optional<std::size_t> valueEnd(std::string_view text, std::size_t at)
{
    int depth = 0;
    for (bool inString = false; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            if (c == '\\') {
                ++at;
            } else if (c == '"') {
                inString = false;
                if (depth == 0)
                    return at + 1;
            }
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && depth > 0 && --depth == 0)
            return at + 1;
        else if (depth == 0 && (c == '}' || c == ']' || c == ',' || isBlank(c)))
            return at;
    }
    if (depth == 0)
        return text.size();
    return std::nullopt;
}

// The registry's text cut in two: the document with an empty list of Spaces, and the
// text of each Space. When both parse, the whole text is the same document with these
// Spaces. Nothing when the text does not read as one object with one "spaces" list;
// the whole text is then parsed at once, as is any text a part of which fails.
struct SpacesCut {
    std::string document;
    std::vector<std::string_view> spaces;
};

std::optional<SpacesCut> cutOutSpaces(std::string_view text)
{
    std::size_t at = skipBlanks(text, 0);
    if (at >= text.size() || text[at] != '{')
        return std::nullopt;
    std::optional<SpacesCut> cut;
    for (at = skipBlanks(text, at + 1); at < text.size() && text[at] == '"';) {
        const std::size_t keyEnd = text.find('"', at + 1);
        if (keyEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = text.substr(at + 1, keyEnd - at - 1);
        // A key spelt with escapes might name the list too.
        if (key.find('\\') != std::string_view::npos)
            return std::nullopt;
        at = skipBlanks(text, keyEnd + 1);
        if (at >= text.size() || text[at] != ':')
            return std::nullopt;
        at = skipBlanks(text, at + 1);
        if (key == "spaces") {
            if (cut || at >= text.size() || text[at] != '[')
                return std::nullopt;
            cut.emplace();
            cut->document = std::string(text.substr(0, at)) + "[]";
            at = skipBlanks(text, at + 1);
            // An element left empty, as by a comma too many, fails to parse.
            while (at < text.size() && !(text[at] == ']' && cut->spaces.empty())) {
                const auto end = valueEnd(text, at);
                if (!end)
                    return std::nullopt;
                cut->spaces.push_back(text.substr(at, *end - at));
                at = skipBlanks(text, *end);
                if (at >= text.size() || text[at] == ']')
                    break;
                if (text[at] != ',')
                    return std::nullopt;
                at = skipBlanks(text, at + 1);
            }
            if (at >= text.size())
                return std::nullopt;
            cut->document += text.substr(at + 1);
            ++at;
        } else {
            const auto end = valueEnd(text, at);
            if (!end)
                return std::nullopt;
            at = *end;
        }
        at = skipBlanks(text, at);
        if (at >= text.size() || text[at] != ',')
            break;
        at = skipBlanks(text, at + 1);
    }
    return cut;
}

// Parses and decodes the Spaces' texts in parts, each on a thread of its own and the
// first on this one. Throws what the first part to fail threw.
std::vector<Space> decodeSpaces(const std::vector<std::string_view>& texts, std::size_t parts)
{
    std::vector<Space> spaces(texts.size());
    std::vector<std::exception_ptr> failures(parts);
    const auto decodePart = [&](std::size_t part) {
        try {
            const CodingPath path{"spaces"};
            for (std::size_t i = texts.size() * part / parts; i < texts.size() * (part + 1) / parts; ++i) {
                CodingPath elementPath = path;
                elementPath.push_back("Index " + std::to_string(i));
                spaces[i] = Space::fromJson(Json::parse(texts[i]), elementPath);
            }
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t part = 1; part < parts; ++part)
            threads.emplace_back(decodePart, part);
        decodePart(0);
    }
    for (const auto& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return spaces;
}

Registry decodeWhole(std::string_view text)
{
    const Json document = Json::parse(text);
    const JsonObjectReader reader(document, {}, "Registry");
    Registry registry;
    registry.version = reader.integer("version");
    registry.spaces =
        decodeArray(reader.require("spaces"), reader.pathTo("spaces"),
                    [](const Json& value, const CodingPath& path) { return Space::fromJson(value, path); });
    if (const Json* sets = reader.find("sets"))
        registry.sets =
            decodeArray(*sets, reader.pathTo("sets"), [](const Json& value, const CodingPath& path) {
                return SpaceSet::fromJson(value, path);
            });
    if (const Json* focus = reader.find("focus"))
        registry.focus = SetFocus::fromJson(*focus, reader.pathTo("focus"));
    return registry;
}

} // namespace

std::filesystem::path registryFile()
{
    return supportRootURL() / "spaces.json";
}

std::string encodeRegistry(const Registry& registry)
{
    Json document = Json::object();
    document["version"] = registry.version;
    Json spaces = Json::array();
    for (const auto& space : registry.spaces)
        spaces.push_back(stored(space).toJson());
    document["spaces"] = std::move(spaces);
    Json sets = Json::array();
    for (auto set : registry.sets) {
        set.createdAt = wholeSeconds(set.createdAt);
        sets.push_back(set.toJson());
    }
    document["sets"] = std::move(sets);
    if (registry.focus) {
        SetFocus focus = *registry.focus;
        focus.since = wholeSeconds(focus.since);
        document["focus"] = focus.toJson();
    }
    return withSortedKeys(document).dump(2);
}

Registry decodeRegistry(std::string_view text)
{
    if (auto cut = cutOutSpaces(text)) {
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        if (const std::size_t parts = std::min(cores, cut->spaces.size() / kSpacesPerPart); parts > 1) {
            try {
                Registry registry = decodeWhole(cut->document);
                registry.spaces = decodeSpaces(cut->spaces, parts);
                return registry;
            } catch (const std::exception&) {
                // Read again whole, which throws what a fault has always thrown.
            }
        }
    }
    return decodeWhole(text);
}

} // namespace ovl
