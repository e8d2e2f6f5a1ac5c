#include "ui/actions/DataActions.h"

#include "model/Folders.h"
#include "state/AppState.h"

namespace ovl {

namespace {

const QString backupSuffix = QStringLiteral("ombrix");

QString backupFilter()
{
    return QStringLiteral("Ombrivel Backup (*.%1)").arg(backupSuffix);
}

} // namespace

bool isGated(const Space& space)
{
    return space.lock && space.lock->enabled;
}

QCoro::Task<> withUnlock(ActionContext context, Space space, std::string reason, std::function<void()> work)
{
    bool unlocked = false;
    if (context.unlock) {
        auto asking = context.unlock(std::move(space), std::move(reason));
        unlocked = co_await std::move(asking);
    }
    if (unlocked && work)
        work();
}

FilePanel restorePanel()
{
    FilePanel panel;
    panel.kind = FilePanel::Kind::open;
    panel.title = QStringLiteral("Restore a Space");
    panel.message = QStringLiteral("Choose a .ombrix backup. It comes back as a new Space, with its logins.");
    panel.nameFilter = backupFilter();
    return panel;
}

FilePanel backUpPanel(const Space& space)
{
    const QString label = QString::fromStdString(space.displayName());
    FilePanel panel;
    panel.kind = FilePanel::Kind::save;
    panel.title = QStringLiteral("Back Up ") + label;
    panel.message =
        QStringLiteral("The backup holds this Space\u2019s logins and settings. Keep it somewhere safe.");
    panel.proposedName =
        QString::fromStdString(safeFileName(space.displayName())) + QLatin1Char('.') + backupSuffix;
    panel.nameFilter = backupFilter();
    panel.suffix = backupSuffix;
    return panel;
}

void restoreBackupAction(const ActionContext& context)
{
    const auto chosen = restorePanel().run();
    if (!chosen)
        return;
    if (context.showMain)
        context.showMain();
    // Runs on by itself; a failure ends in the alert.
    context.state.restoreBackup(chosen->toStdString());
}

void backUpAction(const ActionContext& context, const Space& space)
{
    if (!isGated(space)) {
        showBackUpPanel(context, space);
        return;
    }
    withUnlock(context, space, "back up " + space.displayName(),
               [context, space] { showBackUpPanel(context, space); });
}

void showBackUpPanel(const ActionContext& context, const Space& space)
{
    const auto chosen = backUpPanel(space).run();
    if (!chosen)
        return;
    context.state.backUpSpace(space.id, chosen->toStdString());
}

} // namespace ovl
