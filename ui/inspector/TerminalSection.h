#pragma once

#include "model/Space.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace ovl::terminal_section {

// What the Terminal card says of a Space's command-line logins, and the command that
// runs Claude Code as the Space in any terminal.
struct Texts {
    QString title;
    QString detail;
    QString command;   // shown in the card and copied as it is shown
    QString openTitle; // "Open Terminal as <name>"
};
Texts texts(const Space& space);

// The items of the "Run…" menu, in order, a divider before the last: each opens the
// Space's terminal running its command, the last copies the set-up line instead.
struct RunItem {
    QString title;
    std::optional<std::string> command; // none: copy the set-up line
};
const std::vector<RunItem>& runItems();

inline const QString kCopy = QStringLiteral("Copy");
inline const QString kRun = QStringLiteral("Run\u2026");

} // namespace ovl::terminal_section
