/*
 * Turns each request about a Space's data into a question for the user, followed by a command on
 * the application state or a folder shown in the file manager. Requests that touch an existing
 * Space's data go through runUnlocked with a reason phrase, and the real work is its callback.
 * Restoring has no Space to unlock yet, and showing the built copy leaves the data folder alone,
 * so neither does. Panels are built by plain functions, apart from the coroutines that show them,
 * and a cancelled panel ends the action before a command is given.
 */
#include "ui/actions/DataActions.h"

#include "model/Folders.h"
#include "platform/ContainedName.h"
#include "platform/FileReveal.h"
#include "state/AppState.h"
#include "state/DataCommands.h"
#include "ui/actions/LockGate.h"

#include <QStandardPaths>

#include <system_error>

namespace ovl {

namespace fs = std::filesystem;

namespace {

// Kept without the dot: the filter and the proposed name put their own in front, while
// panel.suffix takes it bare.
const QString kBackupSuffix = QStringLiteral("ombrix");

QString backupFilter()
{
    return QStringLiteral("Ombrivel Backup (*.%1)").arg(kBackupSuffix);
}

QString labelOf(const Space& space)
{
    return QString::fromStdString(space.displayName());
}

std::optional<fs::path> documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt answers with an empty string when it can't determine the folder; the panel then gets no
    // starting folder rather than an empty path.
    if (documents.isEmpty())
        return std::nullopt;
    return fs::path(documents.toStdString());
}

} // namespace

FilePanel restorePanel()
{
    FilePanel panel;
    panel.kind = FilePanel::Kind::openFile;
    panel.title = QStringLiteral("Restore a Space");
    panel.message = QStringLiteral("Choose a .ombrix backup. It comes back as a new Space, with its logins.");
    panel.nameFilter = backupFilter();
    return panel;
}

FilePanel backUpPanel(const Space& space)
{
    FilePanel panel;
    panel.kind = FilePanel::Kind::save;
    panel.title = QStringLiteral("Back Up ") + labelOf(space);
    panel.message =
        QStringLiteral("The backup holds this Space\u2019s logins and settings. Keep it somewhere safe.");
    panel.proposedName =
        QString::fromStdString(safeFileName(space.displayName())) + QLatin1Char('.') + kBackupSuffix;
    panel.nameFilter = backupFilter();
    panel.suffix = kBackupSuffix;
    panel.canCreateFolders = true;
    return panel;
}

FilePanel copyDataPanel(const Space& space)
{
    FilePanel panel;
    panel.kind = FilePanel::Kind::openFolder;
    panel.title = QStringLiteral("Copy the Data of ") + labelOf(space);
    panel.message =
        QStringLiteral("Its logins, cookies, settings and command-line logins are copied into a new "
                       "folder here, as plain files. Keep it somewhere private.");
    panel.prompt = QStringLiteral("Copy Here");
    panel.directory = documentsFolder();
    panel.canCreateFolders = true;
    return panel;
}

QCoro::Task<> restoreBackupAction(ActionContext context)
{
    auto choosing = context.dialogs.choose(restorePanel());
    const auto chosen = co_await std::move(choosing);
    if (!chosen)
        co_return;
    // Comes after the choice, so cancelling leaves the windows as they were. The check matters
    // because calling an empty std::function throws.
    if (context.showMain)
        context.showMain();
    // Runs on by itself; a failure ends in the alert.
    context.state.dataCommands().restoreBackup(*chosen);
}

void duplicateAction(const ActionContext& context, const Space& space)
{
    // The callback may run after this function has returned, so it holds the state's address and a
    // copy of the id, not the two reference parameters. The state outlives the program's windows.
    AppState* state = &context.state;
    runUnlocked(context, space, "duplicate " + space.displayName() + " with its logins",
                [state, id = space.id] { state->dataCommands().duplicateSpace(id); });
}

void copyDataAction(const ActionContext& context, const Space& space)
{
    // Both are captured by value for the same reason. The task that showCopyDataPanel returns is
    // dropped, and the coroutine runs on by itself.
    runUnlocked(context, space, "copy the data of " + space.displayName(),
                [context, space] { showCopyDataPanel(context, space); });
}

// The parameters are taken by value so that they live in the coroutine's own frame; references
// could dangle once it waits for the panel.
QCoro::Task<> showCopyDataPanel(ActionContext context, Space space)
{
    auto choosing = context.dialogs.choose(copyDataPanel(space));
    const auto chosen = co_await std::move(choosing);
    if (!chosen)
        co_return;
    // Makes the new folder inside the chosen one, shows it and reports its own failure.
    context.state.dataCommands().copyDataOut(space.id, *chosen);
}

void backUpAction(const ActionContext& context, const Space& space)
{
    runUnlocked(context, space, "back up " + space.displayName(),
                [context, space] { showBackUpPanel(context, space); });
}

QCoro::Task<> showBackUpPanel(ActionContext context, Space space)
{
    auto choosing = context.dialogs.choose(backUpPanel(space));
    const auto chosen = co_await std::move(choosing);
    if (!chosen)
        co_return;
    context.state.dataCommands().backUpSpace(space.id, *chosen);
}

void showDataFolderAction(const ActionContext& context, const Space& space)
{
    // Revealing needs neither the dialogs nor the state, so the callback carries only its copy of
    // the Space.
    runUnlocked(context, space, "show the data folder of " + space.displayName(),
                [space] { revealDataFolder(space); });
}

void revealDataFolder(const Space& space)
{
    // A folder name from a registry edited by hand must not make this reach, or
    // create, anything outside the Spaces folder.
    if (!platform::isContainedFileName(space.folderName))
        return;
    const fs::path folder = spaceFolderURL(space);
    try {
        createPrivateFolder(folder);
    } catch (const std::exception&) {
        // Shown all the same; the file manager says what is wrong.
    }
    platform::revealInFileManager(folder);
}

void showCopyInFinderAction(const Space& space)
{
    // Without a build there is no copy to show.
    if (!space.build)
        return;
    const fs::path copy = space.build->bundlePath;
    std::error_code error;
    // The error_code form of exists() answers false instead of throwing when the path can't be
    // examined, so a copy removed since the build and an unreadable one both end here quietly.
    if (copy.empty() || !fs::exists(copy, error))
        return;
    platform::revealInFileManager(copy);
}

} // namespace ovl
