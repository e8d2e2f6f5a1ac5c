#pragma once

#include <array>
#include <optional>

namespace ovl {

// The steps of a build, in the order they run. (`registration` is the step that
// installs and registers the copy; "register" is a word of the language.)
enum class BuildStep : int { prepare = 0, copy = 1, identity = 2, icon = 3, sign = 4, registration = 5 };
inline constexpr std::array<BuildStep, 6> kAllBuildSteps = {BuildStep::prepare,  BuildStep::copy,
                                                            BuildStep::identity, BuildStep::icon,
                                                            BuildStep::sign,     BuildStep::registration};
// The step of an integer; nothing outside 0 to 5.
std::optional<BuildStep> buildStepFromInt(int value);

} // namespace ovl
