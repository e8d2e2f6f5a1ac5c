#pragma once

#include <string>
#include <string_view>

namespace ovl {

// The terminal emulator that opens a Space's command line, as the preferences store
// it. "terminal" names the distribution's standard terminal (x-terminal-emulator);
// "iterm", which earlier versions also wrote, names a terminal that does not exist
// here and reads as the standard one. A chosen emulator is stored by its desktop id
// ("org.gnome.Terminal.desktop") or as "$TERMINAL": earlier versions read any value
// they do not know as the standard terminal, so going back loses nothing but the choice.
struct TerminalApp {
    static constexpr std::string_view kStandardID = "terminal";
    static constexpr std::string_view kEnvironmentID = "$TERMINAL";

    std::string id{kStandardID};

    static TerminalApp standard() { return {}; }
    static TerminalApp fromRawValue(std::string_view text)
    {
        if (text.empty() || text == "iterm")
            return standard();
        return {std::string(text)};
    }
    std::string_view rawValue() const { return id; }
    bool isStandard() const { return id == kStandardID; }

    friend bool operator==(const TerminalApp&, const TerminalApp&) = default;
};

} // namespace ovl
