#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace ovl {

// The feature and settings pages the main window can show in its detail column, in
// their order. Each has a fixed identifier text (its raw value, which the
// "settings" command of the URL scheme names), the texts and colours of its header,
// and the keywords a search finds it by.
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

// Every page, in the order above.
inline constexpr std::array<AppPage, 12> kAllAppPages{
    AppPage::updates,       AppPage::sets,    AppPage::lock,     AppPage::shortcuts,
    AppPage::notifications, AppPage::links,   AppPage::terminal, AppPage::backups,
    AppPage::automation,    AppPage::storage, AppPage::general,  AppPage::spaces,
};

std::string_view rawValue(AppPage page);
// The page's name in its header, the sidebar and the window's title.
std::string_view title(AppPage page);
// One sentence or two under the title in the page's header.
std::string_view subtitle(AppPage page);
// The name of the page's symbol.
std::string_view symbol(AppPage page);
// The page's accent colour: six upper-case hexadecimal digits, no "#".
std::string_view colorHex(AppPage page);
// The lower-case words a search finds the page by, in their order.
std::span<const std::string_view> keywords(AppPage page);

// Whether a search finds the page: an empty query finds every page; otherwise the
// page's lower-cased title or one of its keywords must contain the query as it
// stands. Callers pass the search text trimmed and lower-cased; the subtitle is not
// searched.
bool matches(AppPage page, std::string_view query);

// Only the exact raw text of a page gives it.
std::optional<AppPage> appPageFromRawValue(std::string_view text);

} // namespace ovl
