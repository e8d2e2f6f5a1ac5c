/*
 * Plays back a test's queued answers to alerts, file panels and the unlock prompt. Each request is
 * recorded before its answer is picked, oldest first, and no coroutine here awaits anything, so a
 * request never waits for input.
 */
#include "ScriptedDialogs.h"

namespace ovl::test {

void ScriptedDialogs::willAnswer(std::optional<std::size_t> index, bool suppressed)
{
    m_answers.push_back(AlertAnswer{index, suppressed});
}

void ScriptedDialogs::willChoose(std::optional<std::filesystem::path> path)
{
    m_choices.push_back(std::move(path));
}

QCoro::Task<AlertAnswer> ScriptedDialogs::ask(Alert alert)
{
    alerts.push_back(std::move(alert));
    AlertAnswer answer;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    co_return answer;
}

QCoro::Task<std::optional<std::filesystem::path>> ScriptedDialogs::choose(FilePanel panel)
{
    panels.push_back(std::move(panel));
    std::optional<std::filesystem::path> choice;
    if (!m_choices.empty()) {
        // A queued empty path reaches the caller just as an empty queue does.
        choice = m_choices.front();
        m_choices.pop_front();
    }
    co_return choice;
}

QCoro::Task<bool> ScriptedUnlocker::unlock(Space space, std::string reason)
{
    asked.emplace_back(std::move(space), std::move(reason));
    co_return unlocks;
}

} // namespace ovl::test
