#include "shell/DesktopIntegration.h"

#include "DesktopFiles.h"
#include "platform/AtomicFile.h"
#include "platform/DefaultHandlers.h"
#include "platform/DesktopEntry.h"
#include "platform/DesktopRegistration.h"
#include "platform/Environment.h"
#include "platform/FileContents.h"
#include "platform/FileError.h"
#include "platform/FileManagerActions.h"

namespace ovl::DesktopIntegration {

namespace fs = std::filesystem;
namespace registration = platform::DesktopRegistration;

namespace {

// A file's text from its form in the tree, for the program at `program`.
std::string forProgram(std::string_view form, const fs::path& program)
{
    std::string text(form);
    const std::string exec = platform::DesktopEntry::execValue({program.string()});
    constexpr std::string_view mark = "@EXEC@";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + exec.size()))
        text.replace(at, mark.size(), exec);
    return text;
}

// Writes `text` to `file` unless it holds it already.
void writeIfChanged(const fs::path& file, const std::string& text)
{
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error)
        throw platform::FileError(error.value(), "Couldn\u2019t create", file.parent_path());
    if (platform::readFileContents(file) != text)
        platform::writeFileAtomically(file, text, 0644);
}

} // namespace

std::string desktopEntryText(const fs::path& program)
{
    return forProgram(desktop_files::kDesktopEntry, program);
}

std::string busServiceText(const fs::path& program)
{
    return forProgram(desktop_files::kBusService, program);
}

std::string mimePackageText()
{
    return std::string(desktop_files::kMimePackage);
}

void install(const fs::path& program)
{
    const fs::path data = platform::xdgDataHome();
    // What the system's own installation tells every user is not written again: the
    // user's copy would hide it, and outlive the package. A copy an earlier start
    // wrote goes, so that the system's is seen.
    const std::pair<fs::path, fs::path> files[] = {
        {registration::kEntry, registration::kEntry},
        {registration::kBusService, registration::kBusService},
        {registration::kSystemMimePackage, registration::kUserMimePackage},
    };
    const std::string texts[] = {desktopEntryText(program), busServiceText(program), mimePackageText()};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        const auto& [system, user] = files[i];
        if (registration::systemHas(system)) {
            std::error_code ignored;
            fs::remove(data / user, ignored);
        } else {
            writeIfChanged(data / user, texts[i]);
        }
    }
    platform::FileManagerActions::install(program);
    // The Open With entry is among what the desktop's caches list.
    registration::refreshCaches(data);
    // The system's entry names the scheme already; the user's lists need not.
    if (!registration::systemHas(registration::kEntry))
        platform::DefaultHandlers::setHandlerForScheme(registration::kScheme, registration::kEntryID);
}

void completeForUser(const fs::path& program)
{
    if (!registration::systemHas(registration::kEntry))
        return;
    for (const platform::FileManagerActions::File& file : platform::FileManagerActions::files(program))
        if (platform::readFileContents(file.path) != file.text) {
            install(program);
            return;
        }
}

} // namespace ovl::DesktopIntegration
