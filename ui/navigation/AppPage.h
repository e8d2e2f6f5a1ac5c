#pragma once

#include <optional>
#include <string_view>

namespace ovl {

// The feature and settings pages of the main window, in their order.
enum class AppPage {
    updates,
    sets,
    lock,
    shortcuts,
    notifications,
    links,
    terminal,
    backups,
    automation,
    storage,
    general,
    spaces,
};

std::string_view rawValue(AppPage page);
// The page's name in its header, the sidebar and the window's title.
std::string_view title(AppPage page);
// Only the exact raw text of a page gives it.
std::optional<AppPage> appPageFromRawValue(std::string_view text);

} // namespace ovl
