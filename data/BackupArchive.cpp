// The backup archive of a Space and its restore (the archive half of BackupManager).

#include "data/AppLookup.h"
#include "data/BackupManager.h"
#include "data/FileItems.h"
#include "data/PlainText.h"

#include "builder/AppInspector.h"
#include "builder/Shell.h"
#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "model/lock/Json.h"
#include "model/lock/UnicodeText.h"
#include "platform/BundleInfo.h"
#include "platform/FileError.h"
#include "platform/WorkFolder.h"
#include "platform/ZipArchive.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ovl {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kArchiverName = "ditto";

// Removes a working folder on every way out of an operation; failures are ignored.
class FolderRemoval {
public:
    explicit FolderRemoval(fs::path folder) : m_folder(std::move(folder)) {}
    ~FolderRemoval() { removeItemQuietly(m_folder); }
    FolderRemoval(const FolderRemoval&) = delete;
    FolderRemoval& operator=(const FolderRemoval&) = delete;

private:
    fs::path m_folder;
};

// The archiver runs in-process; its failures carry the archiving tool's name for
// the code and say in plain words what went wrong ("Couldn't unpack the backup: …").
template <class Work> void runArchiver(std::string_view doing, Work work)
{
    try {
        work();
    } catch (const platform::ArchiveError& error) {
        Shell::Result result;
        result.status = 1;
        result.error = error.what();
        throw Shell::Failure(std::string(kArchiverName), result,
                             "Couldn\u2019t " + std::string(doing) + ": " + error.what());
    }
}

// The first `length` characters of a fresh UUID's upper-case text.
std::string randomTag(std::size_t length)
{
    return Uuid::random().toString().substr(0, length);
}

Date wholeSeconds(Date date)
{
    return std::chrono::floor<std::chrono::seconds>(date);
}

// Dates in an archive are written, and must be read back, in exactly this form.
bool isWholeSecondUtcDate(const Json& value)
{
    static const std::regex form(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)");
    return value.is_string() && std::regex_match(value.get<std::string>(), form);
}

void requireWholeSecondDate(const Json& object, const std::string& key, bool required)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        if (required)
            throw DecodingError(DecodingError::Kind::KeyNotFound, {key},
                                "No value associated with key " + key + ".");
        return;
    }
    if (!isWholeSecondUtcDate(*found))
        throw DecodingError(DecodingError::Kind::DataCorrupted, {key},
                            "Expected date string to be ISO8601-formatted.");
}

bool isColorHex(const std::string& text)
{
    static const std::regex form("[0-9A-Fa-f]{6}");
    return std::regex_match(text, form);
}

// Room left on the disk that holds `folder`; an archive that unpacks to more
// could only fill the disk.
std::uint64_t freeBytes(const fs::path& folder)
{
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0)
        return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
}

// A rename, or a copy and removal where the two lie on different disks.
void moveItem(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return;
    if (errno != EXDEV)
        throw platform::FileError(errno, "Couldn\u2019t move", from);
    BackupManager::cloneOrCopy(from, to);
    removeItemQuietly(from);
}

// A new file beside `destination`, readable by its owner alone.
fs::path makeTemporaryFileBeside(const fs::path& destination)
{
    std::string pattern =
        (destination.parent_path() / ("." + destination.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw platform::FileError(errno, "Couldn\u2019t create a file beside", destination);
    ::close(fd);
    return pattern;
}

void replaceWith(const fs::path& written, const fs::path& destination)
{
    if (::rename(written.c_str(), destination.c_str()) == 0)
        return;
    // A folder stands where the archive goes; whatever is there gives way, as it
    // would for any saved file.
    removeItemQuietly(destination);
    if (::rename(written.c_str(), destination.c_str()) != 0)
        throw platform::FileError(errno, "Couldn\u2019t save", destination);
}

bool isMissingOrRealFolder(const fs::path& path)
{
    return !itemExists(path) || isRealFolder(path);
}

// Whether the backup's data and command-line folders, and every folder a build makes
// or restricts inside them, are real folders. A link among them would take what the
// build makes, and the copy's home, somewhere outside: this program never writes one.
bool holdsRealFolders(const fs::path& data, const fs::path& commandLine)
{
    if (!isRealFolder(data) || !isMissingOrRealFolder(commandLine))
        return false;
    for (const fs::path& folder : SpaceBuilder::madeSpaceFolders())
        if (!isMissingOrRealFolder(data / folder))
            return false;
    for (const auto& [folder, variable] : SpaceBuilder::kCommandLineToolFolders)
        if (!isMissingOrRealFolder(commandLine / folder))
            return false;
    return true;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    const unicode::Folding caseOnly{.caseInsensitive = true, .diacriticInsensitive = false};
    return unicode::fold(a, caseOnly) == unicode::fold(b, caseOnly);
}

// The name, or the name with " 2", " 3" … when a Space of the same app has it.
std::string uniqueName(const std::string& name, const std::string& bundleID, const std::vector<Space>& spaces)
{
    auto isTaken = [&](const std::string& candidate) {
        for (const Space& other : spaces)
            if (other.source.bundleID == bundleID && sameNameIgnoringCase(other.name, candidate))
                return true;
        return false;
    };
    if (!isTaken(name))
        return name;
    for (int n = 2;; ++n) {
        std::string candidate = name + " " + std::to_string(n);
        if (!isTaken(candidate))
            return candidate;
    }
}

} // namespace

// ---- The manifest ----

std::string BackupManager::Manifest::encoded() const
{
    Space record = space;
    record.createdAt = wholeSeconds(record.createdAt);
    if (record.mutedUntil)
        record.mutedUntil = wholeSeconds(*record.mutedUntil);
    if (record.lastOpenedAt)
        record.lastOpenedAt = wholeSeconds(*record.lastOpenedAt);

    Json document;
    document["format"] = format;
    document["space"] = record.toJson();
    document["createdAt"] = encodeDate(wholeSeconds(createdAt));
    document["appVersion"] = appVersion;
    return withSortedKeys(document).dump(2) + "\n";
}

BackupManager::Manifest BackupManager::Manifest::decode(std::string_view text)
{
    const std::optional<Json> document = parseJson(text);
    if (!document)
        throw DecodingError(DecodingError::Kind::DataCorrupted, {}, "The given data was not valid JSON.");
    JsonObjectReader reader(*document, {}, "Manifest");

    Manifest manifest;
    manifest.appVersion = reader.text("appVersion");
    requireWholeSecondDate(*document, "createdAt", true);
    manifest.createdAt = reader.date("createdAt");
    manifest.format = reader.integer("format");
    const Json& space = reader.require("space");
    manifest.space = Space::fromJson(space, reader.pathTo("space"));
    requireWholeSecondDate(space, "createdAt", true);
    requireWholeSecondDate(space, "mutedUntil", false);
    requireWholeSecondDate(space, "lastOpenedAt", false);
    return manifest;
}

fs::path BackupManager::importFolderURL()
{
    return supportRootURL() / "Import";
}

fs::path BackupManager::exportFolderURL()
{
    return supportRootURL() / "Export";
}

std::string BackupManager::appVersion()
{
    return platform::BundleInfo::main().stringValue("CFBundleShortVersionString").value_or("");
}

// ---- Backing up ----

void BackupManager::backUp(const Space& space, const fs::path& destination)
{
    const std::string top = safeFileName(space.source.name + " \u00b7 " + space.name);

    Manifest manifest;
    manifest.space = space;
    manifest.space.build.reset();
    // The lock's salt and hash stay out of the archive: a restored Space never
    // carries a lock over, so they would only be there to be guessed at.
    manifest.space.lock.reset();
    manifest.createdAt = currentDate();
    manifest.appVersion = appVersion();
    const std::string manifestText = manifest.encoded();

    const fs::path data = spaceFolderURL(space);
    struct stat dataInfo {};
    if (::lstat(data.c_str(), &dataInfo) != 0)
        throw platform::FileError(errno, "Couldn\u2019t read", data);
    const fs::path commandLine = commandLineFolderURL(space);
    const bool hasCommandLine = itemExists(commandLine);

    // The data goes into the archive straight from where it lies: a copy of it to
    // archive from doubled what a backup wrote to disk. Written beside the
    // destination and put in its place only once complete, so a failed backup
    // leaves an earlier one where it was.
    const fs::path written = makeTemporaryFileBeside(destination);
    try {
        runArchiver("write the backup", [&] {
            platform::ZipWriter archive(written);
            const timespec now{std::chrono::system_clock::to_time_t(manifest.createdAt), 0};
            archive.addFolder(top, 0755, now);
            archive.addFile(top + "/space.json", manifestText, 0600, now);
            archive.addTree(data, top + "/Data", {"lock.json"});
            if (hasCommandLine)
                archive.addTree(commandLine, top + "/CommandLine");
            archive.finish();
        });
        replaceWith(written, destination);
    } catch (...) {
        std::error_code ignored;
        fs::remove(written, ignored);
        throw;
    }
}

// ---- Restoring ----

BackupManager::BackupError BackupManager::BackupError::missingApp(const std::string& appName)
{
    return BackupError(Kind::missingApp,
                       "This backup is a Space of " + appName +
                           ", which isn\u2019t installed on this computer. Install it, then try again.");
}

BackupManager::BackupError BackupManager::BackupError::unreadable()
{
    return BackupError(Kind::unreadable, "That file isn\u2019t a Ombrivel backup, or it\u2019s damaged.");
}

BackupManager::Restored BackupManager::restore(const fs::path& archive, const std::vector<Space>& spaces)
{
    return restore(archive, spaces, appURLForBundleID);
}

BackupManager::Restored BackupManager::restore(const fs::path& archive, const std::vector<Space>& spaces,
                                               const AppLocator& locateApp)
{
    const platform::WorkFolderClaim working(importFolderURL());
    const fs::path importFolder = importFolderURL() / randomTag(8);
    createPrivateFolder(importFolder);
    FolderRemoval removeImport(importFolder);

    runArchiver("unpack the backup", [&] {
        try {
            platform::unzipInto(archive, importFolder, freeBytes(importFolder));
        } catch (const platform::NotAnArchiveFile&) {
            // A folder, a pipe or a device named like a backup is no backup.
            throw BackupError::unreadable();
        }
    });

    // The first real folder at the top that holds a space.json. Links are passed
    // over: the data is moved out of this folder, and must be the archive's own.
    std::optional<fs::path> backupFolder;
    for (const fs::directory_entry& entry : fs::directory_iterator(importFolder)) {
        if (isRealFolder(entry.path()) && itemExists(entry.path() / "space.json")) {
            backupFolder = entry.path();
            break;
        }
    }
    if (!backupFolder)
        throw BackupError::unreadable();

    Manifest manifest;
    try {
        std::error_code error;
        if (fs::symlink_status(*backupFolder / "space.json", error).type() != fs::file_type::regular)
            throw BackupError::unreadable();
        manifest = Manifest::decode(readFileIfPresent(*backupFolder / "space.json").value());
    } catch (...) {
        throw BackupError::unreadable();
    }
    const Space& saved = manifest.space;
    // What the archive names must be what this program would have written: a colour
    // and names that go into scripts and line-based files as they are.
    if (!isColorHex(saved.colorHex))
        throw BackupError::unreadable();
    const fs::path data = *backupFolder / "Data";
    const fs::path commandLine = *backupFolder / "CommandLine";
    if (!holdsRealFolders(data, commandLine))
        throw BackupError::unreadable();
    const std::string savedAppName = withControlCharactersAsBlanks(saved.source.name);

    std::optional<fs::path> appLocation = locateApp ? locateApp(saved.source.bundleID) : std::nullopt;
    // A stored path counts only as the absolute path it was written as, never
    // relative to wherever Ombrivel happens to run.
    const fs::path storedPath = saved.source.path;
    if (!appLocation && storedPath.is_absolute() && itemExists(storedPath))
        appLocation = storedPath;
    if (!appLocation)
        throw BackupError::missingApp(savedAppName);
    AppInfo app;
    try {
        app = AppInspector::inspect(*appLocation);
    } catch (...) {
        throw BackupError::missingApp(savedAppName);
    }

    Space restored;
    restored.id = Uuid::random();
    restored.name = uniqueName(withControlCharactersAsBlanks(saved.name), app.bundleID, spaces);
    restored.colorHex = saved.colorHex;
    restored.badge = saved.badge;
    restored.showsRing = saved.showsRing;
    restored.source = SourceApp{app.bundleID, app.name, app.url.string(), app.displayVersion()};
    restored.engine = app.engine;
    restored.options = saved.options;
    restored.launchAtLogin = saved.launchAtLogin;
    restored.createdAt = currentDate();
    for (std::size_t i = 0; i < spaces.size(); ++i)
        restored.sortIndex =
            i == 0 ? spaces[i].sortIndex + 1 : std::max(restored.sortIndex, spaces[i].sortIndex + 1);
    restored.folderName = makeFolderName(restored, spaces);
    restored.cliSlug = makeCLISlug(restored.name, spaces);

    createPrivateFolder(supportRootURL() / "Spaces");
    const fs::path spaceFolder = spaceFolderURL(restored);
    moveItem(data, spaceFolder);
    if (itemExists(commandLine)) {
        // Nothing half-restored stays: without its logins the data folder goes too.
        try {
            createPrivateFolder(commandLineRootURL());
            const fs::path target = commandLineFolderURL(restored);
            removeItemQuietly(target);
            moveItem(commandLine, target);
        } catch (...) {
            removeItemQuietly(spaceFolder);
            throw;
        }
    }
    return {restored, app};
}

} // namespace ovl
