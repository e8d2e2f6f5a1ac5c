#pragma once

#include "platform/GnomeShortcuts.h"
#include "services/HotKeyCenter.h"

#include <QString>

#include <vector>

namespace ovl {

class AppState;

// Where the session keeps Ombrivel's shortcuts from reaching every app (a Wayland
// desktop without the shortcut portal), the desktop's own keyboard settings can run
// them: each hot key as a command that starts Ombrivel with the hot key's link. GNOME's
// are written for the user who agrees; elsewhere the Shortcuts page shows the
// commands to bind by hand.
namespace desktop_shortcuts {

using Binding = platform::GnomeShortcuts::Binding;

// Every registered hot key as a desktop shortcut: the switcher, the Spaces (while
// their shortcuts are on) and the Sets, in the hot-key list's order. `program` is
// Ombrivel's own path.
std::vector<Binding> bindings(const AppState& state, const QString& program);

// `program` followed by `link`, as desktops split a command: the path quoted when it
// holds anything but plain characters.
QString command(const QString& program, const QString& link);

// What the Shortcuts page says of the session, and offers.
struct Hint {
    bool shows = false; // the shortcuts do not reach every app by themselves
    QString text;
    bool offersGnome = false; // GNOME's settings can take them
    QString gnomeButton;
    std::vector<Binding> commands; // to bind by hand where GNOME's cannot be written
};

inline const QString kAddToGnome = QStringLiteral("Add to GNOME Shortcuts");
inline const QString kUpdateGnome = QStringLiteral("Update GNOME Shortcuts");

// `reach` is the hot-key centre's own; `gnome` whether GNOME's keyboard settings can
// be written; `wanted` the bindings now; `ours` those GNOME holds for Ombrivel.
Hint makeHint(HotKeyCenter::Reach reach, bool gnome, const std::vector<Binding>& wanted,
              const std::vector<Binding>& ours);
Hint makeHint(const AppState& state);

// Writes GNOME's custom shortcuts from the hot keys now: the user's "Add" on the page.
void addToGnome(const AppState& state);
// Keeps the custom shortcuts the user let Ombrivel add in step with its hot keys;
// nothing where none were added.
void keepGnomeInStep(const AppState& state);

} // namespace desktop_shortcuts
} // namespace ovl
