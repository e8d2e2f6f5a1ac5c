#pragma once

#include "model/AppEngine.h"
#include "model/BuildInfo.h"
#include "model/IsolationOptions.h"
#include "model/KeyCombo.h"
#include "model/lock/Date.h"
#include "model/lock/JsonFwd.h"
#include "model/lock/SpaceLock.h"
#include "model/lock/Uuid.h"
#include "model/SourceApp.h"
#include "model/SpaceBadge.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ovl {

// One copy of an installed app with its own identity, colour, badge, data folder
// and separation switches. A plain value: whoever makes a Space fills every field.
struct Space {
    Uuid id;
    std::string name;
    std::string colorHex;
    SpaceBadge badge;
    bool showsRing = false;
    SourceApp source;
    AppEngine engine = AppEngine::Native;
    IsolationOptions options;
    bool launchAtLogin = false;
    std::optional<KeyCombo> hotKey;
    std::optional<Date> mutedUntil;
    Date createdAt;
    std::optional<Date> lastOpenedAt;
    std::int64_t sortIndex = 0;
    std::string folderName;
    std::string cliSlug;
    std::optional<BuildInfo> build;
    bool needsRebuild = false;
    std::optional<SpaceLock> lock;

    bool operator==(const Space&) const = default;

    Json toJson() const;
    static Space fromJson(const Json& value, const CodingPath& path = {});

    // Derived, never stored.
    std::string shortID() const { return shortIDOf(id); }
    std::string copyBundleID() const { return copyBundleIDOf(id); }
    std::string displayName() const;

    static std::string shortIDOf(const Uuid& id);
    static std::string copyBundleIDOf(const Uuid& id);
};

// The prefix every copy's bundle identifier begins with.
inline constexpr std::string_view kCopyBundleIDPrefix = "com.quillfen.Ombrivel.space";

std::size_t hashValue(const Space& space);

} // namespace ovl

template <> struct std::hash<ovl::Space> {
    std::size_t operator()(const ovl::Space& s) const noexcept { return ovl::hashValue(s); }
};
