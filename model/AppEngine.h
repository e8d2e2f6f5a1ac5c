#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ovl {

// The kind of the original app; decides the copy's launch arguments and environment.
enum class AppEngine { Electron, Chromium, Native };

inline constexpr std::array<AppEngine, 3> kAllAppEngines = {AppEngine::Electron, AppEngine::Chromium,
                                                            AppEngine::Native};
// Raw texts in case order.
inline constexpr std::array<std::string_view, 3> kAppEngineTexts = {"electron", "chromium", "native"};
std::string_view rawValue(AppEngine engine);
std::optional<AppEngine> appEngineFromRawValue(std::string_view text);

} // namespace ovl
