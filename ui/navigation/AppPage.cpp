/*
 * Keeps the fixed texts, colours and search words of the feature and settings pages in one
 * constant table. The accessors index that table by the page's enum number, which a compile-time
 * check ties to the row order. matches() searches a page's title and keywords, and
 * appPageFromRawValue() goes the other way, from identifier text to page. The table and its texts
 * are constants, so the returned views and spans stay valid for the whole run.
 */
#include "ui/navigation/AppPage.h"

#include <algorithm>
#include <string>

namespace ovl {

namespace {

using namespace std::string_view_literals;

// Keywords are compared as written with a lower-case query, so entries in these tables must be
// lower-case. A query matches when it is part of a keyword, not the reverse: "upgrade" finds
// "upgrade app", but "upgrade my app" does not.
constexpr std::array kUpdatesKeywords{"update"sv,      "version"sv, "new version"sv,
                                      "download"sv,    "rebuild"sv, "outdated"sv,
                                      "upgrade app"sv, "release"sv, "check"sv};
constexpr std::array kSetsKeywords{"set"sv,       "group"sv,   "focus"sv,     "do not disturb"sv,
                                   "work mode"sv, "profile"sv, "workspace"sv, "together"sv,
                                   "context"sv,   "switch"sv};
constexpr std::array kLockKeywords{"lock"sv,    "touch id"sv,    "password"sv,    "passcode"sv,
                                   "pin"sv,     "privacy"sv,     "hide"sv,        "secure"sv,
                                   "protect"sv, "apple watch"sv, "biometric"sv,   "cover"sv,
                                   "pattern"sv, "question"sv,    "fingerprint"sv, "keypad"sv};
// A phrase is found only in its own word order: "option command" matches, "command option" does
// not.
constexpr std::array kShortcutsKeywords{"keys"sv,           "hotkey"sv, "keyboard"sv, "switcher"sv, "jump"sv,
                                        "option command"sv, "record"sv, "order"sv,    "number"sv};
constexpr std::array kNotificationsKeywords{"mute"sv,  "unmute"sv, "alerts"sv, "banners"sv,
                                            "badge"sv, "quiet"sv,  "sound"sv,  "do not disturb"sv};
// The title is spelt "Sign-in Links", so the form with a blank needs its own entry.
constexpr std::array kLinksKeywords{"sign in"sv,  "login"sv, "browser"sv,   "url"sv,  "scheme"sv,
                                    "redirect"sv, "oauth"sv, "claude://"sv, "loan"sv, "lend"sv};
// Short words also hit inside longer ones elsewhere: "gh" finds this page, and General through
// "light".
constexpr std::array kTerminalKeywords{"cli"sv,         "command line"sv, "ombrix"sv, "shell"sv,
                                       "claude code"sv, "codex"sv,        "gh"sv,     "github"sv,
                                       "iterm"sv,       "path"sv,         "zsh"sv};
// A blank is compared like a letter, so "backup" and "back up" are two entries.
constexpr std::array kBackupsKeywords{"backup"sv, "back up"sv, "restore"sv,   "export"sv, "import"sv,
                                      "file"sv,   ".ombrix"sv, "duplicate"sv, "move"sv};
constexpr std::array kAutomationKeywords{"shortcuts app"sv, "raycast"sv,   "alfred"sv,
                                         "script"sv,        "url"sv,       "link"sv,
                                         "ombrivel://"sv,   "deep link"sv, "automate"sv};
constexpr std::array kStorageKeywords{"disk"sv,      "space used"sv,        "size"sv, "cache"sv, "clear"sv,
                                      "uninstall"sv, "remove everything"sv, "data"sv, "clean"sv};
// The Linux desktop's words for where Ombrivel shows (taskbar, tray) are found too.
constexpr std::array kGeneralKeywords{"login"sv,    "startup"sv,    "dock"sv,    "menu bar"sv, "taskbar"sv,
                                      "tray"sv,     "appearance"sv, "dark"sv,    "light"sv,    "theme"sv,
                                      "delete"sv,   "welcome"sv,    "support"sv, "help"sv,     "bug"sv,
                                      "feedback"sv, "privacy"sv};
constexpr std::array kSpacesKeywords{
    "defaults"sv,  "new space"sv, "title bar"sv, "keychain"sv, "keyring"sv,  "home folder"sv, "desktop"sv,
    "documents"sv, "downloads"sv, "folders"sv,   "where"sv,    "location"sv, "isolation"sv};

// One row of the table. The views and the span own nothing; they point at literals and at the
// constexpr keyword arrays above, which last as long as the program.
struct PageEntry {
    AppPage page;
    std::string_view rawValue;
    std::string_view title;
    std::string_view symbol;
    std::string_view colorHex;
    std::string_view subtitle;
    std::span<const std::string_view> keywords;
};

// A new page needs its enumerator, a row at the same position, a larger array size here and an
// entry in kAllAppPages. The check below walks the rows, not the enumerators, so it does not
// notice an enumerator added at the end without a row.
constexpr std::array<PageEntry, 12> kPages{{
    {AppPage::updates, "updates", "Updates", "arrow.triangle.2.circlepath", "3BA6D9",
     "Ombrivel itself, and copies whose original app was updated.", kUpdatesKeywords},
    {AppPage::sets, "sets", "Space Sets", "rectangle.stack.fill", "1FA2A8",
     "Group the Spaces you use together. Open, quit or mute them at once, or let Do Not Disturb switch "
     "them for you.",
     kSetsKeywords},
    {AppPage::lock, "lock", "App Lock", "lock.fill", "4F5BD5",
     "Keep a Space covered until you unlock it your way: fingerprint, a PIN, a pattern, a password or a "
     "security "
     "question, however it\u2019s opened.",
     kLockKeywords},
    {AppPage::shortcuts, "shortcuts", "Shortcuts", "keyboard.fill", "3B7FD9",
     "Jump to any Space from any app, without signing out.", kShortcutsKeywords},
    {AppPage::notifications, "notifications", "Notifications", "bell.badge.fill", "E0569B",
     "Every banner says which Space it came from. Mute one when you need quiet.", kNotificationsKeywords},
    {AppPage::links, "links", "Sign-in Links", "link", "8A6BE0",
     "Lend browser sign-in links to a Space while you sign in, then give them back.", kLinksKeywords},
    {AppPage::terminal, "terminal", "Terminal", "apple.terminal.fill", "4A3F42",
     "Claude Code, Codex and the GitHub CLI, signed in once per Space.", kTerminalKeywords},
    {AppPage::backups, "backups", "Backups", "archivebox.fill", "2FA37A",
     "Save a Space, logins and all, to a file. Bring it back with a double-click.", kBackupsKeywords},
    {AppPage::automation, "automation", "Automation", "bolt.fill", "D9A21F",
     "Drive your Spaces from links, D-Bus calls, keyboard shortcuts or a script.", kAutomationKeywords},
    {AppPage::storage, "storage", "Storage", "internaldrive.fill", "6C7CF0",
     "Copies share disk space with the originals where the file system makes reflinks. Only each "
     "Space\u2019s data counts.",
     kStorageKeywords},
    {AppPage::general, "general", "General", "gearshape.fill", "8E8486",
     "How Ombrivel looks and where you find it.", kGeneralKeywords},
    {AppPage::spaces, "spaces", "New Spaces", "slider.horizontal.3", "E5484D",
     "What every new copy starts with, and where things live.", kSpacesKeywords},
}};

// The table is looked up by a page's number.
constexpr bool inDeclaredOrder()
{
    // A row left out leaves a value-initialised entry at the end: its page is updates, number 0,
    // where 11 is expected, and the build stops.
    for (std::size_t i = 0; i < kPages.size(); ++i)
        if (kPages[i].page != static_cast<AppPage>(i))
            return false;
    return true;
}
static_assert(inDeclaredOrder());

const PageEntry& entry(AppPage page)
{
    // lock is the third enumerator, number 2, and so reads kPages[2]. The index is not
    // range-checked, so page has to be a declared enumerator.
    return kPages[static_cast<std::size_t>(page)];
}

// Titles are plain ASCII, so lower-casing them letter by letter is the whole rule.
std::string lowerCased(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower;
}

} // namespace

std::string_view rawValue(AppPage page)
{
    return entry(page).rawValue;
}

std::string_view title(AppPage page)
{
    return entry(page).title;
}

std::string_view subtitle(AppPage page)
{
    return entry(page).subtitle;
}

std::string_view symbol(AppPage page)
{
    return entry(page).symbol;
}

std::string_view colorHex(AppPage page)
{
    return entry(page).colorHex;
}

std::span<const std::string_view> keywords(AppPage page)
{
    return entry(page).keywords;
}

bool matches(AppPage page, std::string_view query)
{
    if (query.empty())
        return true;
    // Only the title is lower-cased here, not the query: "lock" is found in "app lock", while
    // "Lock" finds nothing.
    if (lowerCased(title(page)).find(query) != std::string::npos)
        return true;
    // The subtitle plays no part: "logins" stands in that of Backups but in no title or keyword,
    // so it finds no page.
    const auto found = keywords(page);
    return std::any_of(found.begin(), found.end(), [&](std::string_view keyword) {
        return keyword.find(query) != std::string_view::npos;
    });
}

std::optional<AppPage> appPageFromRawValue(std::string_view text)
{
    // Raw values differ from row to row, so the first hit is the only one. "Updates" with a
    // capital and an empty text both give none.
    for (const PageEntry& page : kPages)
        if (page.rawValue == text)
            return page.page;
    return std::nullopt;
}

} // namespace ovl
