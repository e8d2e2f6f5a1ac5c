#pragma once

#include "model/AppEngine.h"
#include "model/IsolationOptions.h"

#include <QString>

#include <vector>

// What the "What this Space keeps separate" group lists for an app's engine and the
// options as they stand, and which advanced switches it offers.
namespace ovl::SeparationRules {

struct SummaryRow {
    QString title;
    QString detail;

    bool operator==(const SummaryRow&) const = default;
};

// The three rows every Space has, then the private Library for a native app, then
// the command-line logins while they are kept separate.
std::vector<SummaryRow> summaryRows(AppEngine engine, const IsolationOptions& options);

// The option an advanced switch edits.
enum class Option {
    separateCommandLineTools,
    separateKeychain,
    skipKeychainPrompts,
    privateHomeFolder,
    shareUserFolders
};

struct Switch {
    Option option;
    QString label;
    bool enabled = true;

    bool operator==(const Switch&) const = default;
};

// Command-line logins first; then "Separate Keychain items" for a native app, or the
// Keychain prompts and the strict private home for the others; the shared user
// folders last, which the others can change only while the home is private.
std::vector<Switch> switches(AppEngine engine, const IsolationOptions& options);

bool value(const IsolationOptions& options, Option option);
void setValue(IsolationOptions& options, Option option, bool on);

} // namespace ovl::SeparationRules
