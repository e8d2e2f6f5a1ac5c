#pragma once

#include "ProcessTable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ovl::platform {

// The variable a Space's launcher exports; every process of the copy inherits it.
inline constexpr std::string_view kSpaceIdVariable = "OVL_SPACE_ID";
// The Space's folder, which the launcher exports beside the id.
inline constexpr std::string_view kSpaceRootVariable = "OVL_SPACE_ROOT";

// The top process of one running copy of a Space.
struct SpaceProcess {
    ProcessIdentity identity;
    std::string spaceId; // the value of OVL_SPACE_ID, as the launcher wrote it
    std::filesystem::path executable;
    std::filesystem::path spaceRoot; // the value of OVL_SPACE_ROOT; empty when unset

    bool operator==(const SpaceProcess&) const = default;
};

// Every running copy: each process that carries OVL_SPACE_ID and whose parent does
// not carry the same value. The copy's helpers inherit the variable from it and
// are left out; a copy started twice gives two entries. Oldest first.
std::vector<SpaceProcess> scanSpaceProcesses();
std::vector<SpaceProcess> scanSpaceProcesses(const ProcessTable& table);

} // namespace ovl::platform
