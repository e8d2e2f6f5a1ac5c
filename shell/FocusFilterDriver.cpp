#include "shell/FocusFilterDriver.h"

#include "model/preferences/Preferences.h"
#include "platform/DoNotDisturb.h"
#include "state/AppState.h"
#include "state/SetCommands.h"

namespace ovl {

FocusFilterDriver::FocusFilterDriver(AppState& state, platform::DoNotDisturb& doNotDisturb, QObject* parent)
    : QObject(parent), m_state(state)
{
    connect(&doNotDisturb, &platform::DoNotDisturb::changed, this, &FocusFilterDriver::doNotDisturbChanged);
}

void FocusFilterDriver::doNotDisturbChanged(bool on)
{
    const auto chosen = m_state.prefs().focusFilterSetID();
    if (on && chosen) {
        m_applied = true;
        // Runs on by itself: the Set's Spaces open one after another.
        m_state.setCommands().applyFocusFilter(chosen);
    } else if (!on && (chosen || m_applied)) {
        // Also when the choice was taken back meanwhile: the focus it started ends.
        m_applied = false;
        m_state.setCommands().applyFocusFilter(std::nullopt);
    }
}

} // namespace ovl
