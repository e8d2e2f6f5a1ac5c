#include "SpaceCopy.h"

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "platform/AtomicFile.h"
#include "platform/Environment.h"
#include "platform/ProgramFiles.h"
#include "SampleSpaces.h"

namespace fs = std::filesystem;

namespace ovl::test {

namespace {

CommandResult finish(ChildProcess& child)
{
    CommandResult result;
    if (auto status = child.wait(std::chrono::seconds(30)))
        result.status = *status;
    result.output = child.output();
    return result;
}

// As the builder does: the library and its body are kept in the support root (replaced
// by a rename, so a probe of another copy still running keeps the files it mapped), and
// the copy's Frameworks folder links to the kept library.
void installLibrary(const fs::path& frameworks)
{
    const fs::path kept = SpaceBuilder::keepRuntimeLibrary(platform::runtimeLibraryFile());
    const fs::path link = frameworks / SpaceBuilder::kRuntimeLibraryFileName;
    fs::remove(link);
    fs::create_symlink(kept, link);
}

} // namespace

SpaceCopy::SpaceCopy(std::string id, std::string name)
    : space(sampleSpace(name, "Probe")), m_spaceIDText(std::move(id))
{
    if (auto parsed = Uuid::parse(m_spaceIDText))
        space.id = *parsed;
    // Copies of one test differ in name or id; each gets a folder of its own.
    space.folderName = safeFileName(space.folderName + (m_spaceIDText.empty() ? "" : "-" + m_spaceIDText));
    // The label is drawn only where a test asks for it.
    space.options.showInTitleBar = false;

    const fs::path contents = installedAppURL(space) / "Contents";
    m_launcherFolder = contents / "MacOS";
    m_frameworks = contents / "Frameworks";
    fs::create_directories(spaceFolder() / "Home");
    fs::create_directories(m_launcherFolder);
    fs::create_directories(m_frameworks);
    installLibrary(m_frameworks);
    setMutedUntil("");
}

fs::path SpaceCopy::libraryFolder()
{
    return SpaceBuilder::runtimeFolder();
}

fs::path SpaceCopy::spaceFolder() const
{
    return spaceFolderURL(space);
}

fs::path SpaceCopy::holdProgram(const fs::path& program)
{
    const fs::path held = m_launcherFolder / program.filename();
    fs::copy_file(program, held, fs::copy_options::overwrite_existing);
    BuildInfo build;
    build.bundlePath = installedAppURL(space).string();
    space.build = build;
    return held;
}

void SpaceCopy::setMutedUntil(const std::string& contents) const
{
    platform::writeFileAtomically(muteFile(), contents);
}

void SpaceCopy::setLock(const std::string& json) const
{
    platform::writeFileAtomically(lockFile(), json);
}

std::map<std::string, std::string> SpaceCopy::environment(const fs::path& program) const
{
    std::map<std::string, std::string> env;
    for (const auto& [variable, value] : SpaceBuilder::launcherEnvironment(space))
        env[variable] = value;
    if (m_spaceIDText.empty())
        env.erase("OVL_SPACE_ID");
    else
        env["OVL_SPACE_ID"] = m_spaceIDText;

    // The launcher in the copy's MacOS folder names the probe as the app's program.
    const auto start = SpaceBuilder::appStart(executableNamed.value_or(program.string()),
                                              SpaceBuilder::frameworksFolder(m_launcherFolder.string()));
    for (const auto& [variable, value] : start.programVariables)
        env[variable] = value;
    env[SpaceBuilder::kIconVariable] = start.iconFile;
    if (fs::exists(start.libraryFile))
        for (const auto& list : start.libraryVariables)
            env[list.variable] = list.valueAfter(platform::environmentValue(list.variable.c_str()));

    for (const auto& [variable, value] : extraEnvironment)
        env[variable] = value;
    return env;
}

std::unique_ptr<ChildProcess> SpaceCopy::start(const fs::path& program, std::vector<std::string> args) const
{
    // Through a shell that execs the program, as the launcher does: the process keeps
    // the launcher's id.
    args.insert(args.begin(),
                {"/bin/sh", "-c",
                 "export " + std::string(SpaceBuilder::kLauncherPidVariable) + "=$$; exec \"$0\" \"$@\"",
                 program.string()});
    return std::make_unique<ChildProcess>(std::move(args), environment(program));
}

CommandResult SpaceCopy::run(const fs::path& program, std::vector<std::string> args) const
{
    auto child = start(program, std::move(args));
    return finish(*child);
}

} // namespace ovl::test
