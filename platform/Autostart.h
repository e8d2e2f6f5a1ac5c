#pragma once

#include <filesystem>

namespace ovl::platform {

// Ombrivel's login item: a desktop entry in the user's autostart folder that
// starts the program with "--login-item" when the user logs in.
class Autostart {
public:
    enum class Status {
        NotRegistered, // no entry
        Enabled,       // an entry that starts this program and is switched on
        SwitchedOff,   // an entry the user switched off in the desktop's settings; the
                       // user's to switch on again, as an item awaiting approval would be
        Disabled,      // an entry the desktop will not start (switched off by the user,
                       // or naming a program that is no longer this one)
    };

    // ${XDG_CONFIG_HOME}/autostart/com.quillfen.Ombrivel.desktop.
    static std::filesystem::path entryFile();

    // The argument that tells a start at login.
    static constexpr const char* kLoginItemArgument = "--login-item";

    // `program` is the executable the entry starts (the running Ombrivel).
    static Status status(const std::filesystem::path& program);
    // Writes the entry (atomically). Throws FileError.
    static void enable(const std::filesystem::path& program);
    // Removes the entry; nothing to do when there is none. Throws FileError.
    static void disable();
};

} // namespace ovl::platform
