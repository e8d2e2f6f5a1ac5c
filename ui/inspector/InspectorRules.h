#pragma once

#include "model/lock/Uuid.h"
#include "model/Space.h"
#include "state/AppStateFwd.h"
#include "state/BuildState.h"
#include "ui/foundation/Dialogs.h"
#include "ui/inspector/Note.h"
#include "ui/navigation/MainUIState.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

// What the inspector column shows, decided apart from drawing it: which view the
// selection gets, the header's texts, the rename, and the one status card about a
// Space's copy with its texts and buttons.
namespace ovl::InspectorRules {

// --- The column ---

// The selected Spaces that exist, in the selection's order; ids without one are dropped.
std::vector<Space> selectedSpaces(const std::set<Uuid>& selection, const AppState& state);

inline const QString kPlaceholderTitle = QStringLiteral("No Space Selected");
inline constexpr const char* kPlaceholderSymbol = "square.on.square.dashed";
// The placeholder's line: no Spaces yet, or some that are not selected.
QString placeholderDescription(bool anySpaces);

// --- Several selected ---

// How many icons the fan shows: the first four Spaces at most.
std::size_t fanCount(std::size_t selected);
// The rotation (degrees) and horizontal offset (points) of the fan's icon at `position`.
struct FanPlacement {
    qreal degrees = 0;
    qreal offset = 0;
    bool operator==(const FanPlacement&) const = default;
};
FanPlacement fanPlacement(std::size_t position);
// "<n> Spaces selected".
QString selectionCountText(std::size_t count);

// --- One Space: the header ---

// "<app> <version> · <engine label>".
QString subtitle(const Space& space);

struct RunState {
    QString text;
    bool running = false;
    bool operator==(const RunState&) const = default;
};
// "Not running", "Running", or "Running · <memory>" once the copy's memory was sampled.
RunState runState(bool running, std::optional<std::uint64_t> footprint);

// Open/Quit waits while the copy is built or being launched; a failed build does not stop it.
bool canOpenOrQuit(const std::optional<BuildState>& buildState, bool launching);

// What Return in the name field does: the name to store, or none when the field is
// to show the stored name again.
std::optional<std::string> renamedTo(const QString& typed, const Space& stored);

// --- One Space: the status card ---

enum class StatusKind { failure, progress, missingSource, pendingChanges, update, unprotected };

enum class StatusAction {
    tryAgain,      // rebuild the copy
    openAgain,     // open the copy again
    copyDetails,   // the build log to the clipboard
    locate,        // ask where the original app is and take it as the source
    reportProblem, // the support form, filled in
    quitAndApply,  // quit, build and open again
    update,        // quit and update when the copy runs, else rebuild
};

struct StatusButton {
    StatusAction action;
    QString title;
    bool operator==(const StatusButton&) const = default;
};

struct StatusCard {
    StatusKind kind = StatusKind::progress;
    std::optional<QString> symbol;
    Note::Tint tint = Note::Tint::blue;
    QString headline;
    // Under the headline: the failure message, the step being built, or the
    // explanation; empty for none.
    QString detail;
    std::vector<StatusButton> buttons;
    bool operator==(const StatusCard&) const = default;
};

// What the card is chosen from, as the state stands now.
struct StatusInputs {
    std::optional<BuildState> buildState;
    bool sourceMissing = false;
    bool outdated = false;
    bool running = false;
    // The copy ended within seconds of opening: what happened and what to try.
    std::optional<std::string> openFailure;
    // The copy runs, and its runtime library never answered.
    bool unprotected = false;
};
StatusInputs statusInputs(const Space& space, const AppState& state);

// The card of the first rule that holds: a build state (failed, or building), a copy
// that ended as soon as it opened, a running copy its library does not reach, the
// original app missing, edits waiting for a rebuild, an update of the original app
// for a copy that was built; none otherwise.
std::optional<StatusCard> statusCard(const Space& space, const StatusInputs& inputs);

// The support form's draft for a failed build: the message and the log, message first.
SupportDraft problemDraft(const Space& space, const std::string& message, const std::string& log);
// The panel that asks where the Space's original app is now.
FilePanel locatePanel(const Space& space);

} // namespace ovl::InspectorRules
