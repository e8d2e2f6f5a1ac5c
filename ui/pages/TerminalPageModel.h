#pragma once

#include "model/Space.h"

#include <QString>

#include <optional>
#include <vector>

namespace ovl {

enum class SpaceSort;

// What the Terminal page shows: the ombrix command's state, the PATH warning, the
// examples and a row per Space.
namespace terminal_page {

inline const QString kToolTitle = QStringLiteral("The ombrix command");
inline const QString kInstalledDetail = QStringLiteral("Installed in ~/.local/bin.");
inline const QString kNotInstalledDetail =
    QStringLiteral("Run any tool as any Space from the terminal you already use.");
inline const QString kInstall = QStringLiteral("Install");
inline const QString kRemove = QStringLiteral("Remove");
inline const QString kPathWarningTitle = QStringLiteral("~/.local/bin isn\u2019t on your PATH");
inline const QString kAddToPath = QStringLiteral("Add to PATH");
inline const QString kTerminalTitle = QStringLiteral("Open terminal windows in");
inline const QString kTerminalDetail =
    QStringLiteral("For \u201COpen Terminal as \u2026\u201D on each Space.");
inline const QString kNoTerminal = QStringLiteral("No terminal found");
inline const QString kHowToUse = QStringLiteral("How to use it");
inline const QString kOpenAs = QStringLiteral("Open a Terminal as");
inline const QString kCopyCommand = QStringLiteral("Copy Command");
inline const QString kOpenTerminal = QStringLiteral("Open Terminal");
inline const QString kAdded = QStringLiteral("Added. Open a new Terminal window to use ombrix.");
inline const QString kFootnote = QStringLiteral(
    "Tabs get the Space\u2019s name as their title everywhere, and its colour in WezTerm. Each "
    "Space keeps its config, keys and history in ~/.ombrix/<space>.");

struct Example {
    QString description;
    QString command;
};
const std::vector<Example>& examples();

// The line last worth telling, and whether it tells of a failure.
struct Message {
    QString text;
    bool isError = false;
    bool operator==(const Message&) const = default;
};

// The page's own state: read when it is made and after its actions.
struct ToolState {
    bool installed = false;
    std::optional<bool> onPath; // none until the login shell answered
    bool checking = false;      // a PATH check after "Add to PATH" is under way
    std::optional<Message> message;
};

struct Row {
    Space space;
    QString title;  // the display name
    QString detail; // "~/.ombrix/<slug>"
};

struct Model {
    QString toolDetail;
    bool installed = false;
    bool showsPathWarning = false;
    QString pathWarningDetail; // names the file "Add to PATH" writes
    bool addToPathEnabled = true;
    std::optional<Message> message;
    std::vector<Row> rows; // none: the section is left out
};

// `profile` is the start-up file "Add to PATH" writes, as the user knows it ("~/.profile").
Model makeModel(const std::vector<Space>& spaces, SpaceSort sort, const ToolState& tool,
                const QString& profile);

// A path under the home folder written with "~".
QString homeRelative(const QString& path);

} // namespace terminal_page
} // namespace ovl
