#include "builder/SystemTools.h"

#include "platform/ExtendedAttributes.h"
#include "platform/FileError.h"

#include <cerrno>

namespace ovl {

SystemTools SystemTools::standard()
{
    SystemTools tools;
    tools.useBuiltIn(SystemTool::xattr, &SystemTools::clearExtendedAttributes);
    // codesign (an ad-hoc seal of the bundle), ditto (archives) and lsregister (desktop
    // entries) get their stand-ins with the parts of the builder and the backups that
    // use them. iconutil stays absent: the icon composer then writes the icon file
    // itself.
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
    return "tool";
}

void SystemTools::useProgram(SystemTool tool, std::filesystem::path program)
{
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
    return m_entries.contains(tool);
}

Shell::Result SystemTools::runSynchronously(SystemTool tool, const std::vector<std::string>& arguments,
                                            const std::optional<Shell::Environment>& environment) const
{
    const auto entry = m_entries.find(tool);
    if (entry == m_entries.end())
        return Shell::Result::notStarted(ENOENT, name(tool));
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
    for (const auto& argument : arguments) {
        if (!optionsEnded && argument == "--")
            optionsEnded = true;
        else if (!optionsEnded && argument.size() > 1 && argument[0] == '-')
            flags += argument.substr(1);
        else
            paths.push_back(argument);
    }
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
            result.status = 1;
            result.error += std::string(e.what()) + "\n";
        }
    }
    return result;
}

} // namespace ovl
