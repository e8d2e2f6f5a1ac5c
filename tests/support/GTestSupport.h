#pragma once

#include "TestEnvironment.h"

#include <gtest/gtest.h>

// Skips the test when run by hand without a display; fails it under the test command.
#define OVL_REQUIRE_DISPLAY()                                                                                \
    do {                                                                                                     \
        std::string ovlDisplayReason;                                                                        \
        switch (::ovl::test::checkDisplay(ovlDisplayReason)) {                                               \
        case ::ovl::test::DisplayCheck::Available:                                                           \
            break;                                                                                           \
        case ::ovl::test::DisplayCheck::Skip:                                                                \
            GTEST_SKIP() << ovlDisplayReason;                                                                \
        case ::ovl::test::DisplayCheck::Fail:                                                                \
            FAIL() << ovlDisplayReason;                                                                      \
        }                                                                                                    \
    } while (false)

namespace ovl::test {

// Base for tests that touch files or settings: each test runs in a TestEnvironment.
class IsolatedTest : public ::testing::Test {
protected:
    TestEnvironment m_env;
};

} // namespace ovl::test
