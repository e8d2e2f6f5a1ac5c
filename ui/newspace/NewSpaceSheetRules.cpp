/*
 * Decides, without keeping anything, what the sheet's header and footer show. The answers follow
 * from the step, the id of the created Space and the build state recorded for it: buildStateOf
 * looks that state up, isReady builds on it, and headerTexts and footer take such results as
 * arguments.
 */
#include "ui/newspace/NewSpaceSheetRules.h"

#include "state/AppState.h"
#include "state/BuildCommands.h"

namespace ovl::NewSpaceSheetRules {

HeaderTexts headerTexts(NewSpaceStep step, bool isReady)
{
    switch (step) {
    case NewSpaceStep::pick:
        return {QStringLiteral("New Space"),
                QStringLiteral("Pick the app you want another copy of. Your original is never touched.")};
    case NewSpaceStep::customize:
        return {
            QStringLiteral("Make it yours"),
            QStringLiteral("A name and a colour follow the copy everywhere: taskbar, windows and alerts.")};
    case NewSpaceStep::building:
        break;
    }
    // Only the building step gets here, so isReady has no effect on the texts of the first two.
    if (isReady)
        return {QStringLiteral("Ready"),
                QStringLiteral("Sign in with your other account. Both copies stay signed in.")};
    return {
        QStringLiteral("Making your Space"),
        QStringLiteral("This takes a few seconds. The copy shares the app\u2019s disk space where the file "
                       "system makes reflinks.")};
}

HeaderTexts failedBuildHeaderTexts()
{
    return {QStringLiteral("Your Space wasn\u2019t made"),
            QStringLiteral("Your original app is untouched. Try again, or close and delete the Space.")};
}

int stepNumber(NewSpaceStep step)
{
    // Relies on the order of NewSpaceStep: pick is 0 and becomes 1, building is 2 and becomes 3.
    return static_cast<int>(step) + 1;
}

QString stepDotsLabel(NewSpaceStep step)
{
    return QStringLiteral("Step %1 of 3").arg(stepNumber(step));
}

std::optional<BuildState> buildStateOf(const std::optional<Uuid>& createdID, const AppState& state)
{
    if (!createdID)
        return std::nullopt;
    const auto& builds = state.buildCommands().buildStates();
    const auto found = builds.find(*createdID);
    if (found == builds.end())
        return std::nullopt;
    return found->second;
}

bool isReady(const std::optional<Uuid>& createdID, const AppState& state)
{
    if (!createdID)
        return false;
    const auto space = state.spaceWithID(*createdID);
    // A finished build alone is not enough: while a build state is recorded, running or failed,
    // the Space does not count as ready.
    return space && space->build && !buildStateOf(createdID, state);
}

Footer footer(NewSpaceStep step, const std::optional<BuildState>& buildState, bool isReady,
              const std::optional<Space>& space)
{
    switch (step) {
    case NewSpaceStep::pick:
        return Footer::pick;
    case NewSpaceStep::customize:
        return Footer::customize;
    case NewSpaceStep::building:
        break;
    }
    // A recorded state that is not building counts as a failure and wins over ready. With no state
    // and nothing built yet the result is inProgress.
    if (buildState && !buildState->isBuilding())
        return Footer::failed;
    if (isReady && space)
        return Footer::ready;
    return Footer::inProgress;
}

QString openButtonTitle(const Space& space)
{
    return QStringLiteral("Open ") + QString::fromStdString(space.displayName());
}

} // namespace ovl::NewSpaceSheetRules
