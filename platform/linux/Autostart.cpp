/*
 * Manages the desktop entry that starts the program at login. The entry file is the only state:
 * enable writes it, disable removes it, and status reads it afresh on each call. Both enable and
 * status build the command with execValueFor, so an entry for another program path reads as
 * Disabled.
 */
#include "platform/Autostart.h"

#include "platform/AtomicFile.h"
#include "platform/DesktopEntry.h"
#include "platform/Environment.h"
#include "platform/FileError.h"

#include <cerrno>
#include <cstdio>

namespace ovl::platform {
namespace {

constexpr const char* kGroup = "Desktop Entry";

std::string execValueFor(const std::filesystem::path& program)
{
    return DesktopEntry::execValue({program.string(), Autostart::kLoginItemArgument});
}

} // namespace

std::filesystem::path Autostart::entryFile()
{
    return xdgConfigHome() / "autostart" / "com.quillfen.Ombrivel.desktop";
}

Autostart::Status Autostart::status(const std::filesystem::path& program)
{
    auto entry = DesktopEntry::load(entryFile());
    if (!entry) {
        std::error_code error;
        // A file that is there but cannot be loaded counts as Disabled, not as NotRegistered.
        return std::filesystem::exists(entryFile(), error) ? Status::Disabled : Status::NotRegistered;
    }
    if (entry->booleanValue(kGroup, "Hidden") == true ||
        entry->booleanValue(kGroup, "X-GNOME-Autostart-enabled") == false)
        return Status::SwitchedOff;
    // Values are compared in their written form: that is what the desktop runs.
    auto exec = entry->value(kGroup, "Exec");
    if (!exec || DesktopEntry::escapeValue(*exec) != execValueFor(program))
        return Status::Disabled;
    return Status::Enabled;
}

void Autostart::enable(const std::filesystem::path& program)
{
    const auto file = entryFile();
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        throw FileError(error.value(), "Couldn\u2019t create the folder", file.parent_path());
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Ombrivel\n"
                       "Exec=" +
                       execValueFor(program) +
                       "\n"
                       "Terminal=false\n"
                       "NoDisplay=true\n"
                       "X-GNOME-Autostart-enabled=true\n";
    // The whole entry is written anew, so a Hidden line that made status answer SwitchedOff is
    // gone afterwards.
    writeFileAtomically(file, text, 0644);
}

void Autostart::disable()
{
    const auto file = entryFile();
    // A missing file is the wanted result already, so disabling twice is no error.
    if (std::remove(file.c_str()) != 0 && errno != ENOENT)
        throw FileError(errno, "Couldn\u2019t remove", file);
}

} // namespace ovl::platform
