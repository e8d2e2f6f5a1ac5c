#pragma once

#include "ChildProcess.h"
#include "TestEnvironment.h"

#include "model/Space.h"
#include "model/SpaceSet.h"
#include "state/AppState.h"
#include "ui/navigation/MainUIState.h"

#include <QMainWindow>

#include <memory>
#include <vector>

namespace ovl {
class MainView;
}

namespace ovl::gallery {

// Everything the gallery's windows show: a private home (HOME, OVL_ROOT and the XDG
// folders in a temporary folder, removed at the end) holding a few sample Spaces and
// a Set, the application state read from it, and the main window at the size people
// first see it.
class World {
public:
    static constexpr QSize kWindowSize{1280, 800};

    World();
    ~World();

    AppState& state() { return *m_state; }
    MainUIState& ui() { return m_ui; }
    QMainWindow& window() { return m_window; }
    MainView& mainView() { return *m_view; }
    const test::TestEnvironment& environment() const { return m_env; }

    // The sample Spaces in their order: Work and Home of one app, then one each of
    // three other apps. Work runs.
    const std::vector<Space>& spaces() const { return m_spaces; }
    const Space& space(std::size_t index) const { return m_spaces.at(index); }
    const SpaceSet& set() const { return m_set; }

    // Puts the main window back as a picture expects it: all Spaces, nothing selected,
    // the grid, the inspector shown, no sheet.
    void resetMainWindow();

private:
    // Until the catalogue has found the sample apps (at most a few seconds).
    void waitForCatalogue();
    // Until the running monitor sees the stand-in for the first Space's copy.
    void waitForRunningCopy();

    test::TestEnvironment m_env;
    std::vector<Space> m_spaces;
    SpaceSet m_set;
    std::unique_ptr<AppState> m_state;
    MainUIState m_ui;
    QMainWindow m_window;
    MainView* m_view = nullptr;
    // A process standing for the first Space's running copy, so the windows show a
    // Space that runs.
    std::unique_ptr<test::ChildProcess> m_runningCopy;
};

} // namespace ovl::gallery
