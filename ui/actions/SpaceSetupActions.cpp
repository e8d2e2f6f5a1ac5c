/*
 * Carries out the set-up steps around a Space: copying settings in, lending URL schemes, preparing
 * a shell line, opening a terminal and switching start at login. Settings go from a confirmation
 * through the data commands to a report, which is turned into a note without touching any state.
 * Lending first gathers schemes and any failure in the background and acts on the application
 * state after the await. The coroutines hold context and Space by value, so both outlive the
 * caller across suspensions.
 */
#include "ui/actions/SpaceSetupActions.h"

#include "builder/AppInspector.h"
#include "builder/SpaceBuilder.h"
#include "data/CommandLineTool.h"
#include "model/preferences/Preferences.h"
#include "platform/SystemSettings.h"
#include "services/AppIdentity.h"
#include "services/LinkRouter.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/Background.h"
#include "state/DataCommands.h"
#include "state/SpaceCommands.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace ovl {

namespace {

QString labelOf(const Space& space)
{
    return QString::fromStdString(space.displayName());
}

// The empty check is needed because all_of is true for an empty range. "work-2" passes; "Work 2"
// fails at its first letter.
bool isPlainSlug(const std::string& slug)
{
    return !slug.empty() && std::all_of(slug.begin(), slug.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

Alert note(QString text, QString informativeText)
{
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.text = std::move(text);
    alert.informativeText = std::move(informativeText);
    return alert;
}

} // namespace

QString bringOverSourceLabel(const Space& space)
{
    return QString::fromStdString(
        SettingsCarryOver::sourceLabel(space.source.bundleID, space.engine, space.source.name));
}

Alert bringOverConfirmation(const Space& space)
{
    Alert alert =
        note(QStringLiteral("Bring over your settings from %1?").arg(bringOverSourceLabel(space)),
             QStringLiteral("Your skills, theme, extensions and preferences are copied into %1. Nothing "
                            "it already has is replaced, and logins never come over.")
                 .arg(labelOf(space)));
    // The order matters: bringOverSettingsAction takes the first button as consent and does
    // nothing on any other answer.
    alert.buttons = {{QStringLiteral("Bring Over")}, {QStringLiteral("Cancel")}};
    return alert;
}

// Added items decide first, then the number found: with nothing added, 0 found gives "Nothing to
// bring over", while 5 found gives "Nothing new to bring over". Only the first case mentions a
// running Space.
std::optional<Alert> bringOverResult(const std::optional<SettingsCarryOver::Report>& report,
                                     const Space& space, bool running)
{
    if (!report)
        return std::nullopt;
    const QString source = bringOverSourceLabel(space);
    if (!report->added.empty()) {
        QString informative = QStringLiteral("From %1 into %2.").arg(source, labelOf(space));
        if (running)
            informative += QStringLiteral(" It\u2019s open, so some changes show up the next time it opens.");
        return note(QStringLiteral("Brought over ") +
                        QString::fromStdString(SettingsCarryOver::summary(report->counts, report->kinds)),
                    informative);
    }
    if (report->found < 1)
        return note(QStringLiteral("Nothing to bring over"),
                    QStringLiteral("No skills, settings or extensions from %1 were found on this computer.")
                        .arg(source));
    return note(QStringLiteral("Nothing new to bring over"),
                QStringLiteral("%1 already has your settings from %2.").arg(labelOf(space), source));
}

QCoro::Task<> bringOverSettingsAction(ActionContext context, Space space)
{
    auto asking = context.dialogs.ask(bringOverConfirmation(space));
    const AlertAnswer answer = co_await std::move(asking);
    if (!answer.choseFirst())
        co_return;
    auto bringing = context.state.dataCommands().bringOverSettings(space.id);
    auto report = co_await std::move(bringing);
    auto showing = showBringOverResult(context, std::move(report), std::move(space));
    co_await std::move(showing);
}

QCoro::Task<> showBringOverResult(ActionContext context, std::optional<SettingsCarryOver::Report> report,
                                  Space space)
{
    // Whether the Space runs is asked here, after the copying, so the hint about reopening fits
    // the moment the note appears.
    const auto result = bringOverResult(report, space, context.state.running().isRunning(space.id));
    if (result) {
        auto noting = context.dialogs.ask(*result);
        co_await std::move(noting);
    }
}

namespace {

// What a lending needs from the disk and the desktop, read in the background.
struct LendingPreparation {
    std::vector<std::string> schemes;
    std::optional<std::string> failure;
};

// The two steps fail differently. An app that can't be inspected leaves the schemes empty, which
// the caller reports as using no sign-in links; a failed preparation keeps the schemes and adds
// its message, which the caller shows as an error.
LendingPreparation prepareLending(const Space& space)
{
    LendingPreparation preparation;
    try {
        preparation.schemes = AppInspector::inspect(space.source.path).urlSchemes;
    } catch (const std::exception&) {
        // Moved or no longer an app: nothing to lend.
        return preparation;
    }
    try {
        if (!preparation.schemes.empty())
            LinkRouter::prepareLending(space);
    } catch (const std::exception& error) {
        preparation.failure = error.what();
    }
    return preparation;
}

} // namespace

QCoro::Task<> sendSignInLinksAction(ActionContext context, Space space)
{
    // The lambda carries its own copy of the Space, so the background work doesn't lean on this
    // coroutine's one.
    auto preparing = inBackground([space] { return prepareLending(space); });
    const LendingPreparation preparation = co_await std::move(preparing);
    AppState& state = context.state;
    // A failure is recorded only when there are schemes, so this branch can't hide one.
    if (preparation.schemes.empty()) {
        state.showAlert(space.source.name + " doesn\u2019t use sign-in links",
                        "Sign in right inside the copy; nothing needs to be redirected.");
        co_return;
    }
    if (preparation.failure) {
        state.showAlert("Couldn\u2019t redirect sign-in links", *preparation.failure);
        co_return;
    }
    try {
        state.links().lend(space, preparation.schemes, state.prefs().linkRouteMinutes());
    } catch (const std::exception& error) {
        state.showAlert("Couldn\u2019t redirect sign-in links", error.what());
    }
}

std::optional<QString> terminalSetUpLine(const Space& space)
{
    // The user runs this line through eval: a slug that is not a plain name (a registry
    // edited by hand) is refused outright, so the slug needs no quotes, while the path
    // is quoted. Under another root the script is told where its files are.
    if (!isPlainSlug(space.cliSlug))
        return std::nullopt;
    // For the slug "work" the line becomes eval "$(SCRIPT env work)", SCRIPT being the quoted
    // path. Quotes inside $( ) start afresh, so those around the path don't end the outer double
    // quotes. The root text is put in front exactly as returned, so it must already be fit for a
    // shell.
    std::string command = SpaceBuilder::shellQuoted(CommandLineTool::scriptURL().string());
    if (const std::string root = CommandLineTool::rootAssignment(); !root.empty())
        command = root + " " + command;
    return QString::fromStdString("eval \"$(" + command + " env " + space.cliSlug + ")\"");
}

void setUpTerminalAction(const ActionContext& context, const Space& space)
{
    // The refresh comes before the slug is judged: a refused slug still gets the files refreshed,
    // but leaves the clipboard as it was.
    CommandLineTool::refresh(context.state.spaces());
    const auto line = terminalSetUpLine(space);
    if (!line)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(*line);
}

void openTerminalAction(const ActionContext& context, const Space& space,
                        const std::optional<std::string>& command)
{
    AppState& state = context.state;
    // The tool runs its arguments as the program and the program's own arguments, so
    // "gh auth login" must reach it as three words, not as one program name.
    std::vector<std::string> words;
    // Splitting is at blanks alone, and runs of blanks count as one: "gh  auth login" gives three
    // words. Quotes don't group, so an argument can't contain a blank. Without a command the list
    // stays empty.
    if (command) {
        for (const QString& word :
             QString::fromStdString(*command).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            words.push_back(word.toStdString());
    }
    try {
        CommandLineTool::openTerminal(space, state.spaces(), state.prefs().terminalApp(), words);
    } catch (const std::exception& error) {
        state.showAlert("Couldn\u2019t open a terminal", error.what());
    }
}

void launchAtLoginAction(const ActionContext& context, const Space& space, bool on)
{
    AppState& state = context.state;
    // The choice is passed on before the desktop's status is looked at, so it's kept even when the
    // alert below follows. Switching off ends here without a check.
    state.spaceCommands().setSpaceOpensAtLogin(space.id, on);
    if (!on || launchAtLoginStatus() != platform::Autostart::Status::SwitchedOff)
        return;
    state.showAlert(
        "Allow Ombrivel to open at login",
        "Ombrivel is switched off in your desktop\u2019s startup apps. Switch it on there, so your Spaces "
        "can open when you log in.");
    // An opener set in the context takes the place of the platform's own way to the settings.
    if (context.openLoginItemSettings)
        context.openLoginItemSettings();
    else
        platform::SystemSettings::open(platform::SystemSettings::loginItemSettingsOpeners());
}

} // namespace ovl
