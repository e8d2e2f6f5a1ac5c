#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ovl::platform {

// The desktop's settings pages that Ombrivel hands the user over to.
class SystemSettings {
public:
    // One way to open a settings page: a program looked up on PATH and its arguments.
    struct Opener {
        std::string program;
        std::vector<std::string> arguments;
    };

    // The desktop's notification settings, in the order they are tried: GNOME's
    // Settings, then KDE's System Settings. Neither takes an application to show,
    // so the page shows every application.
    static std::vector<Opener> notificationSettingsOpeners();
    // The desktop's list of programs started at login, in the order they are tried:
    // GNOME's Startup Applications, GNOME Tweaks, KDE's Autostart, Xfce's Session.
    static std::vector<Opener> loginItemSettingsOpeners();

    // Starts the first opener whose program is installed and starts; later ones are
    // tried only when an earlier one cannot be started. False when none started.
    static bool open(const std::vector<Opener>& openers);
};

} // namespace ovl::platform
