#pragma once

#include "model/Space.h"
#include "state/AppStateFwd.h"
#include "state/BuildState.h"
#include "ui/newspace/NewSpaceState.h"

#include <QString>

#include <optional>

// What the New Space sheet's frame shows for its step and the build it follows:
// the header's texts, the step dots and which buttons the footer offers.
namespace ovl::NewSpaceSheetRules {

struct HeaderTexts {
    QString title;
    QString subtitle;

    bool operator==(const HeaderTexts&) const = default;
};

HeaderTexts headerTexts(NewSpaceStep step, bool isReady);
// The header over a build that failed: no promise of a few seconds above the failure.
HeaderTexts failedBuildHeaderTexts();

// The step's number, 1 to 3.
int stepNumber(NewSpaceStep step);
// "Step 2 of 3".
QString stepDotsLabel(NewSpaceStep step);

// The footer's set of buttons.
enum class Footer {
    pick,       // Choose Another App…, Cancel
    customize,  // Back, Cancel, Create Space
    failed,     // Delete This Space, Close, Try Again
    ready,      // Show in Ombrivel, Done, and Open … while the copy does not run
    inProgress, // "You can close this; building carries on.", Hide
};

// The build the sheet follows: the state recorded for the Space it created, if any.
std::optional<BuildState> buildStateOf(const std::optional<Uuid>& createdID, const AppState& state);
// The created Space has been built and no build state is recorded.
bool isReady(const std::optional<Uuid>& createdID, const AppState& state);

// `space` is the created Space while it exists.
Footer footer(NewSpaceStep step, const std::optional<BuildState>& buildState, bool isReady,
              const std::optional<Space>& space);

// "Open <App> · <Space>".
QString openButtonTitle(const Space& space);

} // namespace ovl::NewSpaceSheetRules
