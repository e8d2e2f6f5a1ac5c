/*
 * Turns the build state and the ready flag into what shows while a Space is first built: the page,
 * how full the ring is and the look of each step row. Nothing is remembered between calls, so a
 * caller asks again after each change of state. For the page and the ring, a state that is present
 * but not building means failure, while an absent one means nothing has been reported yet.
 */
#include "ui/newspace/BuildProgressRules.h"

namespace ovl::BuildProgressRules {

Page page(bool spaceExists, const std::optional<BuildState>& buildState, bool isReady)
{
    if (!spaceExists)
        return Page::none;
    // Tested before isReady, so a failed build shows its failure even when the ready flag is set.
    if (buildState && !buildState->isBuilding())
        return Page::failure;
    if (isReady)
        return Page::ready;
    return Page::steps;
}

double progress(const std::optional<BuildState>& buildState, bool isReady)
{
    // The running step counts as passed: the first gives 1/6 and the last 6/6, so the ring can be
    // full before isReady is true. The cast needs the BuildStep values to start at 0 and follow
    // the order of kAllBuildSteps.
    if (buildState && buildState->isBuilding())
        return (static_cast<int>(buildState->step) + 1) / double(kAllBuildSteps.size());
    return isReady ? 1.0 : 0.0;
}

int currentPosition(const std::optional<BuildState>& buildState)
{
    return buildState && buildState->isBuilding() ? static_cast<int>(buildState->step) : 0;
}

bool showsRing(const std::optional<BuildState>& buildState, bool isReady)
{
    return !isReady && !(buildState && !buildState->isBuilding());
}

QString stepText(BuildStep step)
{
    switch (step) {
    case BuildStep::prepare:
        return QStringLiteral("Making a sealed-off data folder");
    case BuildStep::copy:
        return QStringLiteral("Copying the app (it takes no extra space)");
    case BuildStep::identity:
        return QStringLiteral("Giving the copy its own identity");
    case BuildStep::icon:
        return QStringLiteral("Painting its taskbar icon");
    case BuildStep::sign:
        return QStringLiteral("Sealing it on this computer");
    case BuildStep::registration:
        return QStringLiteral("Adding it to the app menu");
    }
    return {};
}

std::array<StepRow, 6> stepRows(const std::optional<BuildState>& buildState)
{
    const bool building = buildState && buildState->isBuilding();
    // With the step at position 2 running, rows 0 and 1 are done, row 2 is running and semibold,
    // and rows 3 to 5 wait in the secondary colour. With no build running this is 0, so all rows
    // wait and only row 0 keeps the normal colour.
    const int current = currentPosition(buildState);
    std::array<StepRow, 6> rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int position = static_cast<int>(i);
        StepRow& row = rows[i];
        row.text = stepText(kAllBuildSteps[i]);
        if (building && position < current)
            row.mark = StepRow::Mark::done;
        else if (building && position == current)
            row.mark = StepRow::Mark::running;
        row.semibold = building && position == current;
        row.secondary = position > current;
    }
    return rows;
}

QString failureTitle()
{
    return QStringLiteral("The copy couldn\u2019t be made");
}

bool offersDetails(const BuildState& failed)
{
    return !failed.log.empty();
}

QString readyTitle(const Space& space)
{
    return QString::fromStdString(space.displayName()) + QStringLiteral(" is ready");
}

QString readyText(bool running)
{
    return running
               ? QStringLiteral("It\u2019s open now, fresh as new. Sign in with your other account; it stays "
                                "signed in.")
               : QStringLiteral("Open it and sign in with your other account. It stays signed in, next to "
                                "the original.");
}

} // namespace ovl::BuildProgressRules
