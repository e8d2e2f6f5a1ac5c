/*
 * Adds an action to the file managers' menus and takes it away again. files describes what there
 * is to write: a desktop entry for Open With, a Dolphin service menu, and the same shell script
 * for Nautilus and Nemo. install writes them and remove deletes the same paths. Before writing,
 * install records the present default application of each type that has none listed, so that the
 * new entry doesn't become the default by being there.
 */
#include "platform/FileManagerActions.h"

#include "platform/AtomicFile.h"
#include "platform/DefaultHandlers.h"
#include "platform/DesktopEntry.h"
#include "platform/DesktopRegistration.h"
#include "platform/Environment.h"
#include "platform/FileError.h"
#include "platform/linux/GioCalls.h"

#include <optional>

namespace ovl::platform::FileManagerActions {

namespace fs = std::filesystem;

namespace {

// The format wants a semicolon after each item, the last one included.
std::string mimeTypeList()
{
    std::string list;
    for (const std::string& type : kMimeTypes)
        list += type + ";";
    return list;
}

std::string cloneExec(const fs::path& program)
{
    // The file manager replaces %F with the chosen files, each as an argument of its own.
    return DesktopEntry::execValue({program.string(), kCloneOption}, "%F");
}

std::string openWithEntryText(const fs::path& program)
{
    return "[Desktop Entry]\nType=Application\nVersion=1.4\nName=" + std::string(kTitle) +
           "\nComment=Make a new Space of this app\nExec=" + cloneExec(program) +
           "\nIcon=" + std::string(DesktopRegistration::kDesktopID) +
           "\nTerminal=false\nNoDisplay=true\nMimeType=" + mimeTypeList() +
           "\nStartupNotify=true\nStartupWMClass=Ombrivel\n";
}

// Dolphin's own format, which keeps the older "Service" type of desktop files.
std::string serviceMenuText(const fs::path& program)
{
    return "[Desktop Entry]\nType=Service\nName=" + std::string(kTitle) +
           "\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\nMimeType=" + mimeTypeList() +
           "\nActions=clone;\nX-KDE-Priority=TopLevel\n\n[Desktop Action clone]\nName=" +
           std::string(kTitle) + "\nIcon=" + DesktopRegistration::kDesktopID +
           "\nExec=" + cloneExec(program) + "\n";
}

// The chosen files arrive as the script's arguments (relative to the folder shown,
// which is the script's working folder); they are passed on as they are.
std::string scriptText(const fs::path& program)
{
    // Within single quotes the shell takes everything literally but the quote itself, which is
    // written by closing, escaping and reopening: /opt/it's/app becomes '/opt/it'\''s/app'.
    std::string quoted = "'";
    for (const char c : program.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    return "#!/bin/sh\n# " + std::string(kTitle) + ": the files chosen in the file manager.\nexec " + quoted +
           " " + kCloneOption + " \"$@\"\n";
}

std::string idOf(const GioCalls& gio, GAppInfo* app)
{
    // GIO has no id for an application that didn't come from a desktop file; the empty string
    // stands for that.
    const char* id = app ? gio.g_app_info_get_id(app) : nullptr;
    return id ? id : "";
}

// The application the desktop opens the type with, leaving the Open With entry out;
// nothing when libgio cannot be opened to ask.
std::optional<std::string> currentDefault(const std::string& type)
{
    const GioCalls* gio = platform::gio();
    if (!gio)
        return std::nullopt;
    std::optional<std::string> found;
    if (GAppInfo* app = gio->g_app_info_get_default_for_type(type.c_str(), FALSE)) {
        if (idOf(*gio, app) != kEntryID)
            found = idOf(*gio, app);
        gio->g_object_unref(app);
    }
    if (found)
        return found;
    // Reached when there is no default or the default is the Open With entry itself. The first
    // other application with an id is taken instead.
    GList* all = gio->g_app_info_get_all_for_type(type.c_str());
    for (GList* item = all; item && !found; item = item->next)
        if (const std::string id = idOf(*gio, static_cast<GAppInfo*>(item->data));
            !id.empty() && id != kEntryID)
            found = id;
    // Frees the list from its head and the reference held on each application, also when the loop
    // stopped early.
    gio->g_list_free_full(all, gio->g_object_unref);
    return found;
}

void keepTheDesktopsDefaults()
{
    for (const std::string& type : kMimeTypes) {
        // A choice already listed is left as it is.
        if (DefaultHandlers::listedDefaultForType(type))
            continue;
        // Without a usable id the type simply stays without a listed default.
        if (const auto id = currentDefault(type); id && DefaultHandlers::isValidDesktopId(*id))
            DefaultHandlers::setDefaultForType(type, *id);
    }
}

} // namespace

// The program appears only in the texts and never in the paths; remove relies on this when it
// passes an empty one.
std::vector<File> files(const fs::path& program)
{
    const fs::path data = xdgDataHome();
    const std::string script = std::string(kTitle);
    // The scripts and the service menu carry the execute bit, without which the file managers
    // don't offer or run them; the plain desktop entry doesn't need it.
    return {
        {data / "applications" / kEntryID, openWithEntryText(program), 0644},
        {data / "kio/servicemenus" / kEntryID, serviceMenuText(program), 0755},
        {data / "nautilus/scripts" / script, scriptText(program), 0755},
        {data / "nemo/scripts" / script, scriptText(program), 0755},
    };
}

void install(const fs::path& program)
{
    keepTheDesktopsDefaults();
    for (const File& file : files(program)) {
        // A failure throws and leaves the files already written in place; a later install writes
        // all of them again.
        std::error_code error;
        fs::create_directories(file.path.parent_path(), error);
        if (error)
            throw FileError(error.value(), "Couldn\u2019t create", file.path.parent_path());
        writeFileAtomicallyWithMode(file.path, file.text, file.mode);
    }
}

void remove()
{
    for (const File& file : files({})) {
        // A file that is already gone, or can't be deleted, doesn't keep the others from being
        // removed. The folders stay.
        std::error_code ignored;
        fs::remove(file.path, ignored);
    }
}

} // namespace ovl::platform::FileManagerActions
