/*
 * Builds the list of shots for the sheets and alerts. A shot pairs a name and caption with two
 * callbacks: the first brings up the pictured state and returns the widget to picture, or null
 * when the expected sheet or box did not appear; the second takes that state back, so that it does
 * not carry over into the next shot. The sheets open when the callbacks run, not while the list is
 * built, and the callbacks hold `world` by reference, so it must outlive the list. The lock shots
 * also share one LockSheets.
 */
#include "Shots.h"

#include "builder/AppCatalog.h"
#include "platform/DefaultsStore.h"
#include "state/BuildCommands.h"
#include "ui/actions/DeleteActions.h"
#include "ui/actions/LockActions.h"
#include "ui/foundation/DesktopAuthenticator.h"
#include "ui/foundation/Dialogs.h"
#include "ui/lock/LockSheet.h"
#include "ui/lock/UnlockAttempts.h"
#include "ui/main/AlertPresenter.h"
#include "ui/main/MainView.h"
#include "ui/newspace/NewSpacePresenter.h"
#include "ui/sets/SetEditorPresenter.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

namespace ovl::gallery {

namespace {

using Method = SpaceLock::Method;

// What the lock sheets need: a confirmation without fingerprint reader or password
// prompt (neither is offered, so the pictures are the same on every machine) and a
// count of failed attempts of their own.
struct LockSheets {
    // The parent window is given as a callback, so it is looked up when the sheet asks for it and
    // not fixed here. The attempts file lies under the root of the world's environment.
    explicit LockSheets(World& world)
        : authenticator(DesktopAuthenticator::Backends{}),
          attempts(platform::DefaultsStore::atPath(world.environment().root() / "attempts.plist")),
          sheet(authenticator, attempts, [&world] { return &world.window(); })
    {
    }

    // Rejecting the open panel cancels the set-up or unlocking still in progress. With no panel
    // open, because none came up or it has already gone, this does nothing.
    void close()
    {
        if (QDialog* panel = sheet.currentPanel())
            panel->reject();
    }

    // `sheet` is constructed from the two members before it. Members are initialised in the order
    // of their declaration and destroyed in reverse, so `sheet` has to stay last.
    DesktopAuthenticator authenticator;
    UnlockAttempts attempts;
    LockSheet sheet;
};

// Compares names exactly and gives null when the catalog has no such app, so callers test the
// result before choosing it.
const AppInfo* catalogApp(World& world, const std::string& name)
{
    for (const AppInfo& app : world.state().catalog().apps())
        if (app.name == name)
            return &app;
    return nullptr;
}

// The New Space sheet over the main window; `arrange` takes it to the step pictured.
Shot newSpace(
    World& world, QString name, QString caption, std::function<void(NewSpaceView&)> arrange,
    std::function<void()> done = [] {})
{
    return Shot{std::move(name), std::move(caption),
                [&world, arrange = std::move(arrange)]() -> QWidget* {
                    world.resetMainWindow();
                    world.ui().setNewSpace(NewSpaceRequest{});
                    // The request only changes the UI state; the presenter is asked for its sheet
                    // after things have settled. `arrange` takes a reference, so a missing sheet
                    // has to end the shot before it is called.
                    settle();
                    NewSpaceView* sheet = world.mainView().newSpaceSheets().sheet();
                    if (!sheet)
                        return nullptr;
                    arrange(*sheet);
                    return &world.window();
                },
                [&world, done = std::move(done)] {
                    // The request is withdrawn first, so the build states or Spaces that `done`
                    // puts back change only after the sheet has been told to go.
                    world.ui().setNewSpace(std::nullopt);
                    done();
                }};
}

// The sheet on "Make it yours" for the sample's Notes app, then on the build of the
// sample Space `target` in the state `build` (none: no build state).
void toBuild(World& world, NewSpaceView& sheet, const Uuid& target, std::optional<BuildState> build)
{
    // If the catalog lacks the app, just this choice is skipped: the building step is still set
    // below.
    if (const AppInfo* app = catalogApp(world, "Notion"))
        sheet.chooseApp(*app);
    // Without `build` the map stays empty, which is also what the other shots set to clear the
    // states. The "ready" picture relies on this: its Space has a finished build and no build
    // state.
    std::map<Uuid, BuildState> states;
    if (build)
        states.emplace(target, *build);
    world.state().buildCommands().setBuildStates(std::move(states));
    // The step is switched last, once the state of the Space it reports on and that Space's id are
    // in place.
    sheet.sheet().setCreatedID(target);
    sheet.sheet().setStep(NewSpaceStep::building);
}

// Pictures the set-up sheet for sample Space 1 with the Lock page behind it. `method` and `fixed`
// go straight to setUp(): the list passes System with false for the picture of choosing how to
// unlock, and one particular method with true for the pictures of that method's own step.
Shot lockSetup(World& world, std::shared_ptr<LockSheets> sheets, QString name, QString caption, Method method,
               bool fixed)
{
    return Shot{std::move(name), std::move(caption),
                [&world, sheets, method, fixed]() -> QWidget* {
                    world.resetMainWindow();
                    world.ui().setSidebar(SidebarItem::page(AppPage::lock));
                    settle();
                    // Left running: the shot's end cancels the sheet, which ends it.
                    (void)sheets->sheet.setUp(world.space(1), method, fixed);
                    // Nothing waits for the result of setUp(), so an open panel is the sign that
                    // the sheet came up.
                    return sheets->sheet.currentPanel() ? &world.window() : nullptr;
                },
                [sheets] { sheets->close(); }};
}

// Pictures the unlock sheet. The lock is put on a local copy of sample Space 3, so the world's own
// Space keeps whatever lock state it had and the end callback has only the panel to close.
Shot lockEntry(World& world, std::shared_ptr<LockSheets> sheets, QString name, QString caption, Method method)
{
    return Shot{std::move(name), std::move(caption),
                [&world, sheets, method]() -> QWidget* {
                    world.resetMainWindow();
                    Space space = world.space(3);
                    SpaceLock lock;
                    lock.method = method;
                    lock.passcode = SpaceLock::Passcode{"c2FsdA==", "aGFzaA==", SpaceLock::kSecretIterations};
                    // The length is recorded for a PIN alone, here 4; the password picture leaves
                    // it unset.
                    if (method == Method::Pin)
                        lock.pinLength = 4;
                    if (method == Method::Question)
                        lock.question = "Name of your first pet?";
                    space.lock = lock;
                    (void)sheets->sheet.unlock(space, turnOffReason(space));
                    return sheets->sheet.currentPanel() ? &world.window() : nullptr;
                },
                [sheets] { sheets->close(); }};
}

// The message box Dialogs shows for `alert`: on its own, as it has no parent window.
Shot standaloneAlert(QString name, QString caption, Alert alert)
{
    // The alert is copied into the callback, as the caller makes it along with the list, before
    // the shot is run.
    return Shot{std::move(name), std::move(caption),
                [alert]() -> QWidget* {
                    (void)Dialogs::system().ask(alert);
                    settle();
                    // The result of ask() is dropped, so the box is looked for among the
                    // application's top-level windows. The first visible QMessageBox is taken to
                    // be the right one, which holds only while no other is open.
                    for (QWidget* window : QApplication::topLevelWidgets())
                        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                            return box;
                    return nullptr;
                },
                [] {
                    // The first callback keeps no pointer to the box, so the search is repeated.
                    // This one does not stop at the first match: each visible message box is
                    // rejected, as if cancelled.
                    for (QWidget* window : QApplication::topLevelWidgets())
                        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                            box->reject();
                }};
}

} // namespace

std::vector<Shot> sheetShots(World& world)
{
    // One instance serves all the lock shots, and their callbacks share ownership, so it lives on
    // after this function returns. Each shot has to close its panel before the next one opens its
    // own.
    auto sheets = std::make_shared<LockSheets>(world);
    // The callbacks below capture this by reference. As it is itself a reference, they refer to
    // the world's AppState and not to a local variable, and stay valid after the return.
    AppState& state = world.state();
    return {
        newSpace(world, QStringLiteral("newspace-pick"), QStringLiteral("New Space: picking the app"),
                 [](NewSpaceView&) {}),
        newSpace(world, QStringLiteral("newspace-customize"), QStringLiteral("New Space: Make it yours"),
                 [&world](NewSpaceView& sheet) {
                     // Choosing an app is what takes the sheet from the picker to "Make it yours";
                     // the shot before this one leaves the sheet as it opens.
                     if (const AppInfo* app = catalogApp(world, "Notion"))
                         sheet.chooseApp(*app);
                 }),
        newSpace(world, QStringLiteral("newspace-customize-details"),
                 QStringLiteral("New Space: Make it yours with what the Space keeps separate shown"),
                 [&world](NewSpaceView& sheet) {
                     if (const AppInfo* app = catalogApp(world, "Notion"))
                         sheet.chooseApp(*app);
                     sheet.sheet().editForm([](NewSpaceForm& form) { form.showsDetails = true; });
                 }),
        newSpace(
            world, QStringLiteral("newspace-building"), QStringLiteral("New Space: the copy being made"),
            [&world](NewSpaceView& sheet) {
                // The state belongs to sample Space 2. The end callback clears it, or that Space
                // would still count as being built in later shots.
                toBuild(world, sheet, world.space(2).id, BuildState::building(BuildStep::icon));
            },
            [&state] { state.buildCommands().setBuildStates({}); }),
        newSpace(
            world, QStringLiteral("newspace-ready"), QStringLiteral("New Space: ready"),
            [&world, &state](NewSpaceView& sheet) {
                std::vector<Space> spaces = world.spaces();
                // The build is added to a copy of the sample list, so setting world.spaces() again
                // is enough to undo it. It has to reach the state before toBuild() shows the step,
                // since no build state is passed to tell how the copy went.
                spaces[2].build =
                    BuildInfo{"/nonexistent/Notion.app", "stamp", "1.0", spaces[2].createdAt, 1};
                state.setSpaces(std::move(spaces));
                toBuild(world, sheet, world.space(2).id, std::nullopt);
            },
            [&world, &state] { state.setSpaces(world.spaces()); }),
        newSpace(
            world, QStringLiteral("newspace-failure"),
            QStringLiteral("New Space: the copy could not be made"),
            [&world](NewSpaceView& sheet) {
                toBuild(world, sheet, world.space(2).id,
                        BuildState::failed("There isn’t enough free space on this computer to copy Notion.",
                                           "copy: No space left on device\n"));
            },
            [&state] { state.buildCommands().setBuildStates({}); }),
        lockSetup(world, sheets, QStringLiteral("lock-setup-method"),
                  QStringLiteral("Lock set-up: how the Space unlocks"), Method::System, false),
        lockSetup(world, sheets, QStringLiteral("lock-setup-pin"),
                  QStringLiteral("Lock set-up: choose a PIN"), Method::Pin, true),
        lockSetup(world, sheets, QStringLiteral("lock-setup-pattern"),
                  QStringLiteral("Lock set-up: draw a pattern"), Method::Pattern, true),
        lockSetup(world, sheets, QStringLiteral("lock-setup-password"),
                  QStringLiteral("Lock set-up: choose a password"), Method::Passcode, true),
        lockSetup(world, sheets, QStringLiteral("lock-setup-question"),
                  QStringLiteral("Lock set-up: pick a question"), Method::Question, true),
        lockEntry(world, sheets, QStringLiteral("lock-entry-pin"),
                  QStringLiteral("Unlocking a Space with its PIN"), Method::Pin),
        lockEntry(world, sheets, QStringLiteral("lock-entry-password"),
                  QStringLiteral("Unlocking a Space with its password"), Method::Passcode),
        Shot{QStringLiteral("set-editor"), QStringLiteral("The Set editor for an existing Set"),
             [&world]() -> QWidget* {
                 world.resetMainWindow();
                 // Naming the sample Set makes this an edit of an existing one; the next shot
                 // passes a default request, which names none, for a new Set.
                 world.ui().setEditSet(SetEditRequest{Uuid::random(), world.set().id, {}, std::nullopt});
                 settle();
                 // The sheet is only tested for; the picture is of the whole main window with the
                 // sheet over it.
                 return world.mainView().setEditor().sheet() ? &world.window() : nullptr;
             },
             [&world] { world.ui().setEditSet(std::nullopt); }},
        Shot{QStringLiteral("set-editor-new"), QStringLiteral("The Set editor for a new Set"),
             [&world]() -> QWidget* {
                 world.resetMainWindow();
                 world.ui().setEditSet(SetEditRequest{});
                 settle();
                 return world.mainView().setEditor().sheet() ? &world.window() : nullptr;
             },
             [&world] { world.ui().setEditSet(std::nullopt); }},
        standaloneAlert(QStringLiteral("alert-destructive"),
                        QStringLiteral("A destructive alert: deleting a Space"),
                        deleteConfirmation({world.space(0)})),
        Shot{QStringLiteral("alert-informative"), QStringLiteral("An informative alert over the main window"),
             [&world, &state]() -> QWidget* {
                 world.resetMainWindow();
                 // Unlike the destructive alert, this one goes through the application state and
                 // is shown by the main window's presenter. So the presenter is asked for the box,
                 // and clearing the state's alert is what ends the shot.
                 state.showAlert("That isn’t an app", "“Notes.txt” has no app inside it to copy.");
                 settle();
                 return world.mainView().alerts().box() ? &world.window() : nullptr;
             },
             [&state] { state.setAlert(std::nullopt); }},
    };
}

} // namespace ovl::gallery
