// The runtime library kept once for all copies. A copy loads the library's body late,
// maybe hours after it started, and an update of Ombrivel meanwhile brings a body that
// speaks to its library in another way: so each build's library and body are kept
// under names of that build, and copies load the newest through one link.

#include "builder/SpaceBuilder.h"

#include "model/Folders.h"
#include "platform/AtomicFile.h"
#include "platform/FileContents.h"
#include "platform/FileError.h"
#include "platform/MappedFiles.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>

namespace ovl::SpaceBuilder {

namespace fs = std::filesystem;

namespace {

// A build's files in the runtime folder are libOVLShim-<build>.so and
// libOVLShimBody-<build>.so. Its library asks for its body by that name, written into it
// when it was built: <build> is the start of the body's SHA-256 hash, sixteen
// hexadecimal digits.
constexpr std::string_view kLibraryPrefix = "libOVLShim-";
constexpr std::string_view kBodyPrefix = "libOVLShimBody-";
constexpr std::string_view kSuffix = ".so";
constexpr std::size_t kBuildLength = 16;

bool isBuild(std::string_view text)
{
    return text.size() == kBuildLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string libraryFileOf(const std::string& build)
{
    return std::string(kLibraryPrefix) + build + std::string(kSuffix);
}

std::string bodyFileOf(const std::string& build)
{
    return std::string(kBodyPrefix) + build + std::string(kSuffix);
}

// The build whose body a library's contents name.
std::optional<std::string> bodyBuildNamedIn(std::string_view library)
{
    const auto at = library.find(kBodyPrefix);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string_view build = library.substr(at + kBodyPrefix.size(), kBuildLength);
    if (!isBuild(build))
        return std::nullopt;
    // The name ends the text it stands in.
    const std::string_view end = library.substr(at + kBodyPrefix.size() + kBuildLength, kSuffix.size() + 1);
    if (end != std::string_view(".so", kSuffix.size() + 1))
        return std::nullopt;
    return std::string(build);
}

// The build a kept file belongs to. The library and body kept before builds had names,
// libOVLShim.so (a file, not the link) and libOVLShimBody.so, belong to the build "".
// Nothing for a file of no build.
std::optional<std::string> buildOfFile(std::string_view name)
{
    if (name == kRuntimeLibraryFileName || name == kRuntimeBodyFileName)
        return std::string();
    for (const std::string_view prefix : {kLibraryPrefix, kBodyPrefix})
        if (name.starts_with(prefix) && name.ends_with(kSuffix)) {
            const std::string_view build =
                name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
            if (isBuild(build))
                return std::string(build);
        }
    return std::nullopt;
}

// The build of the library copies load now; nothing when none is kept.
std::optional<std::string> linkedBuild()
{
    const fs::path link = runtimeFolder() / kRuntimeLibraryFileName;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(link, error);
    if (fs::is_regular_file(status))
        return std::string();
    if (!fs::is_symlink(status))
        return std::nullopt;
    const fs::path target = fs::read_symlink(link, error);
    return error ? std::nullopt : buildOfFile(target.filename().string());
}

// Puts `contents` into the runtime folder as `name` unless the kept file holds them.
void keepFile(std::string_view contents, const std::string& name)
{
    const fs::path kept = runtimeFolder() / name;
    // A new file in its place, never a rewrite of one running copies have loaded.
    if (platform::readFileContents(kept) != contents)
        platform::writeFileAtomicallyWithMode(kept, contents, 0755);
}

// Points the link copies load the library through at `name`, in one step: a copy that
// starts meanwhile loads the one library or the other, each with its body.
void linkLibrary(const std::string& name)
{
    const fs::path link = runtimeFolder() / kRuntimeLibraryFileName;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(link, error)) && fs::read_symlink(link, error) == name)
        return;
    const fs::path fresh = runtimeFolder() / ("." + name + ".link");
    fs::remove(fresh, error);
    fs::create_symlink(name, fresh, error);
    if (!error)
        fs::rename(fresh, link, error);
    if (error)
        throw platform::FileError(error.value(), "Couldn\u2019t link the runtime library", link);
}

// Removes the kept files of every build but `needed` that no running process maps. A
// copy that has started but not yet loaded its body maps its build's library, under
// that build's name, and a copy that has loaded it maps the body. Only a copy whose
// loader opened the library just as the link moved might not show yet: the build the
// link named before is in `needed` too, and goes at a later keeping.
void removeUnneededBuilds(std::set<std::string> needed)
{
    std::error_code error;
    std::vector<std::pair<fs::path, std::string>> kept;
    for (const auto& entry : fs::directory_iterator(runtimeFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name == kRuntimeLibraryFileName && entry.is_symlink(error))
            continue;
        if (const auto build = buildOfFile(name))
            kept.emplace_back(entry.path(), *build);
    }
    if (std::all_of(kept.begin(), kept.end(), [&](const auto& file) { return needed.contains(file.second); }))
        return;
    for (const std::string& name : platform::mappedFileNames(runtimeFolder()))
        if (const auto build = buildOfFile(name))
            needed.insert(*build);
    for (const auto& [file, build] : kept)
        if (!needed.contains(build))
            fs::remove(file, error);
}

} // namespace

fs::path runtimeFolder()
{
    return supportRootURL() / "Runtime";
}

fs::path keepRuntimeLibrary(const fs::path& library)
{
    int error = 0;
    const auto contents = platform::readFileContents(library, &error);
    if (!contents)
        throw platform::FileError(error, "Couldn\u2019t read", library);
    const auto build = bodyBuildNamedIn(*contents);
    if (!build)
        throw platform::FileError(ENOEXEC, "Couldn\u2019t keep", library);
    const fs::path body = library.parent_path() / kRuntimeBodyFileName;
    const auto bodyContents = platform::readFileContents(body, &error);
    if (!bodyContents)
        throw platform::FileError(error, "Couldn\u2019t read", body);

    // Builds of several Spaces keep the library side by side.
    static std::mutex keeping;
    const std::lock_guard lock(keeping);
    std::set<std::string> needed{*build};
    if (const auto linked = linkedBuild())
        needed.insert(*linked);
    createFolder(runtimeFolder());
    // The body first: a copy that starts meanwhile finds the body its library loads.
    keepFile(*bodyContents, bodyFileOf(*build));
    keepFile(*contents, libraryFileOf(*build));
    linkLibrary(libraryFileOf(*build));
    removeUnneededBuilds(std::move(needed));
    return runtimeFolder() / kRuntimeLibraryFileName;
}

fs::path keptRuntimeBody()
{
    const auto build = linkedBuild();
    if (!build)
        return {};
    return runtimeFolder() / (build->empty() ? std::string(kRuntimeBodyFileName) : bodyFileOf(*build));
}

} // namespace ovl::SpaceBuilder
