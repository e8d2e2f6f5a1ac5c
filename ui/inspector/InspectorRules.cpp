/*
 * Works out what the inspector shows and returns it as plain data, leaving widgets and clicks to
 * the callers; nothing is kept between calls. The status card is made in two steps: statusInputs
 * copies what AppState says about a Space into one struct, then statusCard picks the card from
 * that struct and the Space alone, so the same inputs give the same card. Its buttons carry a
 * StatusAction for the caller to carry out, and problemDraft and locatePanel prepare the data for
 * the support form and the file panel.
 */
#include "ui/inspector/InspectorRules.h"

#include "platform/ByteCountFormatter.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/newspace/AppBundlePanel.h"
#include "ui/newspace/BuildProgressRules.h"
#include "ui/newspace/CustomizeRules.h"

#include <algorithm>
#include <limits>

namespace ovl::InspectorRules {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

constexpr std::size_t kFanLimit = 4;
constexpr qreal kFanDegreesStep = 8;
constexpr qreal kFanOffsetStep = 26;

} // namespace

std::vector<Space> selectedSpaces(const std::set<Uuid>& selection, const AppState& state)
{
    std::vector<Space> spaces;
    // A std::set walks its ids in Uuid order, not in the order of clicking. An id whose Space is
    // gone is skipped, so the result can be shorter than the selection: three ids with one deleted
    // give two Spaces.
    for (const Uuid& id : selection)
        if (auto space = state.spaceWithID(id))
            spaces.push_back(std::move(*space));
    return spaces;
}

QString placeholderDescription(bool anySpaces)
{
    return anySpaces ? QStringLiteral("Select a Space to see its settings and what it keeps separate.")
                     : QStringLiteral("Your Spaces appear here once you make one.");
}

std::size_t fanCount(std::size_t selected)
{
    return std::min(selected, kFanLimit);
}

FanPlacement fanPlacement(std::size_t position)
{
    // Converted before subtracting, as an unsigned position 0 minus 1 would wrap round. Position 1
    // is upright and unshifted: 0 gives -8 degrees and -26 points, 2 gives 8 and 26, 3 gives 16
    // and 52.
    const qreal step = static_cast<qreal>(position) - 1;
    return {kFanDegreesStep * step, kFanOffsetStep * step};
}

QString selectionCountText(std::size_t count)
{
    return QStringLiteral("%1 Spaces selected").arg(count);
}

QString subtitle(const Space& space)
{
    // This is the version recorded for the original; the footer reads the one stored with the
    // build, so the two texts can differ.
    return text(space.source.name) + QLatin1Char(' ') + text(space.source.version) +
           QStringLiteral(" \u00B7 ") + CustomizeRules::engineLabel(space.engine);
}

RunState runState(bool running, std::optional<std::uint64_t> footprint)
{
    if (!running)
        return {QStringLiteral("Not running"), false};
    // Only a missing sample leaves the figure out; a sample of 0 is still shown. A sample handed
    // in for a copy that is not running was already passed over above.
    if (!footprint)
        return {QStringLiteral("Running"), true};
    // The figure is shown as a signed count elsewhere; a larger sample is shown at its ceiling.
    constexpr auto kCeiling = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return {QStringLiteral("Running \u00B7 ") +
                text(platform::ByteCountFormatter::memoryString(std::min(*footprint, kCeiling))),
            true};
}

bool canOpenOrQuit(const std::optional<BuildState>& buildState, bool launching)
{
    if (buildState && buildState->isBuilding())
        return false;
    return !launching;
}

std::optional<std::string> renamedTo(const QString& typed, const Space& stored)
{
    const QString trimmed = typed.trimmed();
    // Only the ends are trimmed, and the comparison is exact: with "Work" stored, " Work " gives
    // none, while "work" is a new name.
    if (trimmed.isEmpty() || trimmed == text(stored.name))
        return std::nullopt;
    return trimmed.toStdString();
}

StatusInputs statusInputs(const Space& space, const AppState& state)
{
    StatusInputs inputs;
    const auto& builds = state.buildCommands().buildStates();
    if (const auto found = builds.find(space.id); found != builds.end())
        inputs.buildState = found->second;
    inputs.sourceMissing = state.missingSources().count(space.id) != 0;
    inputs.outdated = state.buildCommands().isOutdated(space);
    inputs.running = state.running().isRunning(space.id);
    if (const auto failed = state.openFailures().find(space.id); failed != state.openFailures().end())
        inputs.openFailure = failed->second;
    // Tied to the running value read above, so an id still in unprotectedCopies after its copy has
    // quit does not count.
    inputs.unprotected = inputs.running && state.unprotectedCopies().count(space.id) != 0;
    return inputs;
}

std::optional<StatusCard> statusCard(const Space& space, const StatusInputs& inputs)
{
    const QString app = text(space.source.name);
    const QString locate = QStringLiteral("Locate ") + app + QStringLiteral("\u2026");
    // Any build state ends the choice here, and one that is not building is taken as failed. An
    // entry kept after a successful build would show as a failure, so buildStates must hold none
    // for it.
    if (inputs.buildState) {
        const BuildState& build = *inputs.buildState;
        if (build.isBuilding())
            return StatusCard{StatusKind::progress,
                              std::nullopt,
                              Note::Tint::blue,
                              QStringLiteral("Building the copy"),
                              BuildProgressRules::stepText(build.step),
                              {}};
        StatusCard card{StatusKind::failure, QStringLiteral("exclamationmark.triangle.fill"),
                        Note::Tint::orange,  QStringLiteral("The copy couldn\u2019t be built"),
                        text(build.message), {{StatusAction::tryAgain, QStringLiteral("Try Again")}}};
        if (!build.log.empty())
            card.buttons.push_back({StatusAction::copyDetails, QStringLiteral("Copy Details")});
        // This branch returns before the missing-source rule below, so Locate has to be offered
        // here too. With an empty log and the original missing, the buttons are Try Again, Locate
        // and Report Problem, in that order.
        if (inputs.sourceMissing)
            card.buttons.push_back({StatusAction::locate, locate});
        card.buttons.push_back({StatusAction::reportProblem, QStringLiteral("Report Problem\u2026")});
        return card;
    }
    // statusInputs passes a failure on whether or not the copy runs now, so the running copy is
    // ruled out here.
    if (inputs.openFailure && !inputs.running)
        return StatusCard{
            StatusKind::failure,       QStringLiteral("exclamationmark.triangle.fill"),
            Note::Tint::orange,        QStringLiteral("The copy closed right after opening"),
            text(*inputs.openFailure), {{StatusAction::openAgain, QStringLiteral("Open Again")}}};
    if (inputs.unprotected)
        return StatusCard{
            StatusKind::unprotected,
            QStringLiteral("exclamationmark.triangle.fill"),
            Note::Tint::orange,
            QStringLiteral("This copy can\u2019t be labelled or locked"),
            QStringLiteral(
                "Ombrivel\u2019s runtime library isn\u2019t working in this copy of %1: its windows "
                "show no Space name or colour, locking can\u2019t cover them, and its notifications "
                "aren\u2019t muted. Quit it and open it again from Ombrivel; if that doesn\u2019t help, "
                "report a problem.")
                .arg(app),
            {}};
    if (inputs.sourceMissing)
        return StatusCard{
            StatusKind::missingSource,
            QStringLiteral("questionmark.app.dashed"),
            Note::Tint::orange,
            app + QStringLiteral(" isn\u2019t installed"),
            QStringLiteral("This Space\u2019s data is safe. Install %1 again, or show Ombrivel where it is.")
                .arg(app),
            {{StatusAction::locate, locate}}};
    // Comes before the update rule, so a Space with both pending edits and an outdated copy shows
    // only this card.
    if (space.needsRebuild)
        return StatusCard{StatusKind::pendingChanges,
                          QStringLiteral("clock.arrow.circlepath"),
                          Note::Tint::blue,
                          QStringLiteral("Changes apply when ") + text(space.displayName()) +
                              QStringLiteral(" quits"),
                          {},
                          {{StatusAction::quitAndApply, QStringLiteral("Quit and Apply Now")}}};
    // The check of space.build guards the read of its sourceVersion below; a Space never built
    // gets no update card even when outdated is set. The button's title follows running but its
    // action is the same, so the handler has to tell the two cases apart itself.
    if (inputs.outdated && space.build)
        return StatusCard{StatusKind::update,
                          QStringLiteral("arrow.triangle.2.circlepath"),
                          Note::Tint::blue,
                          app + QStringLiteral(" was updated"),
                          QStringLiteral("This copy still runs %1. Updating keeps its logins and data.")
                              .arg(text(space.build->sourceVersion)),
                          {{StatusAction::update, inputs.running ? QStringLiteral("Quit and Update")
                                                                 : QStringLiteral("Update Now")}}};
    return std::nullopt;
}

SupportDraft problemDraft(const Space& space, const std::string& message, const std::string& log)
{
    // A blank line parts message and log; with an empty log it still follows the message.
    return SupportDraft{SupportRequest::Kind::problem,
                        "Couldn\u2019t build " + space.displayName(),
                        {},
                        space.id,
                        message + "\n\n" + log};
}

FilePanel locatePanel(const Space& space)
{
    FilePanel panel;
    // App bundles are folders; the inspection that follows tells an app from any other.
    panel.kind = FilePanel::Kind::openFolder;
    panel.title = QStringLiteral("Where is ") + text(space.source.name) + QStringLiteral("?");
    panel.prompt = QStringLiteral("Choose");
    panel.directory = AppBundlePanels::startFolder();
    return panel;
}

} // namespace ovl::InspectorRules
