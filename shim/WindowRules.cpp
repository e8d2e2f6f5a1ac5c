/*
 * Decides from a window's properties whether it gets a label or a cover, and builds the texts that
 * carry the Space's name. Type names become kinds through windowTypeNamed, effectiveType settles
 * on one kind, and getsLabel and getsCover judge that kind together with flags and size. The title
 * functions share titleTag, so a tag once added is recognised later. Two converters translate
 * between UTF-8 and Latin-1. Nothing here keeps state, so calls may come in any order.
 */
#include "WindowRules.h"

#include "ShimText.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ovl::shim {

WindowType windowTypeNamed(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, WindowType>, 14> kTypes = {{
        {"NORMAL", WindowType::Normal},
        {"UTILITY", WindowType::Panel},
        {"TOOLBAR", WindowType::Panel},
        {"DIALOG", WindowType::Dialog},
        {"MENU", WindowType::Helper},
        {"POPUP_MENU", WindowType::Helper},
        {"DROPDOWN_MENU", WindowType::Helper},
        {"TOOLTIP", WindowType::Helper},
        {"NOTIFICATION", WindowType::Helper},
        {"COMBO", WindowType::Helper},
        {"DND", WindowType::Helper},
        {"SPLASH", WindowType::Helper},
        {"DOCK", WindowType::Helper},
        {"DESKTOP", WindowType::Helper},
    }};
    for (const auto& [typeName, type] : kTypes)
        if (typeName == name)
            return type;
    // An unlisted name becomes Other, which effectiveType passes over in favour of a later type.
    return WindowType::Other;
}

WindowType effectiveType(const WindowFacts& facts)
{
    // The window manager takes the first type it knows.
    for (WindowType type : facts.types)
        if (type != WindowType::Other)
            return type;
    // Reached with an empty list too, so the result is never Other.
    return facts.transient ? WindowType::Dialog : WindowType::Normal;
}

bool getsLabel(const WindowFacts& facts)
{
    if (facts.overrideRedirect)
        return false;
    // A dialog that belongs to no other window stands on its own in the taskbar, often
    // as the app's first window (a setup wizard, a server list): nothing else there says
    // which Space it is. One transient for another window goes with that window's label.
    const WindowType type = effectiveType(facts);
    if (type != WindowType::Normal && !(type == WindowType::Dialog && !facts.transient))
        return false;
    // Only windows that list a normal type can still be transient here; a modal one is left out
    // like a dialog.
    if (facts.transient && facts.modal)
        return false;
    return facts.width >= kNarrowestLabelledWidth;
}

bool getsCover(const WindowFacts& facts)
{
    if (facts.overrideRedirect || effectiveType(facts) == WindowType::Helper)
        return false;
    return facts.width >= kNarrowestCoveredWidth && facts.height >= kLowestCoveredHeight;
}

std::string titleTag(std::string_view spaceName)
{
    return " \u00b7 " + std::string(spaceName);
}

std::optional<std::string> taggedTitle(std::string_view title, std::string_view spaceName)
{
    if (title.empty() || spaceName.empty())
        return std::nullopt;
    const std::string tag = titleTag(spaceName);
    // Tagging a tagged title again changes nothing, so tags can't pile up: "Notes · Work" stays as
    // it is for the Space "Work".
    if (endsWith(title, tag))
        return std::nullopt;
    return std::string(title) + tag;
}

std::string notificationAppName(std::string_view given, std::string_view appName, std::string_view spaceName)
{
    const std::string_view name = given.empty() ? appName : given;
    if (name.empty())
        return std::string(spaceName);
    // Nothing from taggedTitle means the name already has the tag or there is no Space name;
    // either way it goes out as is.
    return taggedTitle(name, spaceName).value_or(std::string(name));
}

std::string copyEntryID(std::string_view shortID)
{
    return "com.quillfen.Ombrivel.space." + std::string(shortID);
}

std::string lockedTitle(std::string_view appName, std::string_view spaceName)
{
    if (appName.empty() || appName == spaceName)
        return std::string(spaceName);
    if (spaceName.empty())
        return std::string(appName);
    return std::string(appName) + titleTag(spaceName);
}

std::optional<std::string> latin1From(std::string_view utf8)
{
    if (!isValidUtf8(utf8))
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out.push_back(char(byte));
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            // The lead byte gives the top two bits, the next byte the low six: C3 A9 gives C0 | 29
            // = E9.
            out.push_back(char(((byte & 0x03) << 6) | (next & 0x3F)));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string utf8FromLatin1(std::string_view latin1)
{
    std::string out;
    for (char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            // The reverse split: E9 becomes C3 and A9.
            out.push_back(char(0xC0 | (byte >> 6)));
            out.push_back(char(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

} // namespace ovl::shim
