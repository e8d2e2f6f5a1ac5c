#pragma once

#include "model/lock/RawValue.h"

#include <array>
#include <optional>
#include <string_view>

namespace ovl {

// The terminal app that opens a Space's command line. Declared here because the
// preferences store it; the command-line tool is its user.
enum class TerminalApp { Terminal, ITerm };

inline constexpr std::array<TerminalApp, 2> allTerminalApps = {TerminalApp::Terminal, TerminalApp::ITerm};

inline constexpr std::array<std::string_view, 2> terminalAppTexts = {"terminal", "iterm"};

inline std::string_view rawValue(TerminalApp app)
{
    return terminalAppTexts[std::size_t(app)];
}

inline std::optional<TerminalApp> terminalAppFromRawValue(std::string_view text)
{
    return enumFromRawValue<TerminalApp>(terminalAppTexts, text);
}

} // namespace ovl
