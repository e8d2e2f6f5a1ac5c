#pragma once

#include "ui/actions/ActionContext.h"
#include "ui/foundation/Dialogs.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ovl::test {

// Stands in for the user at every dialog: notes what each asked and answers from the
// answers the test queued beforehand, in order. With none left an alert is closed
// without a button and a panel is cancelled, which the test sees in what was asked.
class ScriptedDialogs : public Dialogs {
public:
    std::vector<Alert> alerts;
    std::vector<FilePanel> panels;

    // Chooses the button at `index` (none: closes the alert without one).
    void willAnswer(std::optional<std::size_t> index, bool suppressed = false);
    // Chooses `path`, or cancels with none.
    void willChoose(std::optional<std::filesystem::path> path);

    QCoro::Task<AlertAnswer> ask(Alert alert) override;
    QCoro::Task<std::optional<std::filesystem::path>> choose(FilePanel panel) override;

private:
    std::deque<AlertAnswer> m_answers;
    std::deque<std::optional<std::filesystem::path>> m_choices;
};

// Stands in for the lock sheet: notes each Space and reason it was asked about and
// answers `unlocks`.
class ScriptedUnlocker : public Unlocker {
public:
    bool unlocks = false;
    std::vector<std::pair<Space, std::string>> asked;

    QCoro::Task<bool> unlock(Space space, std::string reason) override;
};

} // namespace ovl::test
