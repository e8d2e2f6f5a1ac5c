#pragma once

#include "model/Space.h"
#include "state/BuildState.h"

#include <QString>

#include <array>
#include <optional>

// What the New Space sheet's building step shows of the first build: the page under
// the icon, the ring's progress and each step's row. Read from the application
// state only; nothing here is kept.
namespace ovl::BuildProgressRules {

enum class Page {
    none,    // the Space is gone
    steps,   // the build runs, or has not reported yet
    failure, // the build failed
    ready,   // the Space is built
};

Page page(bool spaceExists, const std::optional<BuildState>& buildState, bool isReady);

// The ring: (position + 1) / 6 while building, 1 once ready, else 0.
double progress(const std::optional<BuildState>& buildState, bool isReady);
// The step being built; the first one while nothing builds.
int currentPosition(const std::optional<BuildState>& buildState);
// Whether the ring shows: not on the failure and ready pages.
bool showsRing(const std::optional<BuildState>& buildState, bool isReady);

// One row of the step list.
struct StepRow {
    enum class Mark { done, running, waiting }; // tick, spinner, empty circle

    QString text;
    Mark mark = Mark::waiting;
    bool semibold = false;
    bool secondary = false; // a step after the current one, in the secondary colour

    bool operator==(const StepRow&) const = default;
};

QString stepText(BuildStep step);
std::array<StepRow, 6> stepRows(const std::optional<BuildState>& buildState);

// "The copy couldn’t be made".
QString failureTitle();
// The failure page offers the log for support only when there is one.
bool offersDetails(const BuildState& failed);

// "<App> · <Space> is ready".
QString readyTitle(const Space& space);
QString readyText(bool running);

} // namespace ovl::BuildProgressRules
