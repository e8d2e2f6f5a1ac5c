#pragma once

// Which of a copy's X windows the library labels and covers, and how a title carries
// the Space's name. Pure rules on what the window's properties say, so they are
// tested without a display.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovl::shim {

// What _NET_WM_WINDOW_TYPE names, reduced to what the rules need.
enum class WindowType { Normal, Panel, Dialog, Helper, Other };

// _NET_WM_WINDOW_TYPE atom name (without the prefix "_NET_WM_WINDOW_TYPE_") to its kind.
WindowType windowTypeNamed(std::string_view name);

struct WindowFacts {
    bool overrideRedirect = false;
    std::vector<WindowType> types; // in the order the property lists them
    bool transient = false;        // WM_TRANSIENT_FOR is set
    bool modal = false;            // _NET_WM_STATE_MODAL
    int width = 0;
    int height = 0;
};

inline constexpr int kStripHeight = 3;
inline constexpr int kNarrowestLabelledWidth = 160;
inline constexpr int kNarrowestCoveredWidth = 60;
inline constexpr int kLowestCoveredHeight = 40;

// The window's kind as the window manager reads it: the first listed type, else a
// dialog when it is transient for another window, else a normal window.
WindowType effectiveType(const WindowFacts& facts);
// Ordinary windows and dialogs standing on their own get the strip and the title tag:
// not panels, menus, tooltips or other helpers, not dialogs or sheets transient for
// another window, not narrower than 160 pixels.
bool getsLabel(const WindowFacts& facts);
// A locked copy covers every window but helpers and those under 60 × 40 pixels.
bool getsCover(const WindowFacts& facts);

// " · " and the Space's name.
std::string titleTag(std::string_view spaceName);
// The title with the tag appended, or nothing when it needs no change: the title
// already ends with the tag, the title is empty or the name is empty.
std::optional<std::string> taggedTitle(std::string_view title, std::string_view spaceName);

// The app name a notification of the copy carries: the name the app gave (its own
// name when it gave none) with the title tag, as the copy's entry is named.
std::string notificationAppName(std::string_view given, std::string_view appName, std::string_view spaceName);

// The desktop entry id of the copy, which is also its window class: the copy's bundle
// identifier, made of the Space's short id.
std::string copyEntryID(std::string_view shortID);

// What a locked copy's windows are titled instead of their own titles, which may name
// the documents behind the cover: the app's name and the Space's, or the one there is.
std::string lockedTitle(std::string_view appName, std::string_view spaceName);

// UTF-8 text as Latin-1 bytes, for WM_NAME; nothing when a character is outside Latin-1
// or the text is not UTF-8.
std::optional<std::string> latin1From(std::string_view utf8);
std::string utf8FromLatin1(std::string_view latin1);

} // namespace ovl::shim
