#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace ovl::platform {

// GNOME's custom keyboard shortcuts (its Settings › Keyboard › Custom Shortcuts): each
// runs a command whatever window is in front, Wayland or X11. GNOME offers Ombrivel no
// other way to hear a key from any app, so with the user's consent Ombrivel adds one
// custom shortcut per hot key, running Ombrivel with the hot key's link; the user's
// own custom shortcuts are left as they are.
class GnomeShortcuts {
public:
    struct Binding {
        QString id;      // which hot key: letters, digits and dashes
        QString name;    // shown in GNOME's list
        QString command; // run as GNOME runs it: the program and its link
        QString keys;    // "<Control><Alt>1"

        bool operator==(const Binding&) const = default;
    };

    // Whether GNOME's keyboard settings are installed to be written.
    static bool isAvailable();
    // The custom shortcuts Ombrivel added, in GNOME's order.
    static std::vector<Binding> ours();
    // Makes Ombrivel's custom shortcuts exactly `bindings`: adds and updates them, and
    // removes those of Ombrivel's that the list no longer holds.
    static void replaceOurs(const std::vector<Binding>& bindings);

    // The keys as GNOME writes them, for an X keysym and X modifier mask.
    static QString keys(std::uint32_t keysym, std::uint16_t x11Modifiers);
};

} // namespace ovl::platform
