/*
 * Builds each case's fixture and takes it down in reverse order, with the subclass hooks in
 * between.
 */
#include "StateTestCase.h"

namespace ovl::test {

void StateTestCase::init()
{
    m_env = std::make_unique<TestEnvironment>();
    prepareEnvironment();
    m_state = std::make_unique<AppState>();
    setUpCase();
}

void StateTestCase::cleanup()
{
    tearDownCase();
    m_state.reset();
    m_env.reset();
}

} // namespace ovl::test
