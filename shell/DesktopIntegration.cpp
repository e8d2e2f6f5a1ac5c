#include "shell/DesktopIntegration.h"

#include "builder/Shell.h"
#include "platform/AtomicFile.h"
#include "platform/DefaultHandlers.h"
#include "platform/DesktopEntry.h"
#include "platform/Environment.h"
#include "platform/FileError.h"
#include "platform/FileManagerActions.h"
#include "ui/lock/LockSpacesIntent.h"

namespace ovl::DesktopIntegration {

namespace fs = std::filesystem;

namespace {

void createFolders(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw platform::FileError(error.value(), "Couldn\u2019t create", folder);
}

// The desktop's caches are refreshed where the tools exist; without them the
// desktop reads the folders directly.
void runIfPresent(const std::string& tool, const std::vector<std::string>& arguments)
{
    if (const auto program = platform::findProgramOnPath(tool))
        Shell::runSynchronously(program->string(), arguments, std::nullopt, std::chrono::seconds(30));
}

// A file the desktop finds by Ombrivel's desktop id, such as "<id>.desktop".
std::string desktopIdFileName(std::string_view extension)
{
    std::string name = kDesktopID;
    name += extension;
    return name;
}

} // namespace

std::string desktopEntryText(const fs::path& program)
{
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Ombrivel\n";
    text += "Comment=Run separate copies of an app side by side, each with its own account\n";
    text += "Exec=" + platform::DesktopEntry::execValue({program.string()}, "%U") + "\n";
    text += "Icon=ombrivel\nTerminal=false\nCategories=Utility;\n";
    text += "MimeType=x-scheme-handler/ombrivel;" + std::string(kBackupMimeType) + ";\n";
    text += "StartupNotify=true\nStartupWMClass=Ombrivel\n";
    // The Lock Spaces action: the URL command that locks every copy, which opens no
    // window whether Ombrivel runs already or starts for it.
    text += "Actions=" + std::string(kLockSpacesAction) + ";\n\n[Desktop Action " + kLockSpacesAction +
            "]\nName=" + std::string(LockSpacesIntent::kTitle) +
            "\nExec=" + platform::DesktopEntry::execValue({program.string(), "ombrivel://lock"}) + "\n";
    return text;
}

std::string busServiceText(const fs::path& program)
{
    return "[D-BUS Service]\nName=" + std::string(kDesktopID) +
           "\nExec=" + platform::DesktopEntry::execValue({program.string(), kBackgroundArgument}, "") + "\n";
}

std::string mimePackageText()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           std::string(kBackupMimeType) +
           "\">\n"
           "    <comment>Ombrivel Space backup</comment>\n"
           "    <sub-class-of type=\"application/zip\"/>\n"
           "    <glob pattern=\"*.ombrix\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

void install(const fs::path& program)
{
    const fs::path data = platform::xdgDataHome();
    const fs::path applications = data / "applications";
    const fs::path packages = data / "mime" / "packages";
    createFolders(applications);
    const fs::path busServices = data / "dbus-1" / "services";
    createFolders(packages);
    createFolders(busServices);
    platform::writeFileAtomically(applications / desktopIdFileName(".desktop"), desktopEntryText(program),
                                  0644);
    platform::writeFileAtomically(packages / "ombrivel.xml", mimePackageText(), 0644);
    platform::writeFileAtomically(busServices / desktopIdFileName(".service"), busServiceText(program), 0644);
    platform::FileManagerActions::install(program);
    runIfPresent("update-mime-database", {(data / "mime").string()});
    runIfPresent("update-desktop-database", {"-q", applications.string()});
    platform::DefaultHandlers::setHandlerForScheme("ombrivel", desktopIdFileName(".desktop"));
}

} // namespace ovl::DesktopIntegration
