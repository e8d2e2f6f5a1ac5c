#pragma once

#include "TestEnvironment.h"

#include <QTest>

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
