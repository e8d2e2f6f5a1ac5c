#pragma once

// A Space's copy as the launcher starts it, for tests of the runtime library: the
// Space folder with its `muted-until` and `lock.json`, the copy's Frameworks folder
// linking to the built library, and the environment the launcher exports before it
// execs the app, taken from the builder's own launcher code. Tests start their probe
// programs through this one place.

#include "ChildProcess.h"
#include "model/Space.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ovl::test {

class SpaceCopy {
public:
    // Makes the Space's folders in the support root (which follows OVL_ROOT) and its
    // copy's Frameworks folder in the applications folder. `spaceID` is exported as it
    // stands, also when it is no UUID; an empty one is not exported at all.
    explicit SpaceCopy(std::string spaceID, std::string name = "Work");

    // The Space the copy is made for: name, colour, engine and options decide the
    // environment as they do for a built copy. Its folder name is fixed when made.
    Space space;
    // The program the launcher names as the app; the started program when unset.
    std::optional<std::string> executableNamed;
    // Variables to add or override, as a test of odd launches needs.
    std::map<std::string, std::string> extraEnvironment;

    std::filesystem::path spaceFolder() const;
    std::filesystem::path muteFile() const { return spaceFolder() / "muted-until"; }
    std::filesystem::path lockFile() const { return spaceFolder() / "lock.json"; }
    const std::filesystem::path& launcherFolder() const { return m_launcherFolder; }
    const std::filesystem::path& frameworks() const { return m_frameworks; }
    // Where the library and its body are kept, as the builder keeps them for every copy.
    static std::filesystem::path libraryFolder();

    // Puts a copy of the program into the copy's MacOS folder and records the copy as
    // built: started from there, the program is the Space's copy as Ombrivel judges
    // it (by its program, not by the variables it carries). Returns the copy's path.
    std::filesystem::path holdProgram(const std::filesystem::path& program);

    void setMutedUntil(const std::string& contents) const;
    void setLock(const std::string& json) const;

    std::map<std::string, std::string> environment(const std::filesystem::path& program) const;
    std::unique_ptr<ChildProcess> start(const std::filesystem::path& program,
                                        std::vector<std::string> args) const;
    // Runs the program to its end; its exit status and output.
    CommandResult run(const std::filesystem::path& program, std::vector<std::string> args) const;

private:
    std::string m_spaceIDText;
    std::filesystem::path m_launcherFolder; // the copy's Contents/MacOS

    std::filesystem::path m_frameworks;
};

} // namespace ovl::test
