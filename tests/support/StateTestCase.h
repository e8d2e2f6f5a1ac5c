#pragma once

#include "TestEnvironment.h"

#include "state/AppState.h"

#include <QObject>

#include <memory>

namespace ovl::test {

// The base of the Qt tests that run against a state of their own: each case gets a
// fresh TestEnvironment, then an AppState made in it; after the case the state goes
// before the environment it lives in. A test adds its own parts in setUpCase() and
// lets go of them in tearDownCase(), which runs while the state still exists.
class StateTestCase : public QObject {
    Q_OBJECT

protected:
    // Runs with the environment in place, before the state is made: for what the state
    // reads as it starts (variables, files).
    virtual void prepareEnvironment() {}
    virtual void setUpCase() {}
    virtual void tearDownCase() {}

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppState> m_state;

private slots:
    void init();
    void cleanup();
};

} // namespace ovl::test
