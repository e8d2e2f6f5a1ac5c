#pragma once

#include "model/PreferenceValues.h"

namespace ovl {

// Light or dark for Ombrivel's own windows; System follows the desktop's palette.
void applyAppearance(AppearanceMode mode);

} // namespace ovl
