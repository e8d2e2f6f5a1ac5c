/*
 * Turns the desktop entries installed on the system into folders shaped like app bundles, each
 * with an Info.plist, a link to the program and, where one is found, an icon. findInstalled walks
 * the data folders in search order, keeps the entries that readEntry accepts and then lets dpkg's
 * database correct their versions. syncSourceBundles writes such a list to disk and removes
 * bundles it made earlier that the list no longer accounts for, so it has to be given the full
 * list. sourceBundleForEntry runs both steps to find the bundle of one chosen entry.
 * resolveRealProgram links the parts: the path it returns decides the version lookup, the
 * interpreter check and the link in the bundle. Nothing is kept in memory between calls; the
 * bundle folder is the lasting state.
 */
#include "builder/DesktopApps.h"

#include "builder/AppInspector.h"
#include "model/Folders.h"
#include "platform/AtomicFile.h"
#include "platform/ContainedName.h"
#include "platform/DesktopEntry.h"
#include "platform/Environment.h"
#include "platform/FileContents.h"
#include "platform/PropertyValue.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl::DesktopApps {

namespace fs = std::filesystem;
using platform::PropertyArray;
using platform::PropertyDictionary;
using platform::PropertyValue;

namespace {

constexpr const char* kGroup = "Desktop Entry";
constexpr const char* kOwnDesktopID = "com.quillfen.Ombrivel";

// Empty pieces are dropped, so a MimeType list with its usual closing separator, "a;b;", gives
// just a and b.
std::vector<std::string> splitList(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// The user's data folder first, then the system's, as desktops search them.
std::vector<fs::path> dataFolders()
{
    std::vector<fs::path> folders{platform::xdgDataHome()};
    // A variable that is set but empty counts as unset, and both get the two standard system
    // folders. Relative folders are skipped below, as they would depend on where the process was
    // started.
    const std::string system = platform::environmentValue("XDG_DATA_DIRS").value_or("");
    for (const auto& folder : splitList(system.empty() ? "/usr/local/share:/usr/share" : system, ':'))
        if (fs::path(folder).is_absolute())
            folders.emplace_back(folder);
    return folders;
}

// stat follows links, so a link to a program passes. The regular-file test is needed because a
// folder usually has its execute bit set as well.
bool isExecutableFile(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A bare name is searched for on PATH, while a name with a slash has to be absolute:
// "/opt/app/run" can pass, "bin/run" gives nothing.
std::optional<fs::path> findOnPath(const std::string& name)
{
    if (name.find('/') == std::string::npos)
        return platform::findProgramOnPath(name);
    const fs::path path(name);
    return path.is_absolute() && isExecutableFile(path) ? std::optional<fs::path>(path) : std::nullopt;
}

// "env VAR=x program args…" runs the program; the assignments are not carried.
std::vector<std::string> withoutEnvPrefix(std::vector<std::string> words)
{
    if (words.empty() || fs::path(words.front()).filename() != "env")
        return words;
    // For "env LANG=C viewer --new", i stops at 2 and "viewer --new" is returned. With nothing
    // after the assignments the result is empty, which readEntry takes as an entry without a
    // program.
    std::size_t i = 1;
    while (i < words.size() && (words[i].find('=') != std::string::npos || words[i].starts_with('-')))
        ++i;
    return {words.begin() + static_cast<std::ptrdiff_t>(i), words.end()};
}

std::optional<fs::path> themeIcon(const std::string& icon)
{
    if (icon.empty())
        return std::nullopt;
    // An absolute icon path is final: if no file is there, the theme folders are not tried
    // instead.
    if (fs::path(icon).is_absolute()) {
        std::error_code error;
        return fs::is_regular_file(icon, error) ? std::optional<fs::path>(icon) : std::nullopt;
    }
    // The name is joined into paths below, so it has to be a plain file name that cannot lead out
    // of the icon folders.
    if (!platform::isContainedFileName(icon))
        return std::nullopt;
    // The order decides, since the first existing file wins. Within a data folder the large
    // bitmaps come first, then the scalable icon, the smaller bitmaps and the pixmaps. The data
    // folder outranks the size: a 16x16 icon in the user's folder is taken before a 1024x1024 one
    // in a system folder.
    std::vector<fs::path> candidates;
    for (const auto& data : dataFolders()) {
        const fs::path hicolor = data / "icons/hicolor";
        for (const char* size : {"1024x1024", "512x512", "256x256"})
            candidates.push_back(hicolor / size / "apps" / (icon + ".png"));
        candidates.push_back(hicolor / "scalable/apps" / (icon + ".svg"));
        for (const char* size : {"128x128", "96x96", "64x64", "48x48", "32x32", "24x24", "16x16"})
            candidates.push_back(hicolor / size / "apps" / (icon + ".png"));
        for (const char* suffix : {".png", ".svg"})
            candidates.push_back(data / "pixmaps" / (icon + suffix));
    }
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

// Apps that run inside their own sealed runtime: a preloaded library cannot enter them.
std::optional<std::string> sealedRuntimeReason(const platform::DesktopEntry& entry,
                                               const std::vector<std::string>& words, const fs::path& program)
{
    const bool flatpak = entry.value(kGroup, "X-Flatpak").has_value() ||
                         (!words.empty() && fs::path(words.front()).filename() == "flatpak");
    if (flatpak)
        return "It\u2019s a Flatpak app, which runs sealed off from the rest of the system, so Ombrivel "
               "can\u2019t give a copy of it its own data.";
    // This needs the path as it was found, before links are resolved: the commands in /snap/bin
    // are links to the snap program itself, so the resolved path would no longer begin with
    // /snap/.
    const bool snap =
        entry.value(kGroup, "X-SnapInstanceName").has_value() || program.string().starts_with("/snap/");
    if (snap)
        return "It\u2019s a Snap app, which runs sealed off from the rest of the system, so Ombrivel "
               "can\u2019t give a copy of it its own data.";
    return std::nullopt;
}

// The app's version as its entry gives it in a key of its own (X-AppImage-Version,
// X-GNOME-Bugzilla-Version…); "Version" itself is the version of the entry format.
std::string entryVersion(const platform::DesktopEntry& entry)
{
    // The first matching key with a value wins. The result is provisional, as fillVersions
    // replaces it when dpkg knows the program's package.
    for (const auto& key : entry.keys(kGroup))
        if (key.starts_with("X-") && key.ends_with("-Version"))
            if (auto value = entry.value(kGroup, key); value && !value->empty())
                return *value;
    return {};
}

// Whether a program's name is that of a language interpreter, versions aside
// ("python3.11" is Python).
bool isInterpreterName(std::string name)
{
    // Digits and dots are stripped from the end one by one: "python3.11" becomes "python" and
    // "lua5.4" becomes "lua". What is left must match a whole name, so "javaws" is not taken for
    // java.
    while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '.'))
        name.pop_back();
    for (const char* interpreter : {"python", "gjs", "node", "nodejs", "perl", "ruby", "java", "lua"})
        if (name == interpreter)
            return true;
    return false;
}

// The interpreter a script names on its first line ("#!/usr/bin/env python3" names
// python3); empty for programs that are no script.
std::string scriptInterpreter(const fs::path& program)
{
    const auto start = platform::readFileStart(program, 256);
    if (!start || !start->starts_with("#!"))
        return {};
    // The length is counted from position 2, hence the subtraction. In "#!/usr/bin/env python3"
    // the line break is at 22, which leaves the 20 characters after "#!". Without a line break the
    // length is still huge and takes all that was read.
    std::istringstream words(start->substr(2, start->find('\n') - 2));
    std::string interpreter;
    words >> interpreter;
    if (fs::path(interpreter).filename() == "env")
        while (words >> interpreter &&
               (interpreter.starts_with('-') || interpreter.find('=') != std::string::npos))
            ;
    return fs::path(interpreter).filename().string();
}

// Programs run by an interpreter reach GLib's D-Bus and application classes through
// the language's own bindings, and keep to one window that way or through modules of
// their own, all out of the runtime library's reach.
std::optional<std::string> interpretedAppReason(const fs::path& realProgram)
{
    // Both cases count: the entry may start the interpreter directly with a script as its
    // argument, or start a script whose first line names the interpreter.
    if (!isInterpreterName(realProgram.filename().string()) &&
        !isInterpreterName(scriptInterpreter(realProgram)))
        return std::nullopt;
    return "It runs on a language interpreter such as Python, so Ombrivel can\u2019t keep its windows apart "
           "from the original\u2019s: opening a file in one may open it in the other.";
}

// Gives nothing for an entry that should not be listed or cannot be started. An app that can be
// started but not fully supported is still returned, with the reason stored in it, so that the
// reason reaches its Info.plist.
std::optional<DesktopApp> readEntry(const std::string& id, const fs::path& file)
{
    const auto entry = platform::DesktopEntry::load(file);
    if (!entry || entry->value(kGroup, "Type") != "Application")
        return std::nullopt;
    if (entry->booleanValue(kGroup, "NoDisplay") == true || entry->booleanValue(kGroup, "Hidden") == true)
        return std::nullopt;
    // Entries bearing this program's own id, id prefix or key are left out, so that what it
    // registered itself does not come back as an app to lay out.
    if (id == kOwnDesktopID || id.starts_with(AppInspector::kSpaceBundleIDPrefix) ||
        entry->value(kGroup, "X-Ombrivel-BundlePath"))
        return std::nullopt;
    const auto name = entry->value(kGroup, "Name");
    const auto exec = entry->value(kGroup, "Exec");
    if (!name || name->empty() || !exec)
        return std::nullopt;
    // The entry format uses TryExec to say whether the app is really installed; an entry whose
    // TryExec program is not found is treated as absent.
    if (const auto tryExec = entry->value(kGroup, "TryExec"); tryExec && !findOnPath(*tryExec))
        return std::nullopt;

    const std::vector<std::string> words = platform::DesktopEntry::execArguments(*exec);
    DesktopApp app;
    app.id = id;
    app.name = *name;
    app.entryFile = file;
    // Both lists are needed: words is the command line as the entry gives it, for the
    // sealed-runtime check, and command begins with the program to look up.
    const std::vector<std::string> command = withoutEnvPrefix(words);
    const auto program = command.empty() ? std::nullopt : findOnPath(command.front());
    if (!program)
        return std::nullopt;
    app.program = *program;
    app.realProgram = resolveRealProgram(*program);
    // The program was found, so command has at least one word and begin() + 1 is valid.
    app.arguments.assign(command.begin() + 1, command.end());
    app.unsupportedReason = sealedRuntimeReason(*entry, words, app.program);
    // Uses the resolved program, so an interpreted app started through a shell wrapper is
    // recognised too; realProgram must therefore be set before this.
    app.limitedReason = interpretedAppReason(app.realProgram);
    // The prefix "x-scheme-handler/" is 17 characters long, so "x-scheme-handler/mailto" gives
    // "mailto". The size test drops a type with no scheme after the prefix.
    for (const auto& type : splitList(entry->value(kGroup, "MimeType").value_or(""), ';'))
        if (type.starts_with("x-scheme-handler/") && type.size() > 17)
            app.urlSchemes.push_back(type.substr(17));
    app.iconFile = themeIcon(entry->value(kGroup, "Icon").value_or(""));
    app.version = entryVersion(*entry);
    return app;
}

// The names a file list of dpkg may give a program: since /bin, /sbin and /lib became
// links into /usr, a package may list /bin/x for what is found as /usr/bin/x.
std::vector<std::string> listedNames(const fs::path& program)
{
    std::vector<std::string> names{program.string()};
    const std::string text = program.string();
    // Cutting four characters removes "/usr": "/usr/bin/x" is also looked up as "/bin/x". A
    // program elsewhere, such as in /opt, keeps its one name.
    for (const char* merged : {"/usr/bin/", "/usr/sbin/", "/usr/lib/", "/usr/lib64/"})
        if (text.starts_with(merged))
            names.push_back(text.substr(4));
    return names;
}

// "Package" and "Version" of each installed package in dpkg's status file.
std::map<std::string, std::string> installedVersions(const std::string& status)
{
    std::map<std::string, std::string> versions;
    std::istringstream paragraphs(status);
    std::string package, version;
    bool installed = false;
    // Closes one paragraph of the status file. The fields are cleared even when nothing is stored,
    // or a package without a version would inherit the one before it. When a package name occurs
    // twice, as with several architectures, the first version stays.
    auto finish = [&] {
        if (installed && !package.empty() && !version.empty())
            versions.emplace(package, version);
        package.clear();
        version.clear();
        installed = false;
    };
    for (std::string line; std::getline(paragraphs, line);) {
        if (line.empty()) {
            finish();
        } else if (line.starts_with("Package: ")) {
            package = line.substr(9);
        } else if (line.starts_with("Version: ")) {
            version = line.substr(9);
        } else if (line.starts_with("Status: ")) {
            // The leading space matters: "install ok installed" matches, while "purge ok
            // not-installed" and "deinstall ok config-files" do not.
            installed = line.ends_with(" installed");
        }
    }
    // The last paragraph may end with the file instead of a blank line, so it is closed here.
    finish();
    return versions;
}

// An app whose program belongs to no package keeps the version that its entry gave, if any.
void fillVersions(std::vector<DesktopApp>& apps)
{
    std::vector<fs::path> programs;
    for (const auto& app : apps)
        programs.push_back(app.realProgram);
    const auto versions = packageVersions(programs);
    for (auto& app : apps)
        if (auto found = versions.find(app.realProgram); found != versions.end())
            app.version = found->second;
}

// Replaces $NAME and ${NAME} by the values given; an unknown name becomes empty text. A "$" at the
// very end is kept as it is.
std::string expandVariables(const std::string& text, const std::map<std::string, std::string>& variables)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '$' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const bool braced = text[i + 1] == '{';
        std::size_t start = i + (braced ? 2 : 1), end = start;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        if (auto it = variables.find(text.substr(start, end - start)); it != variables.end())
            out += it->second;
        // Leaves i on the last character used, as the loop adds one. In "${DIR}/app" the name ends
        // at 6, i becomes 6, the closing brace, and copying goes on at the slash. In "$DIR/app"
        // the name ends at 4 and i becomes 3.
        i = end - 1 + ((braced && end < text.size() && text[end] == '}') ? 1 : 0);
    }
    return out;
}

std::string unquoted(std::string text)
{
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// The program a wrapper script's last exec line starts, when the line names one.
std::optional<fs::path> execTarget(const std::string& script)
{
    // The script is read as text and not run: conditions are ignored, and assignments take effect
    // in the order of the lines. A later exec line replaces the target only if it names an
    // absolute, executable file.
    std::map<std::string, std::string> variables;
    std::optional<fs::path> target;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        line = line.substr(first);
        const auto equals = line.find('=');
        const auto blank = line.find_first_of(" \t");
        // An assignment has its "=" before the first blank and starts with a letter.
        // "DIR=/opt/app" qualifies; "exec env A=1 app" does not, because a blank comes first.
        if (equals != std::string::npos && equals > 0 && (blank == std::string::npos || equals < blank) &&
            std::isalpha(static_cast<unsigned char>(line[0]))) {
            // The value ends at the first blank: "DIR=/opt x" has its "=" at 3 and the blank at 8,
            // which leaves four characters, "/opt". The right side is worked out before the
            // variable is stored, so "P=$P/bin" builds on the earlier P.
            variables[line.substr(0, equals)] = expandVariables(
                unquoted(line.substr(equals + 1,
                                     blank == std::string::npos ? std::string::npos : blank - equals - 1)),
                variables);
            continue;
        }
        if (!line.starts_with("exec ") && !line.starts_with("exec\t"))
            continue;
        std::istringstream words(line.substr(5));
        std::string word;
        while (words >> word && word.starts_with('-')) {
            if (word == "-a")
                words >> word; // exec -a NAME program
        }
        // Expansion comes before the test for an absolute path, so "$DIR/viewer" passes once DIR
        // is known. A bare name is not looked up on PATH here.
        const fs::path candidate(expandVariables(unquoted(word), variables));
        if (candidate.is_absolute() && isExecutableFile(candidate))
            target = candidate;
    }
    return target;
}

// The text of a wrapper script; nothing for a program. Only the first bytes of a
// file tell which it is, so looking at an installed browser never reads its whole
// binary; a script larger than any wrapper is not followed.
std::optional<std::string> wrapperScriptText(const fs::path& file)
{
    constexpr std::size_t kLargestWrapper = 1 << 20;
    const auto start = platform::readFileStart(file, 2);
    if (!start || *start != "#!")
        return std::nullopt;
    // Reads one byte more than the limit, so that a file that is too large shows itself by its
    // size instead of being cut off and taken for a whole script.
    auto text = platform::readFileStart(file, kLargestWrapper + 1);
    if (!text || text->size() > kLargestWrapper)
        return std::nullopt;
    return text;
}

// Optional keys are written only when there is something to say, so a reader can take a missing
// key as "none".
PropertyDictionary infoFor(const DesktopApp& app, const std::string& executable,
                           const std::optional<std::string>& iconFile)
{
    PropertyDictionary info{
        {"CFBundleIdentifier", PropertyValue(app.id)},
        {"CFBundleName", PropertyValue(app.name)},
        {"CFBundleDisplayName", PropertyValue(app.name)},
        {"CFBundleExecutable", PropertyValue(executable)},
        {"CFBundlePackageType", PropertyValue("APPL")},
        {kDesktopEntryKey, PropertyValue(app.entryFile.string())},
    };
    if (!app.version.empty())
        info["CFBundleShortVersionString"] = PropertyValue(app.version);
    // Recorded only when a link or wrapper stands before the real program; otherwise the bundle's
    // executable already says what to start.
    if (app.program != app.realProgram)
        info[kStartProgramKey] = PropertyValue(app.program.string());
    if (!app.arguments.empty())
        info[kArgumentsKey] = PropertyValue(PropertyArray(app.arguments.begin(), app.arguments.end()));
    if (!app.urlSchemes.empty()) {
        PropertyDictionary type{{"CFBundleURLName", PropertyValue(app.id)},
                                {"CFBundleURLSchemes",
                                 PropertyValue(PropertyArray(app.urlSchemes.begin(), app.urlSchemes.end()))}};
        info["CFBundleURLTypes"] = PropertyValue(PropertyArray{PropertyValue(std::move(type))});
    }
    if (iconFile)
        info["CFBundleIconFile"] = PropertyValue(*iconFile);
    if (app.unsupportedReason)
        info[kUnsupportedKey] = PropertyValue(*app.unsupportedReason);
    if (app.limitedReason)
        info[kLimitedKey] = PropertyValue(*app.limitedReason);
    return info;
}

// Leaves an unchanged file untouched, so repeated syncs do not alter its modification time. A file
// that cannot be read compares as different and is written.
void writeIfChanged(const fs::path& file, const std::string& contents)
{
    if (platform::readFileContents(file) == contents)
        return;
    platform::writeFileAtomically(file, contents, 0644);
}

void linkIfChanged(const fs::path& link, const fs::path& target)
{
    std::error_code error;
    if (fs::is_symlink(link, error) && fs::read_symlink(link, error) == target)
        return;
    // Clears whatever holds the name, such as a link to an older target. If that fails,
    // create_symlink throws, and syncSourceBundles skips this app.
    fs::remove(link, error);
    fs::create_symlink(target, link);
}

void writeBundle(const DesktopApp& app, const fs::path& bundle)
{
    const fs::path contents = bundle / "Contents";
    fs::create_directories(contents / "MacOS");
    std::string executable = app.realProgram.filename().string();
    if (!platform::isContainedFileName(executable))
        executable = "program";
    linkIfChanged(contents / "MacOS" / executable, app.realProgram);

    std::optional<std::string> iconName;
    if (app.iconFile) {
        iconName = "AppIcon" + app.iconFile->extension().string();
        fs::create_directories(contents / "Resources");
        // An icon that cannot be read drops its name again, so Info.plist does not point to an
        // icon that was not written.
        if (const auto bytes = platform::readFileContents(*app.iconFile))
            writeIfChanged(contents / "Resources" / *iconName, *bytes);
        else
            iconName.reset();
    }
    // Written last, when the executable's and the icon's final names are settled.
    writeIfChanged(contents / "Info.plist",
                   platform::propertyListXml(PropertyValue(infoFor(app, executable, iconName))));
}

// The entry key in Info.plist marks a bundle as made here. One without a readable Info.plist does
// not count, so the clean-up in syncSourceBundles leaves it alone.
bool madeByThisLayer(const fs::path& bundle)
{
    const auto bytes = platform::readFileContents(bundle / "Contents/Info.plist");
    const auto info = bytes ? platform::parsePropertyList(*bytes) : std::nullopt;
    const auto* dict = info ? info->as<PropertyDictionary>() : nullptr;
    return dict && dict->contains(kDesktopEntryKey);
}

} // namespace

std::map<fs::path, std::string> packageVersions(const std::vector<fs::path>& programs,
                                                const fs::path& dpkgFolder)
{
    // Turns the search round: each line of a package's file list needs one lookup here, instead of
    // a comparison with all the programs.
    std::map<std::string, fs::path> wanted; // each name a list may give, to its program
    for (const auto& program : programs)
        for (auto& name : listedNames(program))
            wanted.emplace(std::move(name), program);
    std::map<fs::path, std::string> owners; // program to package
    std::error_code error;
    // The size test just ends the search early. If programs holds duplicates, owners stays smaller
    // and all the lists are read, with the same result.
    for (fs::directory_iterator it(dpkgFolder / "info", error), end;
         !error && it != end && owners.size() < programs.size(); it.increment(error)) {
        if (it->path().extension() != ".list")
            continue;
        const auto list = platform::readFileContents(it->path());
        if (!list)
            continue;
        std::istringstream lines(*list);
        for (std::string line; std::getline(lines, line);)
            if (auto found = wanted.find(line); found != wanted.end()) {
                // "name.list" or, for a package of several architectures, "name:arch.list".
                const std::string file = it->path().stem().string();
                owners.emplace(found->second, file.substr(0, file.find(':')));
            }
    }
    std::map<fs::path, std::string> versions;
    // Without an owner, as on a system that has no dpkg, the large status file need not be read.
    if (owners.empty())
        return versions;
    const auto installed = installedVersions(platform::readFileContents(dpkgFolder / "status").value_or(""));
    for (const auto& [program, package] : owners)
        if (auto found = installed.find(package); found != installed.end())
            versions.emplace(program, found->second);
    return versions;
}

fs::path sourcesFolder()
{
    return supportRootURL() / "Sources";
}

std::vector<DesktopApp> findInstalled()
{
    std::vector<DesktopApp> apps;
    std::set<std::string> seenIDs;
    for (const auto& data : dataFolders()) {
        const fs::path folder = data / "applications";
        std::error_code error;
        for (fs::recursive_directory_iterator
                 it(folder, fs::directory_options::skip_permission_denied, error),
             end;
             it != end; it.increment(error)) {
            if (it->path().extension() != ".desktop")
                continue;
            // Entries in sub-folders are known by their path with "-" for "/".
            std::string id = it->path().lexically_relative(folder).replace_extension().string();
            std::replace(id.begin(), id.end(), '/', '-');
            // The id is claimed before the entry is read. A user's entry therefore replaces the
            // system's entry of the same id even when readEntry rejects it, which is how a user
            // hides a system app with "Hidden=true".
            if (!seenIDs.insert(id).second)
                continue;
            if (auto app = readEntry(id, it->path()))
                apps.push_back(std::move(*app));
        }
    }
    // Done once for the whole list, because each call may read through all of dpkg's file lists.
    fillVersions(apps);
    return apps;
}

fs::path resolveRealProgram(const fs::path& program)
{
    fs::path current = program;
    // At most four wrappers are followed, so scripts that start each other in a circle cannot keep
    // this running. For example, a link /usr/bin/app leads to a script, whose exec line leads to
    // /opt/app/app, which is no script and is returned.
    for (int depth = 0; depth < 4; ++depth) {
        std::error_code error;
        const fs::path resolved = fs::canonical(current, error);
        if (error)
            return current;
        const auto text = wrapperScriptText(resolved);
        if (!text)
            return resolved;
        const auto target = execTarget(*text);
        // A script whose target is itself, perhaps through a link, counts as the real program.
        if (!target || fs::canonical(*target, error) == resolved)
            return resolved;
        current = *target;
    }
    // Reached after four wrappers: links in the last target are still resolved, but its contents
    // are no longer looked at.
    std::error_code error;
    const fs::path resolved = fs::canonical(current, error);
    return error ? current : resolved;
}

// The two sides are treated differently: executable is resolved through links alone, so it may be
// a link to the program, while start is followed through wrapper scripts as well.
bool leadsToProgram(const fs::path& start, const fs::path& executable)
{
    std::error_code error;
    const fs::path program = fs::canonical(executable, error);
    return !error && start.is_absolute() && isExecutableFile(start) && resolveRealProgram(start) == program;
}

std::map<std::string, fs::path> syncSourceBundles(const std::vector<DesktopApp>& apps, const fs::path& folder)
{
    std::map<std::string, fs::path> bundles;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return bundles;
    std::set<std::string> used;
    for (const auto& app : apps) {
        std::string name = safeFileName(app.name);
        // Two apps may share a name: the second "Files" is laid out as "Files (its id)". The names
        // in used also protect bundles from the clean-up below, and a name is entered before
        // writing, so an app that fails this time keeps its earlier bundle.
        if (!used.insert(name).second) {
            name = safeFileName(app.name + " (" + app.id + ")");
            used.insert(name);
        }
        try {
            writeBundle(app, folder / (name + ".app"));
            bundles.emplace(app.id, folder / (name + ".app"));
        } catch (const std::exception&) {
            // One entry that cannot be laid out leaves the others listed.
        }
    }
    // A bundle is removed only if it is an .app, no app in the list uses its name and its
    // Info.plist shows that it was made here. Anything else in the folder stays.
    for (fs::directory_iterator it(folder, error), end; it != end; it.increment(error)) {
        const std::string stem = it->path().stem().string();
        if (it->path().extension() == ".app" && !used.contains(stem) && madeByThisLayer(it->path())) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
    return bundles;
}

std::optional<fs::path> sourceBundleForEntry(const fs::path& entryFile, const fs::path& folder)
{
    std::error_code error;
    const fs::path chosen = fs::weakly_canonical(entryFile, error);
    const std::vector<DesktopApp> apps = findInstalled();
    const auto same = [&](const DesktopApp& app) {
        std::error_code ignored;
        return fs::weakly_canonical(app.entryFile, ignored) == chosen;
    };
    auto found = std::find_if(apps.begin(), apps.end(), same);
    // The chosen file may be a copy lying elsewhere, such as on the desktop. It is then matched by
    // its file name: "viewer.desktop" finds the app with the id "viewer".
    if (found == apps.end())
        found = std::find_if(apps.begin(), apps.end(),
                             [&](const DesktopApp& app) { return app.id == entryFile.stem().string(); });
    if (found == apps.end())
        return std::nullopt;
    // Passes the whole list and not just the app found, since the sync would remove the bundles of
    // all the others.
    const auto bundles = syncSourceBundles(apps, folder);
    const auto bundle = bundles.find(found->id);
    return bundle == bundles.end() ? std::nullopt : std::optional<fs::path>(bundle->second);
}

} // namespace ovl::DesktopApps
