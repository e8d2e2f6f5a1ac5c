#pragma once

#include <QCollator>

namespace ovl::platform {

// The order in which people expect names listed: the user's language, letters
// without regard to case, runs of digits by their value ("Work 2" before "Work 10").
// Under the C locale, which has no collation rules, English rules stand in.
QCollator localizedStandardCollator();

} // namespace ovl::platform
