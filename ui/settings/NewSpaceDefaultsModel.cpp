/*
 * Supplies the New Space defaults page with its rows and does the work behind them. A switch row
 * names its option by a pointer to member, which withField() uses to change a copy of the options.
 * A folder row carries a function, called once for the path text and again when the folder is
 * shown.
 */
#include "ui/settings/NewSpaceDefaultsModel.h"

#include "model/Folders.h"

#include <exception>

namespace ovl::new_space_defaults {

std::vector<ToggleRow> defaultToggles()
{
    // The page shows the rows in this order. The pointer alone ties a text to its option, so a
    // wrong one would flip another option without an error.
    return {
        {&IsolationOptions::showInTitleBar, "macwindow", "E5484D", "The Space shown in title bars",
         "A strip in the Space colour and a \u201C\u25CF Work\u201D label on every window."},
        {&IsolationOptions::separateCommandLineTools, "apple.terminal.fill", "4A3F42",
         "Separate command-line logins", "Claude Code, Codex and the GitHub CLI sign in once per Space."},
        {&IsolationOptions::bringOverSettings, "square.and.arrow.down.on.square.fill", "8A6BE0",
         "Your settings brought over",
         "Skills, theme, extensions and preferences from the original app. Never logins."},
        {&IsolationOptions::skipKeychainPrompts, "key.fill", "D9A21F", "Logins kept out of the keyring",
         "Electron apps and browsers: no keyring prompts."},
        {&IsolationOptions::separateKeychain, "lock.fill", "3B7FD9", "Separate keyring items",
         "Native apps keep their passwords apart from the original\u2019s."},
        {&IsolationOptions::shareUserFolders, "folder.fill", "2FA37A",
         "Your Desktop, Documents and Downloads shared", "When a Space has a private home folder."},
    };
}

IsolationOptions withField(IsolationOptions options, bool IsolationOptions::*field, bool on)
{
    options.*field = on;
    return options;
}

namespace {

std::filesystem::path spacesDataFolder()
{
    return supportRootURL() / "Spaces";
}

} // namespace

std::vector<FolderRow> whereThingsLive()
{
    std::vector<FolderRow> rows = {
        {"Copies", {}, &applicationsFolderURL, false},
        {"Data", {}, &spacesDataFolder, true},
        {"Command-line logins", {}, &commandLineRootURL, true},
    };
    for (FolderRow& row : rows)
        row.pathText = QString::fromStdString(homeRelativePath(row.folder()));
    return rows;
}

void showInFileManager(const FolderRow& row, const std::function<void(const std::filesystem::path&)>& open)
{
    // Asked once, so the folder made and the folder opened are the same. It stands outside the
    // try, so an exception from it reaches the caller.
    const std::filesystem::path folder = row.folder();
    try {
        if (row.holdsLogins)
            createPrivateFolder(folder);
        else
            createFolder(folder);
    } catch (const std::exception&) {
        // Left to the opening, which finds nothing to show.
    }
    // Reached after a failed creation too. The caller must pass a function, as an empty
    // std::function throws when called.
    open(folder);
}

} // namespace ovl::new_space_defaults
