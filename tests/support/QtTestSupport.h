#pragma once

#include "TestEnvironment.h"

#include <QTest>

namespace ovl::test {

// How long a window may take to be shown or made active: on a loaded machine the window
// manager can take well over Qt's five seconds.
inline constexpr int kWindowWait = 30000;

} // namespace ovl::test

// Skips the test when run by hand without a display; fails it under the test command.
#define OVL_QREQUIRE_DISPLAY()                                                                               \
    do {                                                                                                     \
        std::string ovlDisplayReason;                                                                        \
        switch (::ovl::test::checkDisplay(ovlDisplayReason)) {                                               \
        case ::ovl::test::DisplayCheck::Available:                                                           \
            break;                                                                                           \
        case ::ovl::test::DisplayCheck::Skip:                                                                \
            QSKIP(ovlDisplayReason.c_str());                                                                 \
        case ::ovl::test::DisplayCheck::Fail:                                                                \
            QFAIL(ovlDisplayReason.c_str());                                                                 \
        }                                                                                                    \
    } while (false)
