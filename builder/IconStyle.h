#pragma once

#include <functional>
#include <optional>
#include <QString>

namespace ovl {

// How a Space's Dock icon differs from its original app's: the Space colour, the
// badge text (none: no badge) and whether a ring is drawn around the icon.
struct IconStyle {
    QString colorHex;
    std::optional<QString> badgeText;
    bool showsRing = false;

    bool operator==(const IconStyle&) const = default;
};

size_t qHash(const IconStyle& style, size_t seed = 0);

} // namespace ovl

template <> struct std::hash<ovl::IconStyle> {
    size_t operator()(const ovl::IconStyle& style) const { return ovl::qHash(style); }
};
