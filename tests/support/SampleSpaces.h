#pragma once

#include "model/Folders.h"
#include "model/Space.h"
#include "model/SpaceSet.h"

#include <map>
#include <string>

namespace ovl::test {

inline Date dateAt(std::int64_t secondsSince1970)
{
    return Date(std::chrono::seconds(secondsSince1970));
}

// A Space record with every required field filled, of the app `appName`
// (bundle identifier "com.example.<appName lowered>") unless told otherwise.
inline Space sampleSpace(const std::string& name, const std::string& appName = "Slack",
                         std::int64_t sortIndex = 0)
{
    Space space;
    space.id = Uuid::random();
    space.name = name;
    space.colorHex = "3B8FD9";
    space.badge = SpaceBadge::letter();
    std::string id = "com.example.";
    for (char c : appName)
        id += static_cast<char>(c == ' ' ? '-' : std::tolower(static_cast<unsigned char>(c)));
    space.source = {id, appName, "/Applications/" + appName + ".app", "1.0"};
    space.engine = AppEngine::Native;
    space.createdAt = dateAt(1700000000);
    space.sortIndex = sortIndex;
    space.folderName = appName + "-" + name;
    space.cliSlug = name;
    return space;
}

// The variables that make a process stand for the running copy of `space`, as the
// copy's launcher exports them: the Space's id and its folder in the support root.
inline std::map<std::string, std::string> copyVariables(const Space& space)
{
    return {{"OVL_SPACE_ID", space.id.toString()}, {"OVL_SPACE_ROOT", spaceFolderURL(space).string()}};
}

inline SpaceSet sampleSet(const std::string& name, std::int64_t sortIndex = 0,
                          std::int64_t createdAt = 1700000000)
{
    SpaceSet set;
    set.id = Uuid::random();
    set.name = name;
    set.emoji = "\U0001F4BC";
    set.colorHex = "E5484D";
    set.sortIndex = sortIndex;
    set.createdAt = dateAt(createdAt);
    return set;
}

} // namespace ovl::test
