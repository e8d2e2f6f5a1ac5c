#pragma once

#include "builder/Shell.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ovl {

namespace platform {
class FileHashes;
}

// The command-line tools of the system that building and backing up call on.
enum class SystemTool { codesign, xattr, iconutil, ditto, lsregister };

// Where each system tool comes from: a program run through Shell, or a built-in
// stand-in where this system has no such program. Either way a run gives a
// Shell::Result, so callers log and fail alike. A tool with no entry is absent: its
// runs fail to start (status -1), as a missing program's would.
class SystemTools {
public:
    // A stand-in: takes the tool's arguments, returns what the tool would have.
    using BuiltIn = std::function<Shell::Result(const std::vector<std::string>& arguments)>;

    // The table of this system.
    static SystemTools standard();

    // The tool's short name, as a Shell::Failure names it ("codesign", "xattr").
    static std::string name(SystemTool tool);

    void useProgram(SystemTool tool, std::filesystem::path program);
    void useBuiltIn(SystemTool tool, BuiltIn builtIn);
    void remove(SystemTool tool);
    bool isAvailable(SystemTool tool) const;

    // This table with its built-in seal taking the hashes `known` holds for files
    // unchanged since they were hashed, so a fresh copy is not read again. A seal
    // program, or a stand-in of the caller's, is kept as it is.
    SystemTools sealingWith(std::shared_ptr<const platform::FileHashes> known) const;

    Shell::Result runSynchronously(SystemTool tool, const std::vector<std::string>& arguments,
                                   const std::optional<Shell::Environment>& environment = std::nullopt) const;
    QFuture<Shell::Result> run(SystemTool tool, const std::vector<std::string>& arguments,
                               const std::optional<Shell::Environment>& environment = std::nullopt) const;

    // The stand-in of `xattr -cr <path>…`: removes every user extended attribute of
    // each path and of everything below it.
    static Shell::Result clearExtendedAttributes(const std::vector<std::string>& arguments);
    // The stand-in of `codesign --force [--deep] --sign - --timestamp=none <path>`:
    // an ad-hoc seal of the bundle (platform::sealBundle).
    static Shell::Result sealAdHoc(const std::vector<std::string>& arguments);
    // The stand-in of `lsregister -u <path>…`: the desktop forgets the bundles.
    static Shell::Result unregisterApplications(const std::vector<std::string>& arguments);
    // The stand-in of `ditto -c -k --sequesterRsrc --keepParent <folder> <zip>` and
    // `ditto -x -k <zip> <folder>`.
    static Shell::Result zipArchive(const std::vector<std::string>& arguments);

private:
    static Shell::Result sealAdHocKnowing(const std::vector<std::string>& arguments,
                                          const platform::FileHashes* known);

    struct Entry {
        std::filesystem::path program;
        BuiltIn builtIn;
    };
    std::map<SystemTool, Entry> m_entries;
};

} // namespace ovl
