/*
 * Runs a handful of system command-line tools through one table that maps each tool to a program
 * or to a function in this process. A run looks the tool up, calls the function if the entry has
 * one, else starts the program through Shell, and gives a Shell::Result in each case. The built-in
 * functions parse the same argument lists the real tools take, hand the work to the platform
 * layer, and turn bad arguments into status 2 and failed work into status 1. The table has to be
 * filled before a run, since a tool without an entry is reported as not started.
 */
#include "builder/SystemTools.h"

#include "platform/AppRegistration.h"
#include "platform/CodeSeal.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FileError.h"
#include "platform/ZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

namespace ovl {

SystemTools SystemTools::standard()
{
    SystemTools tools;
    tools.useBuiltIn(SystemTool::xattr, &SystemTools::clearExtendedAttributes);
    tools.useBuiltIn(SystemTool::codesign, &SystemTools::sealAdHoc);
    tools.useBuiltIn(SystemTool::lsregister, &SystemTools::unregisterApplications);
    tools.useBuiltIn(SystemTool::ditto, &SystemTools::zipArchive);
    // iconutil stays absent: the icon composer then writes the icon file itself.
    return tools;
}

std::string SystemTools::name(SystemTool tool)
{
    switch (tool) {
    case SystemTool::codesign:
        return "codesign";
    case SystemTool::xattr:
        return "xattr";
    case SystemTool::iconutil:
        return "iconutil";
    case SystemTool::ditto:
        return "ditto";
    case SystemTool::lsregister:
        return "lsregister";
    }
    // Reached only by a value outside the enum; with no default label, a compiler can warn when a
    // new tool lacks its case.
    return "tool";
}

void SystemTools::useProgram(SystemTool tool, std::filesystem::path program)
{
    // The whole entry is replaced, so a built-in set earlier goes away; left in place it would win
    // over the program at each run.
    m_entries[tool] = Entry{std::move(program), {}};
}

void SystemTools::useBuiltIn(SystemTool tool, BuiltIn builtIn)
{
    m_entries[tool] = Entry{{}, std::move(builtIn)};
}

void SystemTools::remove(SystemTool tool)
{
    m_entries.erase(tool);
}

bool SystemTools::isAvailable(SystemTool tool) const
{
    // Tells only that the table has an entry; whether a program's path exists on disk is not
    // looked at.
    return m_entries.contains(tool);
}

SystemTools SystemTools::sealingWith(std::shared_ptr<const platform::FileHashes> known) const
{
    using Plain = Shell::Result (*)(const std::vector<std::string>&);
    SystemTools tools = *this;
    const auto seal = tools.m_entries.find(SystemTool::codesign);
    // target gives a pointer only if the function object holds exactly this plain function pointer
    // type. A lambda gives null, so a table that already went through here keeps its first hashes.
    const Plain* builtIn = seal == tools.m_entries.end() ? nullptr : seal->second.builtIn.target<Plain>();
    if (builtIn && *builtIn == &SystemTools::sealAdHoc)
        seal->second.builtIn = [known](const std::vector<std::string>& arguments) {
            // The lambda holds its own share of the hashes, so they live as long as any copy of
            // the table that uses them.
            return sealAdHocKnowing(arguments, known.get());
        };
    return tools;
}

Shell::Result SystemTools::runSynchronously(SystemTool tool, const std::vector<std::string>& arguments,
                                            const std::optional<Shell::Environment>& environment) const
{
    const auto entry = m_entries.find(tool);
    if (entry == m_entries.end())
        return Shell::Result::notStarted(ENOENT, name(tool));
    // A built-in gets the arguments alone; the environment matters only to a program.
    if (entry->second.builtIn)
        return entry->second.builtIn(arguments);
    return Shell::runSynchronously(entry->second.program.string(), arguments, environment);
}

QFuture<Shell::Result> SystemTools::run(SystemTool tool, const std::vector<std::string>& arguments,
                                        const std::optional<Shell::Environment>& environment) const
{
    const auto entry = m_entries.find(tool);
    if (entry != m_entries.end() && !entry->second.builtIn)
        return Shell::run(entry->second.program.string(), arguments, environment);
    // Built-ins and absent tools both take this way, so a missing tool also reports through the
    // future. The table is copied into the task, which may outlive this object.
    return Shell::runInBackground([table = *this, tool, arguments, environment] {
        return table.runSynchronously(tool, arguments, environment);
    });
}

Shell::Result SystemTools::clearExtendedAttributes(const std::vector<std::string>& arguments)
{
    Shell::Result result;
    std::vector<std::string> paths;
    std::string flags;
    bool optionsEnded = false;
    // Flag letters are gathered across arguments: "-c", "-r", "--", "-x" gives the flags "cr" and
    // the one path "-x". A lone "-" counts as a path.
    for (const auto& argument : arguments) {
        if (!optionsEnded && argument == "--")
            optionsEnded = true;
        else if (!optionsEnded && argument.size() > 1 && argument[0] == '-')
            flags += argument.substr(1);
        else
            paths.push_back(argument);
    }
    // Both letters must be there and no other: "-rc" passes, while "-c" or "-crv" ends in the
    // usage text.
    const bool onlyClearRecursively = flags.find_first_not_of("cr") == std::string::npos &&
                                      flags.find('c') != std::string::npos &&
                                      flags.find('r') != std::string::npos;
    if (!onlyClearRecursively || paths.empty()) {
        result.status = 2;
        result.error = "usage: xattr -cr file [file ...]\n";
        return result;
    }
    result.status = 0;
    for (const auto& path : paths) {
        try {
            platform::clearExtendedAttributesRecursively(path);
        } catch (const platform::FileError& e) {
            // The loop goes on after a failure: the other paths are still cleared, the messages
            // add up line by line, and the status stays 1.
            result.status = 1;
            result.error += std::string(e.what()) + "\n";
        }
    }
    return result;
}

namespace {

Shell::Result usage(const char* text)
{
    Shell::Result result;
    result.status = 2;
    result.error = std::string(text) + "\n";
    return result;
}

Shell::Result failed(const std::string& message)
{
    Shell::Result result;
    result.status = 1;
    result.error = message + "\n";
    return result;
}

Shell::Result succeeded()
{
    Shell::Result result;
    result.status = 0;
    return result;
}

} // namespace

Shell::Result SystemTools::sealAdHoc(const std::vector<std::string>& arguments)
{
    return sealAdHocKnowing(arguments, nullptr);
}

Shell::Result SystemTools::sealAdHocKnowing(const std::vector<std::string>& arguments,
                                            const platform::FileHashes* known)
{
    constexpr const char* kUsage = "usage: codesign --force [--deep] --sign - --timestamp=none path";
    std::vector<std::string> paths;
    std::optional<std::string> identity;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--force" || argument == "-f" || argument == "--deep" ||
            argument == "--timestamp=none")
            continue;
        if (argument == "--sign" || argument == "-s") {
            // Steps onto the option's value, so the "-" identity is never taken for an unknown
            // option; "--sign" as the last argument has no value and is refused.
            if (++i == arguments.size())
                return usage(kUsage);
            identity = arguments[i];
        } else if (argument.starts_with("-")) {
            return usage(kUsage);
        } else {
            paths.push_back(argument);
        }
    }
    if (!identity || paths.empty())
        return usage(kUsage);
    // No signing identities exist here: only the ad-hoc seal can be made.
    if (*identity != "-")
        return failed(*identity + ": no identity found");
    // Stops at the first path that fails; bundles sealed before it stay sealed.
    for (const auto& path : paths) {
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            return failed(path + ": " + platform::errorText(error ? error.value() : ENOENT));
        try {
            platform::sealBundle(path, known);
        } catch (const std::exception& e) {
            return failed(path + ": " + e.what());
        }
    }
    return succeeded();
}

Shell::Result SystemTools::unregisterApplications(const std::vector<std::string>& arguments)
{
    if (arguments.size() < 2 || arguments.front() != "-u")
        return usage("usage: lsregister -u path ...");
    // Nothing is read back from these calls, so success means only that the arguments were valid
    // and no call threw.
    for (std::size_t i = 1; i < arguments.size(); ++i)
        platform::unregisterApplication(arguments[i]);
    return succeeded();
}

Shell::Result SystemTools::zipArchive(const std::vector<std::string>& arguments)
{
    const std::vector<std::string> create = {"-c", "-k", "--sequesterRsrc", "--keepParent"};
    const std::vector<std::string> extract = {"-x", "-k"};
    auto startsWith = [&](const std::vector<std::string>& flags) {
        // The size is compared first, which keeps std::equal inside the arguments. Creating takes
        // 4 flags and 2 paths, so the paths are at 4 and 5; extracting takes 2 and 2, so they are
        // at 2 and 3. The same flags in another order don't match.
        return arguments.size() == flags.size() + 2 &&
               std::equal(flags.begin(), flags.end(), arguments.begin());
    };
    try {
        if (startsWith(create)) {
            platform::zipFolderKeepingParent(arguments[4], arguments[5]);
            return succeeded();
        }
        if (startsWith(extract)) {
            std::error_code error;
            std::filesystem::create_directories(arguments[3], error);
            // The error code is what counts: create_directories also returns false when the folder
            // is already there.
            if (error)
                throw platform::FileError(error.value(), "Couldn\u2019t create", arguments[3]);
            platform::unzipInto(arguments[2], arguments[3]);
            return succeeded();
        }
    } catch (const std::exception& e) {
        return failed(std::string("ditto: ") + e.what());
    }
    return usage("usage: ditto -c -k --sequesterRsrc --keepParent src archive | ditto -x -k archive dst");
}

} // namespace ovl
