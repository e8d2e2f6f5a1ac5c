/*
 * Translates between AppPage values and their texts by scanning one shared table, so the two
 * directions cannot disagree.
 */
#include "shell/AppPage.h"

#include <array>
#include <utility>

namespace ovl {

namespace {

// The size is spelled out: a thirteenth entry does not compile until it is raised. A page missing
// here gets an empty text from rawValue.
constexpr std::array<std::pair<AppPage, std::string_view>, 12> pages{{
    {AppPage::updates, "updates"},
    {AppPage::sets, "sets"},
    {AppPage::lock, "lock"},
    {AppPage::shortcuts, "shortcuts"},
    {AppPage::notifications, "notifications"},
    {AppPage::links, "links"},
    {AppPage::terminal, "terminal"},
    {AppPage::backups, "backups"},
    {AppPage::automation, "automation"},
    {AppPage::storage, "storage"},
    {AppPage::general, "general"},
    {AppPage::spaces, "spaces"},
}};

} // namespace

std::string_view rawValue(AppPage page)
{
    for (const auto& [candidate, text] : pages)
        if (candidate == page)
            return text;
    return {};
}

std::optional<AppPage> appPageFromRawValue(std::string_view text)
{
    for (const auto& [page, candidate] : pages)
        if (candidate == text)
            return page;
    return std::nullopt;
}

} // namespace ovl
