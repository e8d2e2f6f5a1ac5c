#include "ui/navigation/AppPage.h"

#include <array>

namespace ovl {

namespace {

struct PageTexts {
    AppPage page;
    std::string_view rawValue;
    std::string_view title;
};

constexpr std::array<PageTexts, 12> pages{{
    {AppPage::updates, "updates", "Updates"},
    {AppPage::sets, "sets", "Space Sets"},
    {AppPage::lock, "lock", "App Lock"},
    {AppPage::shortcuts, "shortcuts", "Shortcuts"},
    {AppPage::notifications, "notifications", "Notifications"},
    {AppPage::links, "links", "Sign-in Links"},
    {AppPage::terminal, "terminal", "Terminal"},
    {AppPage::backups, "backups", "Backups"},
    {AppPage::automation, "automation", "Automation"},
    {AppPage::storage, "storage", "Storage"},
    {AppPage::general, "general", "General"},
    {AppPage::spaces, "spaces", "New Spaces"},
}};

} // namespace

std::string_view rawValue(AppPage page)
{
    for (const PageTexts& texts : pages)
        if (texts.page == page)
            return texts.rawValue;
    return {};
}

std::string_view title(AppPage page)
{
    for (const PageTexts& texts : pages)
        if (texts.page == page)
            return texts.title;
    return {};
}

std::optional<AppPage> appPageFromRawValue(std::string_view text)
{
    for (const PageTexts& texts : pages)
        if (texts.rawValue == text)
            return texts.page;
    return std::nullopt;
}

} // namespace ovl
