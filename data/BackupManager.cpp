/*
 * Copies a Space's data into the folders of a duplicate or out to a plain folder, and finds free
 * names for new folders and slugs. Both copying paths test that each source folder exists before
 * calling cloneOrCopy, so a Space without data or without command-line logins goes through without
 * an error. The two naming functions try the plain name first and then count up from 2. They
 * reserve nothing: a name has to be put to use before the next one is asked for.
 */
#include "data/BackupManager.h"

#include "data/FileItems.h"

#include "model/Folders.h"
#include "model/lock/UnicodeText.h"
#include "platform/Clone.h"

#include <system_error>

namespace ovl {

namespace fs = std::filesystem;

namespace {

std::string lowerCased(std::string_view text)
{
    return unicode::lowerCasedForCurrentLocale(text);
}

fs::path spacesFolderURL()
{
    return supportRootURL() / "Spaces";
}

std::string appAndSpaceName(const Space& space)
{
    return space.source.name + " \u00b7 " + space.name;
}

} // namespace

void BackupManager::cloneOrCopy(const fs::path& source, const fs::path& destination)
{
    // The clone routine itself falls back to a plain copy where blocks cannot be
    // shared, so what is left to throw is the copy's own error.
    platform::cloneItem(source, destination);
}

fs::path BackupManager::commandLineFolderURL(const Space& space)
{
    return commandLineRootURL() / space.cliSlug;
}

void BackupManager::duplicateData(const Space& original, const Space& copy)
{
    createPrivateFolder(spacesFolderURL());

    const fs::path from = spaceFolderURL(original);
    const fs::path to = spaceFolderURL(copy);
    if (itemExists(from)) {
        // cloneOrCopy needs a destination that does not exist, so anything already at the copy's
        // path is cleared first. Without a source folder the copy's path is left as it is.
        removeItemQuietly(to);
        cloneOrCopy(from, to);
    }

    const fs::path cliFrom = commandLineFolderURL(original);
    if (itemExists(cliFrom)) {
        createPrivateFolder(commandLineRootURL());
        const fs::path cliTo = commandLineFolderURL(copy);
        removeItemQuietly(cliTo);
        cloneOrCopy(cliFrom, cliTo);
    }

    for (std::string_view mark : kSingleInstanceFiles) {
        std::error_code ignored;
        fs::remove(to / "Data" / mark, ignored);
    }
}

fs::path BackupManager::copyDataOut(const Space& space, const fs::path& destinationFolder)
{
    const std::string base = safeFileName(appAndSpaceName(space)) + " Data";
    fs::path folder = destinationFolder / base;
    // Counting starts at 2 because the unnumbered name is the first: when "X Data" is taken, "X
    // Data 2" is tried next.
    for (int n = 2; itemExists(folder); ++n)
        folder = destinationFolder / (base + " " + std::to_string(n));
    // The copy holds the Space's logins.
    createPrivateFolder(folder);

    try {
        const fs::path spaceFolder = spaceFolderURL(space);
        if (itemExists(spaceFolder))
            cloneOrCopy(spaceFolder, folder / "App Data");
        const fs::path cliFolder = commandLineFolderURL(space);
        if (itemExists(cliFolder))
            cloneOrCopy(cliFolder, folder / "Command-line Logins");
    } catch (...) {
        // Removes the half-filled folder, logins included, before the original error goes on to
        // the caller.
        removeItemQuietly(folder);
        throw;
    }
    return folder;
}

bool BackupManager::isFolderNameTaken(const std::string& name, const std::set<std::string>& takenLowercased)
{
    // The set holds lower-cased names, so the name is lowered to match. The disk is asked as well,
    // since a folder can lie there that no Space in the list names.
    return takenLowercased.count(lowerCased(name)) > 0 || itemExists(spacesFolderURL() / name);
}

std::string BackupManager::makeFolderName(const Space& space, const std::vector<Space>& spaces)
{
    std::string base = safeFileName(space.source.name + "-" + space.name);
    for (char& c : base)
        if (c == ' ')
            c = '-';

    std::set<std::string> taken;
    for (const Space& other : spaces)
        taken.insert(lowerCased(other.folderName));

    if (!isFolderNameTaken(base, taken))
        return base;
    for (int n = 2;; ++n) {
        // The number always fits: a name at the length limit gives way to it.
        const std::string number = "-" + std::to_string(n);
        // Only the byte limit shrinks: "-2" takes two bytes from it, "-10" three. Cutting between
        // graphemes keeps a character from being split.
        std::string candidate =
            unicode::graphemePrefix(base, kSafeFileNameMaxCharacters, kFileNameMaxBytes - number.size()) +
            number;
        if (!isFolderNameTaken(candidate, taken))
            return candidate;
    }
}

std::string BackupManager::makeCLISlug(const std::string& name, const std::vector<Space>& spaces,
                                       const std::optional<Uuid>& excluding)
{
    std::set<std::string> taken;
    for (const Space& other : spaces)
        if (!excluding || other.id != *excluding)
            taken.insert(other.cliSlug);

    auto isFree = [&](const std::string& candidate) {
        for (std::string_view reserved : kReservedCLISlugs)
            if (candidate == reserved)
                return false;
        return taken.count(candidate) == 0;
    };

    // Reserved words count as taken, so a base of "open" becomes "open-2" even when no Space uses
    // it.
    const std::string base = ovl::slug(name);
    if (isFree(base))
        return base;
    for (int n = 2;; ++n) {
        std::string candidate = base + "-" + std::to_string(n);
        if (isFree(candidate))
            return candidate;
    }
}

} // namespace ovl
