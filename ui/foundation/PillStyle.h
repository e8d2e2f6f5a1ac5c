#pragma once

#include "ui/foundation/ColorScheme.h"

#include <QColor>
#include <QString>

namespace ovl {

// The colours of a pill: a Space's own colour, or one of five palette pairs.
struct PillStyle {
    enum class Kind { space, green, accent, gray, orange, blue };

    Kind kind = Kind::gray;
    QString colorHex; // only for Kind::space

    static PillStyle space(const QString& colorHex) { return {Kind::space, colorHex}; }
    static PillStyle green() { return {Kind::green, {}}; }
    static PillStyle accent() { return {Kind::accent, {}}; }
    static PillStyle gray() { return {Kind::gray, {}}; }
    static PillStyle orange() { return {Kind::orange, {}}; }
    static PillStyle blue() { return {Kind::blue, {}}; }

    // The colour of the text, the dot and the symbol.
    QColor ink(ColorScheme scheme = currentColorScheme()) const;
    // The colour of the capsule behind them.
    QColor fill(ColorScheme scheme = currentColorScheme()) const;

    bool operator==(const PillStyle&) const = default;
};

} // namespace ovl
