#pragma once

#include "builder/SpaceBuilder.h"
#include "model/Space.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

namespace ovl {

// How much disk a Space's data takes, by kind (cookies, sign-in sessions, site
// storage, caches, settings, the rest) plus its command-line folder, and the clearing
// of what counts as cache. Kinds are told by file and folder names alone. Nothing
// here fails: what cannot be read counts as nothing, what cannot be removed stays.
struct StorageReport {
    enum class Kind { cookies, sessions, localStorage, cache, settings, other };
    static constexpr std::array<Kind, 6> kAllKinds = {Kind::cookies, Kind::sessions, Kind::localStorage,
                                                      Kind::cache,   Kind::settings, Kind::other};
    static std::string_view rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(std::string_view text);

    using Sizes = std::map<Kind, std::int64_t>;

    // Bytes on disk per kind; a kind with nothing found has no entry.
    Sizes sizes;
    // Bytes on disk of the Space's command-line folder.
    std::int64_t commandLine = 0;
    // How the Space's last build copied the app; nothing when no build log says.
    std::optional<SpaceBuilder::CopyMethod> copyMethod;
    // Bytes on disk of a plain copy of the app, which the file system does not share
    // with the original; 0 for a reflink. Not part of total(), which is the data.
    std::int64_t plainCopy = 0;

    bool operator==(const StorageReport&) const = default;

    std::int64_t total() const;

    // Measures the Space's Data folder (browser engines only), its private home
    // (tallyHome) and its command-line folder, and its installed copy when its last
    // build made a plain copy.
    static StorageReport measure(const Space& space);
    // Removes the caches of the Space's Data folder (browser engines only), the
    // entries of its home Library that are cache (its Caches folder), the cache
    // entries of the home's .config and .local/share, and all that .cache holds.
    static void clearCache(const Space& space);
    // Adds a private home to `sizes`: where programs keep their data (.config as
    // settings, .local/share, .local/state, .cache as cache, Library) by the names of
    // what they hold, and the rest of the home; links to the user's folders are not
    // followed.
    static void tallyHome(const std::filesystem::path& home, Sizes& sizes);

    static std::optional<Kind> classify(std::string_view name);
    // Blocks allocated on disk, as du counts them: a regular file's own, or the sum
    // of the regular files below a folder. Links are never followed.
    static std::int64_t allocatedSize(const std::filesystem::path& item);
    // Adds every entry of `folder` to its kind; unclassified folders are walked into
    // while `depth` lasts, anything else counts as `fallback`.
    static void tally(const std::filesystem::path& folder, Kind fallback, int depth, Sizes& sizes);
    // Removes every cache entry of `folder`, walking into the other entries while
    // `depth` lasts.
    static void removeCaches(const std::filesystem::path& folder, int depth);
};

} // namespace ovl
