// The build of a Space's copy, step by step, with its log.

#include "builder/SpaceBuilder.h"

#include "builder/DesktopApps.h"
#include "builder/SettingsCarryOver.h"

#include "builder/AppInspector.h"
#include "builder/IconComposer.h"
#include "model/Folders.h"
#include "platform/AppRegistration.h"
#include "platform/AtomicFile.h"
#include "platform/Clone.h"
#include "platform/ContainedName.h"
#include "platform/FileContents.h"
#include "platform/FileError.h"
#include "platform/FileHashes.h"
#include "platform/InfoPlist.h"
#include "platform/WorkFolder.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <future>
#include <memory>
#include <sstream>

namespace ovl {

namespace fs = std::filesystem;

namespace {

// Lines joined by line feeds, none after the last.
std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i)
        joined += (i == 0 ? "" : "\n") + lines[i];
    return joined;
}

} // namespace

std::optional<BuildStep> buildStepFromInt(int value)
{
    if (value < 0 || value > static_cast<int>(BuildStep::registration))
        return std::nullopt;
    return static_cast<BuildStep>(value);
}

void BuildLog::add(const std::string& text)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    m_lines.push_back("[" + std::string(stamp) + "] " + text);
}

std::string BuildLog::text() const
{
    return joinedLines(m_lines);
}

namespace SpaceBuilder {

namespace {

// The original app's settings (never its logins) go into the Space on request; what
// came over is logged, and nothing here ever fails the build.
void bringOverSettings(const Space& space, BuildLog& buildLog)
{
    try {
        const auto report = SettingsCarryOver::apply(
            SettingsCarryOver::profiles(space, SettingsCarryOver::Origin::currentUser()));
        if (report.added.empty()) {
            log(buildLog, "Settings: nothing to bring over");
            return;
        }
        std::string added;
        for (const auto& item : report.added)
            added += (added.empty() ? "" : ", ") + item;
        log(buildLog,
            "Brought over " + SettingsCarryOver::summary(report.counts, report.kinds) + ": " + added);
    } catch (const std::exception&) {
        log(buildLog, "Settings: nothing to bring over");
    }
}

// Two decimals with a point whatever the user's locale.
std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    std::string result = text;
    for (char& c : result)
        if (c == ',')
            c = '.';
    return result;
}

void removeIfPresent(const fs::path& path)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)))
        return;
    fs::remove_all(path, error);
    if (error)
        throw platform::FileError(error.value(), "Couldn\u2019t remove", path);
}

// The copy's files are hashed as they are copied, for the seal.
void copyStep(const BuildPlan& plan, const fs::path& staged, BuildLog& buildLog, const SystemTools& tools,
              platform::FileHashes& hashes)
{
    createFolder(applicationsFolderURL());
    // A leftover of an earlier build of this Space.
    removeIfPresent(staged);

    const auto started = std::chrono::steady_clock::now();
    const platform::CloneOutcome outcome = platform::cloneItem(plan.source.url, staged, &hashes);
    if (outcome.cloned) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
        log(buildLog, std::string(kReflinkLogLine) + secondsText(elapsed.count()) + " s");
    } else {
        log(buildLog,
            std::string(kPlainCopyLogLine) + platform::errorText(outcome.cloneErrno) + "); copying instead");
    }

    const Shell::Result cleared = tools.runSynchronously(SystemTool::xattr, {"-cr", staged.string()});
    if (cleared.status != 0)
        log(buildLog, "xattr: " + cleared.combinedOutput());
}

void identityStep(const BuildPlan& plan, const fs::path& staged, BuildLog& buildLog)
{
    // The launcher starts the program of this name in Contents/MacOS: a name that
    // reaches outside would start whatever lies there. Inspection marks such an app
    // damaged, but a Space of it may come from a registry all the same.
    if (!platform::isContainedFileName(plan.source.executableName))
        throw BuildError(AppInspector::kDamagedReason, "");
    rewriteInfoPlist(staged, plan.space);

    const fs::path launcher = staged / "Contents/MacOS/OVLLauncher";
    platform::writeFileAtomically(
        launcher, launcherScript(plan.space, copyProgram(staged, plan.source.executableName)), 0755);
    std::error_code error;
    fs::permissions(launcher, static_cast<fs::perms>(0755), fs::perm_options::replace, error);
    if (error)
        throw platform::FileError(error.value(), "Couldn\u2019t make executable", launcher);

    fs::remove(staged / "Contents/embedded.provisionprofile", error);

    // Without its body the library would stop the copy's app at its start.
    std::error_code missing;
    if (!plan.shim || !fs::is_regular_file(*plan.shim, missing)) {
        log(buildLog, "Helper library missing; title bar labels and muting are off for this build");
        return;
    }
    if (!fs::is_regular_file(plan.shim->parent_path() / kRuntimeBodyFileName, missing)) {
        log(buildLog, std::string("Helper library incomplete (") + kRuntimeBodyFileName +
                          " missing); title bar labels and muting are off for this build");
        return;
    }
    const fs::path kept = keepRuntimeLibrary(*plan.shim);
    const fs::path frameworks = staged / "Contents/Frameworks";
    createFolder(frameworks);
    fs::remove(frameworks / kRuntimeLibraryFileName, error);
    fs::create_symlink(kept, frameworks / kRuntimeLibraryFileName, error);
    if (error)
        throw platform::FileError(error.value(), "Couldn\u2019t link the runtime library", frameworks);
}

// The Dock icon is drawn on a thread of its own while the app is copied; what goes
// wrong in the drawing surfaces in the icon step.
std::optional<std::future<IconComposer::PreparedIcns>> drawIconAhead(const BuildPlan& plan,
                                                                     const SystemTools& tools)
{
    if (!plan.baseIcon || plan.baseIcon->isNull())
        return std::nullopt;
    return std::async(std::launch::async | std::launch::deferred,
                      [icon = *plan.baseIcon, style = IconComposer::style(plan.space), tools] {
                          return IconComposer::prepareIcns(icon, style, tools);
                      });
}

void iconStep(const BuildPlan& plan, const fs::path& staged,
              std::optional<std::future<IconComposer::PreparedIcns>>& drawn, const SystemTools& tools)
{
    if (!plan.baseIcon)
        return;
    // An icon that could not be read would give a copy with a blank Dock icon.
    if (!drawn)
        throw IconComposer::IconError(IconComposer::IconError::Kind::cannotDraw);
    const fs::path resources = staged / "Contents/Resources";
    createFolder(resources);
    IconComposer::writeIcns(drawn->get(), resources / "OmbrivelIcon.icns", tools);
}

void signStep(const fs::path& staged, BuildLog& buildLog, const SystemTools& tools)
{
    const fs::path library = staged / "Contents/Frameworks" / kRuntimeLibraryFileName;
    std::error_code error;
    if (fs::exists(library, error))
        tools.runSynchronously(SystemTool::codesign,
                               {"--force", "--sign", "-", "--timestamp=none", library.string()});
    const Shell::Result signing = tools.runSynchronously(
        SystemTool::codesign, {"--force", "--deep", "--sign", "-", "--timestamp=none", staged.string()});
    const std::string output = signing.combinedOutput();
    log(buildLog, "codesign: " + (output.empty() ? std::string("ok") : output));
    if (signing.status != 0)
        throw Shell::Failure(SystemTools::name(SystemTool::codesign), signing);
}

fs::path registrationStep(const BuildPlan& plan, const fs::path& staged, BuildLog& buildLog,
                          const SystemTools& tools)
{
    const fs::path destination = destinationFor(plan.space);
    std::optional<fs::path> oldLocation;
    if (plan.space.build && !plan.space.build->bundlePath.empty())
        oldLocation = fs::path(plan.space.build->bundlePath);
    install(staged, destination, oldLocation, plan.space.id, buildLog, tools);

    const int status = platform::registerApplication(destination);
    log(buildLog, "Registered with the desktop (status " + std::to_string(status) + ")");

    std::error_code ignored;
    fs::last_write_time(destination, fs::file_time_type::clock::now(), ignored);
    return destination;
}

} // namespace

CopyProgram copyProgram(const fs::path& staged, const std::string& executableName)
{
    const platform::PropertyListDocument info = platform::readInfoPlist(staged);
    CopyProgram program{executableName};
    // An installed desktop app's own arguments and start program, kept in its source
    // bundle's Info.plist.
    const auto arguments = info.value(DesktopApps::kArgumentsKey);
    if (const auto* list = arguments ? arguments->as<platform::PropertyArray>() : nullptr)
        for (const auto& item : *list)
            if (const auto* text = item.as<std::string>())
                program.arguments.push_back(*text);
    // A start program is taken only while it still ends in the program the copy holds.
    const auto start = info.stringValue(DesktopApps::kStartProgramKey);
    if (start && platform::isContainedFileName(executableName) &&
        DesktopApps::leadsToProgram(*start, staged / "Contents/MacOS" / executableName))
        program.startProgram = fs::path(*start);
    program.appName = info.stringValue("CFBundleName").value_or("");
    return program;
}

fs::path buildingFolder()
{
    return supportRootURL() / "Building";
}

fs::path logFile(const Uuid& spaceID)
{
    return supportRootURL() / "Logs" / (Space::shortIDOf(spaceID) + ".log");
}

std::optional<CopyMethod> lastCopyMethod(const Uuid& spaceID)
{
    const auto contents = platform::readFileContents(logFile(spaceID));
    if (!contents)
        return std::nullopt;
    std::istringstream lines(*contents);
    std::string line;
    while (std::getline(lines, line)) {
        // Past the "[HH:MM:SS] " stamp.
        const auto stamp = line.find("] ");
        const std::string_view text =
            stamp == std::string::npos ? std::string_view() : std::string_view(line).substr(stamp + 2);
        if (text.starts_with(kReflinkLogLine))
            return CopyMethod::reflink;
        if (text.starts_with(kPlainCopyLogLine))
            return CopyMethod::plainCopy;
    }
    return std::nullopt;
}

void log(BuildLog& buildLog, const std::string& text)
{
    buildLog.add(text);
}

void writeLog(const Uuid& spaceID, const std::vector<std::string>& lines)
{
    const fs::path file = logFile(spaceID);
    createFolder(file.parent_path());
    platform::writeFileAtomically(file, joinedLines(lines));
}

BuildInfo build(const BuildPlan& plan, const std::function<void(BuildStep)>& progress,
                const SystemTools& tools)
{
    const Space& space = plan.space;
    const AppInfo& source = plan.source;
    const fs::path staged = buildingFolder() / (space.shortID() + ".app");
    auto report = [&](BuildStep step) {
        if (progress)
            progress(step);
    };

    std::optional<std::future<IconComposer::PreparedIcns>> icon = drawIconAhead(plan, tools);
    const auto hashes = std::make_shared<platform::FileHashes>();
    BuildLog buildLog;
    log(buildLog, "Building \u201C" + source.name + " \u00B7 " + space.name + "\u201D from " +
                      source.url.string() + " (" + source.displayVersion() + ", " +
                      std::string(rawValue(source.engine)) + ")");
    std::optional<platform::WorkFolderClaim> working;
    bool ownsStagedCopy = false;
    try {
        report(BuildStep::prepare);
        prepareFolders(space);
        log(buildLog, "Data folder: " + spaceFolderURL(space).string());
        if (plan.bringOverSettings)
            bringOverSettings(space, buildLog);

        report(BuildStep::copy);
        // Claimed for the rest of the build, which installs from there; what a build
        // killed part-way left in it is cleared at the next start.
        working.emplace(buildingFolder());
        ownsStagedCopy = true;
        copyStep(plan, staged, buildLog, tools, *hashes);

        report(BuildStep::identity);
        identityStep(plan, staged, buildLog);

        report(BuildStep::icon);
        iconStep(plan, staged, icon, tools);

        report(BuildStep::sign);
        signStep(staged, buildLog, tools.sealingWith(hashes));

        report(BuildStep::registration);
        const fs::path destination = registrationStep(plan, staged, buildLog, tools);
        try {
            writeLog(space.id, buildLog.lines());
        } catch (const std::exception&) {
        }
        return BuildInfo{
            destination.string(), source.stamp, source.displayVersion(),
            std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()),
            kCurrentRecipe};
    } catch (const std::exception& error) {
        // BuildError, Shell::Failure, IconError and FileError all carry their
        // user-facing text as what().
        const std::string message = error.what();
        log(buildLog, "Failed: " + message);
        try {
            writeLog(space.id, buildLog.lines());
        } catch (const std::exception&) {
        }
        // A failed build's staged copy is a whole app; it must not stay behind for
        // ever (a Space deleted after a failed build would leave it there).
        if (ownsStagedCopy) {
            std::error_code ignored;
            fs::remove_all(staged, ignored);
        }
        throw BuildError(message, buildLog.text());
    }
}

} // namespace SpaceBuilder

} // namespace ovl
