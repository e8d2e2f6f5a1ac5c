#pragma once

// A Space's copy as the launcher starts it, for tests of the runtime library: the
// Space folder with its `muted-until` and `lock.json`, the copy's Frameworks folder
// holding the built library, and the environment the launcher exports before it
// execs the app. Tests start their probe programs through this one place.

#include "ChildProcess.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ovl::test {

class SpaceCopy {
public:
    // Makes the Space's folders under `root`.
    SpaceCopy(const std::filesystem::path& root, std::string spaceID, std::string name = "Work");

    std::string spaceID; // not exported when empty
    std::string name;
    std::string colorHex = "3B8FD9";
    bool native = true;           // exports OVL_GROUPS and OVL_KEYCHAIN
    bool separateKeychain = true; // OVL_KEYCHAIN "1" rather than "0"
    // The program the launcher names as the app; the started program when unset.
    std::optional<std::string> executableNamed;
    // Variables to add or override, as a test of odd launches needs.
    std::map<std::string, std::string> extraEnvironment;

    const std::filesystem::path& spaceFolder() const { return m_spaceFolder; }
    std::filesystem::path muteFile() const { return m_spaceFolder / "muted-until"; }
    std::filesystem::path lockFile() const { return m_spaceFolder / "lock.json"; }
    const std::filesystem::path& frameworks() const { return m_frameworks; }

    void setMutedUntil(const std::string& contents) const;
    void setLock(const std::string& json) const;

    std::map<std::string, std::string> environment(const std::filesystem::path& program) const;
    std::unique_ptr<ChildProcess> start(const std::filesystem::path& program,
                                        std::vector<std::string> args) const;
    // Runs the program to its end; its exit status and output.
    CommandResult run(const std::filesystem::path& program, std::vector<std::string> args) const;

private:
    std::filesystem::path m_spaceFolder;
    std::filesystem::path m_frameworks;
};

} // namespace ovl::test
