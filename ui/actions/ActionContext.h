#pragma once

#include "model/Space.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>

namespace ovl {

class AppState;

// What the user actions work with: the application state, and what they ask of the
// windows and of the lock prompt, which sit above them.
struct ActionContext {
    AppState& state;
    // Shows the main window.
    std::function<void()> showMain;
    // Asks the user to unlock the Space for the reason given (such as "back up
    // Claude · Work"); true when unlocked. None while there is no lock prompt: a
    // Space with its lock on is then never acted on.
    std::function<QCoro::Task<bool>(Space, std::string)> unlock;
};

} // namespace ovl
