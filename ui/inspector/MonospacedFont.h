#pragma once

#include "ui/foundation/Drawing.h"

#include <QFont>
#include <QFontDatabase>

namespace ovl {

// The desktop's fixed-width face at `points` device-independent pixels, as the
// interface font is sized.
inline QFont monospacedFont(qreal points)
{
    QFont font = Drawing::systemFont(points, QFont::Normal);
    font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace ovl
