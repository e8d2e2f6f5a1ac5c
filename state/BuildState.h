#pragma once

#include "builder/BuildStep.h"

#include <string>
#include <utility>

namespace ovl {

// What a Space's build is doing: running at a step, or failed with the error's text
// and the build log (empty when there is none).
struct BuildState {
    enum class Kind { building, failed };
    Kind kind = Kind::building;
    BuildStep step = BuildStep::prepare;
    std::string message;
    std::string log;

    static BuildState building(BuildStep step) { return {Kind::building, step, {}, {}}; }
    static BuildState failed(std::string message, std::string log)
    {
        return {Kind::failed, BuildStep::prepare, std::move(message), std::move(log)};
    }
    bool isBuilding() const { return kind == Kind::building; }
    bool operator==(const BuildState& other) const
    {
        return kind == other.kind &&
               (kind == Kind::building ? step == other.step : message == other.message && log == other.log);
    }
};

} // namespace ovl
