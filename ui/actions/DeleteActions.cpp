/*
 * Asks before destroying anything, then waits for the application state to finish each removal.
 * Ids are resolved to stored Spaces before the question, so its text and the deletion loop work
 * from the same list, whose copies stay valid while the coroutine waits. Removing everything runs
 * in a fixed order: question, removal, then either a closing note or the move to the Trash and the
 * end of the program. The alert texts come from functions that change no state.
 */
#include "ui/actions/DeleteActions.h"

#include "model/preferences/Preferences.h"
#include "platform/Trash.h"
#include "state/AppState.h"

#include <QCoreApplication>

#include <algorithm>
#include <set>

namespace ovl {

namespace {

const QString kCancelTitle = QStringLiteral("Cancel");

// The apps' names once each, in plain character order, joined with " and ".
QString appNames(const std::vector<Space>& spaces)
{
    // The set both sorts and drops repeats: Spaces of Slack, Claude and Slack again give "Claude
    // and Slack".
    std::set<std::string> names;
    for (const Space& space : spaces)
        names.insert(space.source.name);
    QStringList joined;
    for (const std::string& name : names)
        joined << QString::fromStdString(name);
    return joined.join(QStringLiteral(" and "));
}

// Looks the ids up in the given order, leaving out repeats and ids without a Space: for A, B, A
// with B gone, the result is A alone. The Spaces are copies, so later changes in the state don't
// reach them.
std::vector<Space> storedSpaces(const AppState& state, const std::vector<Uuid>& ids)
{
    std::vector<Space> found;
    for (const Uuid& id : ids) {
        const bool listed =
            std::any_of(found.begin(), found.end(), [&id](const Space& space) { return space.id == id; });
        if (const auto space = state.spaceWithID(id); space && !listed)
            found.push_back(*space);
    }
    return found;
}

} // namespace

Alert deleteConfirmation(const std::vector<Space>& spaces)
{
    // Only a list of exactly one reads spaces[0]; other sizes are worded by their count, so three
    // Spaces give "Delete 3 Spaces?".
    const bool one = spaces.size() == 1;
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.text =
        one ? QStringLiteral("Delete \u201c%1\u201d?").arg(QString::fromStdString(spaces[0].displayName()))
            : QStringLiteral("Delete %1 Spaces?").arg(spaces.size());
    alert.informativeText =
        (one ? QStringLiteral("Its copy and its whole folder") : QStringLiteral("Their copies and folders")) +
        QStringLiteral(", including any logins saved in ") +
        (one ? QStringLiteral("it") : QStringLiteral("them")) +
        QStringLiteral(", are removed from this computer. Your original ") + appNames(spaces) +
        QStringLiteral(" isn\u2019t touched.");
    // Delete must stay the first button, because deleteAction goes on only when choseFirst() is
    // true.
    alert.buttons = {{QStringLiteral("Delete"), true}, {kCancelTitle}};
    alert.suppressionTitle = QStringLiteral("Don\u2019t ask again");
    return alert;
}

Alert removeEverythingConfirmation(std::size_t spaceCount, bool offerTrash)
{
    Alert alert;
    alert.style = Alert::Style::critical;
    alert.text = QStringLiteral("Remove every Space?");
    alert.informativeText =
        QStringLiteral("This quits and deletes all %1 Spaces, their folders and logins, the "
                       "ombrix command and Ombrivel\u2019s settings. Your original apps "
                       "aren\u2019t touched.")
            .arg(spaceCount);
    alert.buttons = {{QStringLiteral("Remove Everything"), true}, {kCancelTitle}};
    // The alert's suppression box serves here as a choice of its own: its tick comes back as
    // AlertAnswer::suppressed, which removeEverythingAction reads as the wish to move the program
    // too.
    if (offerTrash)
        alert.suppressionTitle = QStringLiteral("Also move Ombrivel to the Trash");
    return alert;
}

Alert everythingGoneNote()
{
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.text = QStringLiteral("Everything\u2019s gone");
    alert.informativeText = QStringLiteral("Every Space and folder Ombrivel made has been removed.");
    return alert;
}

QCoro::Task<> deleteAction(ActionContext context, std::vector<Uuid> ids)
{
    const std::vector<Space> spaces = storedSpaces(context.state, ids);
    if (spaces.empty())
        co_return;
    Preferences& prefs = context.state.prefs();
    if (prefs.confirmBeforeDeleting()) {
        auto asking = context.dialogs.ask(deleteConfirmation(spaces));
        const AlertAnswer answer = co_await std::move(asking);
        // Leaving before the tick is read means that "Don't ask again" ticked beside Cancel
        // changes no preference.
        if (!answer.choseFirst())
            co_return;
        if (answer.suppressed)
            prefs.setConfirmBeforeDeleting(false);
    }
    // The whole given list is passed on, so ids that were skipped above leave the selection as
    // well.
    if (context.deselect)
        context.deselect(ids);
    // One after another: each deletion quits its copy and waits for it first.
    for (const Space& space : spaces) {
        auto deleting = context.state.deleteSpace(space.id);
        co_await std::move(deleting);
    }
}

QCoro::Task<> removeEverythingAction(ActionContext context)
{
    // Settled before the question, since the tick box is offered only when there is a program file
    // to move. The same path is used after the removal, so what was offered is what gets moved.
    const std::optional<std::filesystem::path> program =
        context.trashableProgram ? context.trashableProgram() : platform::trashableProgramFile();
    auto asking =
        context.dialogs.ask(removeEverythingConfirmation(context.state.spaces().size(), program.has_value()));
    const AlertAnswer answer = co_await std::move(asking);
    if (!answer.choseFirst())
        co_return;
    // A tick counts only together with a program file, which is what makes reading *program
    // further down valid.
    const bool alsoTrash = program && answer.suppressed;

    auto removing = context.state.removeEverything();
    // Waited for to the end: the note says that everything is gone, and quitting earlier would cut
    // the removal short.
    co_await std::move(removing);

    if (!alsoTrash) {
        auto noting = context.dialogs.ask(everythingGoneNote());
        co_await std::move(noting);
        co_return;
    }
    try {
        platform::moveFileToTrash(*program);
    } catch (const std::exception& error) {
        // Ombrivel stays: quitting would look as if it were gone.
        context.state.showAlert("Couldn\u2019t move Ombrivel to the Trash", error.what());
        co_return;
    }
    // Reached only once the program file has been moved, as a failed move returns above.
    if (context.quit)
        context.quit();
    else
        QCoreApplication::quit();
}

} // namespace ovl
