/*
 * Decides, from an app's engine and the current isolation options, which summary rows and which
 * switches to list, and maps an Option to its field for reading and writing. Nothing is stored
 * here: after setValue the caller asks for both lists again, since a changed option can add a row
 * or enable a switch.
 */
#include "ui/newspace/SeparationRules.h"

namespace ovl::SeparationRules {

std::vector<SummaryRow> summaryRows(AppEngine engine, const IsolationOptions& options)
{
    // SeparationSummary matches its row widgets by title, so each title has to be unique and must
    // not vary with the engine or the options.
    std::vector<SummaryRow> rows{
        {QStringLiteral("Logins, cookies and sessions"),
         QStringLiteral("Sign in to a different account; it stays signed in.")},
        {QStringLiteral("Cache, local storage and settings"),
         QStringLiteral("Kept in its own folder, deleted with the Space.")},
        {QStringLiteral("Its own identity"),
         QStringLiteral("A separate taskbar icon, app switcher entry and notification settings.")},
    };
    if (engine == AppEngine::Native)
        rows.push_back(
            {QStringLiteral("Private settings folders and keyring items"),
             QStringLiteral("Preferences, app data and saved passwords never mix with the original.")});
    if (options.separateCommandLineTools)
        rows.push_back({QStringLiteral("Command-line logins"),
                        QStringLiteral("Claude Code, Codex and gh started from it sign in as this Space.")});
    return rows;
}

std::vector<Switch> switches(AppEngine engine, const IsolationOptions& options)
{
    // Labels must not depend on the options, because SeparationSummary reads them once, with
    // default options.
    std::vector<Switch> result{
        {Option::separateCommandLineTools,
         QStringLiteral("Separate command-line logins (Claude Code, Codex, GitHub CLI)")},
    };
    const bool native = engine == AppEngine::Native;
    if (native) {
        result.push_back({Option::separateKeychain, QStringLiteral("Separate keyring items")});
    } else {
        result.push_back({Option::skipKeychainPrompts,
                          QStringLiteral("Keep saved logins out of the keyring (no keyring prompts)")});
        result.push_back({Option::privateHomeFolder, QStringLiteral("Private home folder too (strict)")});
    }
    // The third field is enabled. For a Chromium app it is false while privateHomeFolder is off
    // and true once it is on; for a native app it is true either way. Disabling the switch leaves
    // the stored shareUserFolders value alone.
    result.push_back({Option::shareUserFolders,
                      QStringLiteral("Share Desktop, Documents and Downloads with your own home folder"),
                      native || options.privateHomeFolder});
    return result;
}

bool value(const IsolationOptions& options, Option option)
{
    switch (option) {
    case Option::separateCommandLineTools:
        return options.separateCommandLineTools;
    case Option::separateKeychain:
        return options.separateKeychain;
    case Option::skipKeychainPrompts:
        return options.skipKeychainPrompts;
    case Option::privateHomeFolder:
        return options.privateHomeFolder;
    case Option::shareUserFolders:
        return options.shareUserFolders;
    }
    // Reached only if option holds a value outside the enumeration.
    return false;
}

void setValue(IsolationOptions& options, Option option, bool on)
{
    // Writes just the one field: turning privateHomeFolder off does not reset shareUserFolders.
    switch (option) {
    case Option::separateCommandLineTools:
        options.separateCommandLineTools = on;
        break;
    case Option::separateKeychain:
        options.separateKeychain = on;
        break;
    case Option::skipKeychainPrompts:
        options.skipKeychainPrompts = on;
        break;
    case Option::privateHomeFolder:
        options.privateHomeFolder = on;
        break;
    case Option::shareUserFolders:
        options.shareUserFolders = on;
        break;
    }
}

} // namespace ovl::SeparationRules
