/*
 * Checks the text, badges, menus and layout that the Space list derives from data, mostly by
 * calling the deriving functions directly and comparing their results. Space samples and
 * hand-filled statuses go in, and strings, enum values, menu outlines or id sets come out. Other
 * cases fill the shared application state first and read statuses, banners or menus back from it,
 * some with copies running as processes. Those cases end each copy and wait for it before they
 * return. Menu actions run against the same state, and a recording callback stands in for the Set
 * editor.
 */
#include "LockListener.h"
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SampleSpaces.h"
#include "SpaceFixture.h"
#include "StateTestCase.h"

#include "builder/SpaceBuilder.h"
#include "model/preferences/Preferences.h"
#include "services/LinkRouter.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "ui/foundation/Dialogs.h"
#include "ui/models/SpaceListModel.h"
#include "ui/models/SpaceListProxy.h"
#include "ui/navigation/MainUIState.h"
#include "ui/spaces/BannerStack.h"
#include "ui/spaces/EmptyLibraryView.h"
#include "ui/spaces/SpaceCardLook.h"
#include "ui/spaces/SpaceGridView.h"
#include "ui/spaces/SpaceMenu.h"
#include "ui/spaces/SpacesContentView.h"
#include "ui/spaces/SpaceTableModel.h"

#include <QSignalSpy>

#include <memory>

using namespace ovl;
using namespace std::chrono_literals;

namespace {

// A fixed clock that is passed in wherever a result depends on time, so that "Opened 2 hours ago"
// or an expired mute comes out the same on each run. Statuses read from the state use the current
// date instead, which is why mutes there end in the distant future.
const Date kNow = test::dateAt(1'750'000'000);

// Gives a sample Space a build record, which is what makes it count as built. The stamp "stamp-1"
// is the half that matters later: a test makes the Space outdated by setting "stamp-2" for its
// source path in the state. The recipe is the current one, so it gives no second reason to
// rebuild.
Space builtSample(const std::string& name, const std::string& app = "Slack", std::int64_t sortIndex = 0)
{
    Space space = test::sampleSpace(name, app, sortIndex);
    space.build = BuildInfo{"/nowhere/" + name + ".app", "stamp-1", "1.0", test::dateAt(1'700'000'000),
                            SpaceBuilder::kCurrentRecipe};
    return space;
}

// The names of the Spaces with these ids, in the order of `spaces`.
QStringList texts(const std::vector<Uuid>& ids, const std::vector<Space>& spaces)
{
    // Walking the Spaces rather than the ids makes the result independent of the order of the ids,
    // which matters when they come out of a std::set of random ids. An id that belongs to none of
    // the Spaces leaves no name, so this helper cannot reveal a stray one.
    QStringList names;
    for (const Space& space : spaces)
        if (std::find(ids.begin(), ids.end(), space.id) != ids.end())
            names << QString::fromStdString(space.name);
    return names;
}

// Every item title of a menu outline, submenus included, for "is it offered" checks.
bool offers(const std::vector<MenuEntry>& entries, const QString& title)
{
    // An outline holds one string per entry, with two leading spaces for an entry of a submenu.
    // Both spellings are tried as whole lines, so part of a title does not match, nor does a line
    // with a deeper indent.
    return menuOutline(entries).contains(title) ||
           menuOutline(entries).contains(QStringLiteral("  ") + title);
}

// Searches depth first, testing an entry before its children, and returns null when no title
// matches. The pointer leads into the vector that was passed in. With a temporary menu it must be
// used within the same full expression, as the calls that chain straight on to a member do; to
// keep a pointer longer, keep the menu in a variable.
const MenuEntry* find(const std::vector<MenuEntry>& entries, const QString& title)
{
    for (const MenuEntry& entry : entries) {
        if (entry.title == title)
            return &entry;
        if (const MenuEntry* inner = find(entry.children, title))
            return inner;
    }
    return nullptr;
}

// Answers no dialog; the menus built here are only looked at.
class NoDialogs : public Dialogs {
public:
    // Completes with a default answer and awaits nothing, so an action that asks would get its
    // reply without a window or an event loop.
    QCoro::Task<AlertAnswer> ask(Alert) override { co_return AlertAnswer{}; }
    // Completes with no path, so code that asks for a file or folder gets none.
    QCoro::Task<std::optional<std::filesystem::path>> choose(FilePanel) override { co_return std::nullopt; }
};

} // namespace

// What the Space list shows and offers, decided without drawing: the card's texts
// and badges, the table's cells, the banners, the action menu, the grid's clicks and
// drops and the content's empty states, over a real state with real copies.
class SpaceListRulesTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<MainUIState> m_ui;
    NoDialogs m_dialogs;
    // One entry for each call of the editSet callback, in call order: the Set to edit, the Spaces
    // to put in it and a proposed name. An empty first element means a new Set.
    std::vector<std::tuple<std::optional<Uuid>, std::vector<Uuid>, std::optional<std::string>>> m_setEdits;

    // Builds the actions that menus and grids are given, bound to the state and dialogs of this
    // test. The editSet callback records its arguments instead of opening an editor. It captures
    // this object, and the state is dereferenced here, so call it only while a case is set up.
    SpaceActions actions()
    {
        SpaceActions actions{ActionContext{*m_state, m_dialogs}, {}, {}};
        actions.editSet = [this](std::optional<Uuid> set, std::vector<Uuid> ids,
                                 std::optional<std::string> name) {
            m_setEdits.emplace_back(set, std::move(ids), std::move(name));
        };
        return actions;
    }

protected:
    // Qt Test runs all the slots on one object, so members outlive a slot. The recorded edits are
    // cleared here because a case checks their exact number, and the UI state starts anew so that
    // no selection carries over.
    void setUpCase() override
    {
        m_ui = std::make_unique<MainUIState>();
        m_setEdits.clear();
    }
    // By now the slot has returned and its local grids, which were given a reference to this
    // object, are gone. Keep such widgets local to the slot, or release them before this reset.
    void tearDownCase() override { m_ui.reset(); }

private slots:
    // A table of statuses against the lead mark and the text expected on the card. Several
    // statuses set more than one flag on purpose, so the table fixes which flag wins as well as
    // the wording.
    void cardStatusLines()
    {
        Space opened = test::sampleSpace("Work");
        opened.lastOpenedAt = kNow - 2h;
        Space fresh = test::sampleSpace("Fresh");
        struct Case {
            const char* name;
            // A reference, so the Spaces named in the table must be declared before it and live
            // until the loop ends.
            const Space& space;
            SpaceStatus status;
            SpaceCardLook::Lead lead;
            QString text;
        };
        // Three flags that each have a text of their own. The expected "Needs attention" shows
        // that the failed build is looked at before the running copy and the missing app.
        SpaceStatus failed;
        failed.buildFailed = true;
        failed.running = true;
        failed.missingSource = true;
        SpaceStatus building;
        building.building = true;
        // Starts as a copy of the building status, so both flags are set and "Signing…" has to win
        // over "Building…".
        SpaceStatus signing = building;
        signing.signing = true;
        SpaceStatus missing;
        missing.missingSource = true;
        SpaceStatus running;
        running.running = true;
        SpaceStatus sampled = running;
        // 150 << 20 is 157,286,400 bytes and is expected to read "150 MB", so memory is counted in
        // steps of 1024. Storage is shown differently: the table case below expects 2,500,000
        // bytes to read "2.5 MB".
        sampled.footprint = 150ull << 20;
        SpaceStatus launching;
        launching.launching = true;
        SpaceStatus closedAtOnce;
        closedAtOnce.openFailed = true;
        // Also running, so the warning about the library has to replace the plain "Running" text
        // and its dot.
        SpaceStatus unprotected = running;
        unprotected.unprotected = true;
        const Case cases[] = {
            {"a failed build wins over running and a missing app", opened, failed,
             SpaceCardLook::Lead::warning, "Needs attention"},
            {"building", opened, building, SpaceCardLook::Lead::spinner, "Building…"},
            {"signing", opened, signing, SpaceCardLook::Lead::spinner, "Signing…"},
            {"missing app", opened, missing, SpaceCardLook::Lead::warning, "Slack is missing"},
            {"running, not sampled", opened, running, SpaceCardLook::Lead::dot, "Running"},
            {"running, sampled", opened, sampled, SpaceCardLook::Lead::dot, "Running · 150 MB"},
            {"opening", opened, launching, SpaceCardLook::Lead::dot, "Opening…"},
            {"closed as soon as it opened", opened, closedAtOnce, SpaceCardLook::Lead::warning,
             "Needs attention"},
            {"running without its library", opened, unprotected, SpaceCardLook::Lead::warning,
             "Can\u2019t be labelled or locked"},
            {"never opened", fresh, SpaceStatus{}, SpaceCardLook::Lead::dot, "Ready to sign in"},
            {"opened before", opened, SpaceStatus{}, SpaceCardLook::Lead::dot, "Opened 2 hours ago"},
        };
        // The case name goes into each failure message because the checks share the same two
        // lines. A failed check leaves the slot at once, so later rows are not tried in that run.
        for (const Case& c : cases) {
            const SpaceCardLook look = SpaceCardLook::of(c.space, c.status, kNow);
            QVERIFY2(look.lead == c.lead, c.name);
            QVERIFY2(look.statusText == c.text, qPrintable(QString(c.name) + ": " + look.statusText));
        }
        // Both statuses have the warning lead, yet their symbols differ, so the lead alone does
        // not decide the picture.
        QCOMPARE(SpaceCardLook::of(opened, failed, kNow).symbol,
                 QStringLiteral("exclamationmark.triangle.fill"));
        QCOMPARE(SpaceCardLook::of(opened, missing, kNow).symbol, QStringLiteral("questionmark.app.dashed"));
    }

    // One Space and one status are changed step by step, and the look is computed afresh after
    // each change. Later checks build on what earlier steps left behind, so moving a block also
    // means moving the resets before it.
    void cardBadgesAndAccessibility()
    {
        Space space = test::sampleSpace("Work");
        space.lock = SpaceLock{};
        space.lock->enabled = true;
        space.lock->method = SpaceLock::Method::Pin;
        SpaceStatus status;

        // A lock that is on shows the small lock, named after what unlocks it.
        SpaceCardLook look = SpaceCardLook::of(space, status, kNow);
        QCOMPARE(look.lock, SpaceCardLook::LockMark::lockSymbol);
        QCOMPARE(look.lockHelp, QStringLiteral("Locks with a PIN"));
        space.lock->method = SpaceLock::Method::TouchID;
        QCOMPARE(SpaceCardLook::of(space, status, kNow).lockHelp,
                 QStringLiteral("Locks with your fingerprint"));
        space.lock->method = SpaceLock::Method::Pattern;
        QCOMPARE(SpaceCardLook::of(space, status, kNow).lockHelp, QStringLiteral("Locks with a pattern"));

        // Locked and running: the pill; locked but quit since (the status no longer
        // says locked): the small lock again; a lock switched off: nothing.
        status.running = true;
        status.locked = true;
        QCOMPARE(SpaceCardLook::of(space, status, kNow).lock, SpaceCardLook::LockMark::lockedPill);
        // Clears the running and locked flags together, as when a copy has quit. The lock setting
        // belongs to the Space and stays on, so the small lock returns.
        status = {};
        QCOMPARE(SpaceCardLook::of(space, status, kNow).lock, SpaceCardLook::LockMark::lockSymbol);
        // A copy its library does not reach could not be covered: no lock is promised.
        status.running = true;
        // The lock is still enabled on the Space here. The missing mark and the empty help text
        // therefore come from the status alone.
        status.unprotected = true;
        QCOMPARE(SpaceCardLook::of(space, status, kNow).lock, SpaceCardLook::LockMark::none);
        QCOMPARE(SpaceCardLook::of(space, status, kNow).lockHelp, QString());
        status = {};
        space.lock->enabled = false;
        QCOMPARE(SpaceCardLook::of(space, status, kNow).lock, SpaceCardLook::LockMark::none);

        // Muted only while the end lies ahead, however the status was read.
        space.mutedUntil = kDistantFuture;
        // The muted flag of the status is not set in this case, so the badge has to come from
        // comparing the end of the mute with the clock passed in. One second past the end is
        // enough to remove it.
        QVERIFY(SpaceCardLook::of(space, status, kNow).mutedBadge);
        space.mutedUntil = kNow - 1s;
        QVERIFY(!SpaceCardLook::of(space, status, kNow).mutedBadge);

        // "Update" only for an outdated Space that has a build.
        status.outdated = true;
        // The card takes the presence of a build from the Space itself: two lines on, setting the
        // build is all it takes for the badge to appear, with the status unchanged. The table, by
        // contrast, goes by the hasBuild flag of the status.
        QVERIFY(!SpaceCardLook::of(space, status, kNow).updateBadge);
        space.build = builtSample("Work").build;
        QVERIFY(SpaceCardLook::of(space, status, kNow).updateBadge);

        // The combination has two modifier bits and one key label, and three caps are expected. It
        // is set on the status, not on the Space, which is where the card takes it from.
        status.hotKey = KeyCombo{18, 0x100 | 0x800, "1"};
        QCOMPARE(SpaceCardLook::of(space, status, kNow).keycaps.size(), 3);
        status.hotKey.reset();
        QVERIFY(SpaceCardLook::of(space, status, kNow).keycaps.isEmpty());

        // The status is still outdated and the Space still carries an expired mute, but neither
        // shows up in the name that is read aloud. It holds the app, the Space and whether the
        // copy runs.
        QCOMPARE(SpaceCardLook::of(space, status, kNow).accessibleName,
                 QStringLiteral("Slack · Work, not running"));
        QCOMPARE(SpaceCardLook::of(space, status, kNow).actionName, QStringLiteral("Open"));
        status.running = true;
        QCOMPARE(SpaceCardLook::of(space, status, kNow).accessibleName,
                 QStringLiteral("Slack · Work, running"));
        QCOMPARE(SpaceCardLook::of(space, status, kNow).actionName, QStringLiteral("Quit"));
    }

    // The table words some statuses differently from the card, so its texts have a table of their
    // own: a stopped Space is "Not running" here, where the card says when it was last opened.
    // Some rows combine flags to fix their precedence.
    void tableCells()
    {
        struct Case {
            const char* name;
            SpaceStatus status;
            QString text;
        };
        // Building and running together: the build has to win, as for a rebuild that starts while
        // the flag for a running copy is set.
        SpaceStatus building;
        building.building = true;
        building.running = true;
        SpaceStatus failed;
        failed.buildFailed = true;
        failed.running = true;
        SpaceStatus locked;
        locked.running = true;
        locked.locked = true;
        // A known footprint that must not appear: for a locked copy the text ends in "locked" and
        // leaves the memory out.
        locked.footprint = 1 << 20;
        SpaceStatus running;
        running.running = true;
        SpaceStatus sampled = running;
        // The largest unsigned count is just under 16 × 2^60 bytes, yet "8 EB" is expected. That
        // is what the signed 64-bit maximum, 2^63 − 1, rounds to, so the count has to be capped
        // there; a plain conversion to a signed type would turn it into −1.
        sampled.footprint = std::numeric_limits<std::uint64_t>::max();
        SpaceStatus muted;
        muted.muted = true;
        muted.outdated = true;
        muted.hasBuild = true;
        SpaceStatus outdated;
        outdated.outdated = true;
        outdated.hasBuild = true;
        SpaceStatus neverBuilt;
        // Outdated but without hasBuild. There is no copy to update, so the row must read "Not
        // running" and not "Update ready".
        neverBuilt.outdated = true;
        const Case cases[] = {
            {"building", building, "Building…"},
            {"failed", failed, "Needs attention"},
            {"locked with its memory known", locked, "Running · locked"},
            {"running", running, "Running"},
            {"running, the largest count", sampled, "Running · 8 EB"},
            {"muted wins over an update", muted, "Muted"},
            {"update ready", outdated, "Update ready"},
            {"never built", neverBuilt, "Not running"},
            {"current", SpaceStatus{}, "Not running"},
        };
        for (const Case& c : cases)
            QVERIFY2(SpaceTableModel::statusText(c.status) == c.text,
                     qPrintable(QString(c.name) + ": " + SpaceTableModel::statusText(c.status)));

        SpaceStatus status;
        // Unset storage and a storage of zero are different things: a dash while no size is known,
        // "0 bytes" once a size of zero is. Testing the value instead of its presence would merge
        // the two.
        QCOMPARE(SpaceTableModel::dataText(status), QStringLiteral("—"));
        status.storage = 0;
        QCOMPARE(SpaceTableModel::dataText(status), QStringLiteral("0 bytes"));
        status.storage = 2'500'000;
        QCOMPARE(SpaceTableModel::dataText(status), QStringLiteral("2.5 MB"));

        // Only a start or a build spins the table's button; a stop does not.
        status.stopping = true;
        // The stopping flag stays set for the next check as well, so a launch has to make the
        // button busy even then.
        QVERIFY(!SpaceTableModel::isBusy(status));
        status.launching = true;
        QVERIFY(SpaceTableModel::isBusy(status));

        const Space space = test::sampleSpace("Work");
        QCOMPARE(SpaceTableModel::cellText(space, SpaceStatus{}, SpaceTableModel::ShortcutColumn, kNow),
                 QStringLiteral("—"));
        QCOMPARE(SpaceTableModel::cellText(space, SpaceStatus{}, SpaceTableModel::LastOpenedColumn, kNow),
                 QStringLiteral("Never"));
    }

    // Checks the path from the state through SpaceStatus::read to the card and the table, where
    // the cases above filled in statuses by hand. Each Space differs from the others in one
    // respect, so a wrong text points to one part of the reading.
    void statusesFollowARealState()
    {
        // The fixture of the whole list: one running, one muted, one locked, one
        // outdated; what the card and the table say of each, read from the state.
        const Space running = builtSample("Running", "Slack", 0);
        Space muted = builtSample("Muted", "Slack", 1);
        muted.mutedUntil = kDistantFuture;
        Space locked = builtSample("Locked", "Notion", 2);
        locked.lock = SpaceLock{};
        locked.lock->enabled = true;
        Space outdated = builtSample("Outdated", "Zoom", 3);
        m_state->setSpaces({running, muted, locked, outdated});
        // The stamp is kept per source path, not per Space. The build of this Space recorded
        // "stamp-1", so the different stamp makes it outdated.
        m_state->setSourceStamps({{outdated.source.path, "stamp-2"}});
        m_state->setLockedSpaces({locked.id});
        // An empty report for one Space and none for the others, which should read "0 bytes" and a
        // dash.
        m_state->setStorage({{running.id, StorageReport{}}});

        const auto copy = test::startRunningCopy(*m_state, running);
        QVERIFY(copy);
        // Being in the set of locked Spaces is not enough for the pill, which also needs a running
        // copy. This is why the locked Space gets a process too.
        const auto lockedCopy = test::startRunningCopy(*m_state, locked);
        QVERIFY(lockedCopy);

        // Reads the state again on each call. A status is a snapshot, so one kept from before a
        // change would go on showing the old values.
        const auto read = [&](const Space& space) {
            return SpaceStatus::read(*m_state, space, currentDate());
        };
        QCOMPARE(SpaceCardLook::of(running, read(running)).statusText, QStringLiteral("Running"));
        QCOMPARE(SpaceTableModel::statusText(read(running)), QStringLiteral("Running"));
        QCOMPARE(SpaceTableModel::dataText(read(running)), QStringLiteral("0 bytes"));
        QCOMPARE(SpaceTableModel::dataText(read(muted)), QStringLiteral("—"));
        QVERIFY(SpaceCardLook::of(muted, read(muted)).mutedBadge);
        QCOMPARE(SpaceTableModel::statusText(read(muted)), QStringLiteral("Muted"));
        QCOMPARE(SpaceCardLook::of(locked, read(locked)).lock, SpaceCardLook::LockMark::lockedPill);
        QCOMPARE(SpaceTableModel::statusText(read(locked)), QStringLiteral("Running · locked"));
        QVERIFY(SpaceCardLook::of(outdated, read(outdated)).updateBadge);
        QCOMPARE(SpaceTableModel::statusText(read(outdated)), QStringLiteral("Update ready"));

        // Space shortcuts switched off: no key caps anywhere.
        Space keyed = running;
        // A copy of the running Space with the same id, so replaceSpace puts the key combination
        // on the stored one.
        keyed.hotKey = KeyCombo{18, 0x100 | 0x800, "1"};
        m_state->replaceSpace(keyed);
        QVERIFY(!SpaceCardLook::of(keyed, read(keyed)).keycaps.isEmpty());
        // The Space keeps its combination and just the preference changes. The caps have to vanish
        // through the status that is read, because the look and the cell are handed the same Space
        // as before.
        m_state->prefs().setSpaceShortcutsEnabled(false);
        QVERIFY(SpaceCardLook::of(keyed, read(keyed)).keycaps.isEmpty());
        QCOMPARE(SpaceTableModel::cellText(keyed, read(keyed), SpaceTableModel::ShortcutColumn),
                 QStringLiteral("—"));

        // Both copies are asked before either is waited for, so they can quit side by side. Each
        // must end within five seconds, or the case fails.
        m_state->askToQuit(running.id);
        m_state->askToQuit(locked.id);
        QVERIFY(copy->wait(5s).has_value());
        QVERIFY(lockedCopy->wait(5s).has_value());
    }

    // The title is built from app names with duplicates removed and the rest sorted. Slack,
    // Claude, Slack becomes two names and takes "were"; Slack, Slack becomes one and takes "was".
    // The verb follows the number of distinct names, not the length of the list.
    void bannerTexts()
    {
        QCOMPARE(BannerTexts::updateTitle({"Slack", "Claude", "Slack"}),
                 QStringLiteral("Claude, Slack were updated"));
        QCOMPARE(BannerTexts::updateTitle({"Slack", "Slack"}), QStringLiteral("Slack was updated"));
        // Plain comparison: capitals before lower case, whatever the language says.
        QCOMPARE(BannerTexts::updateTitle({"zoom", "Notion", "Arc"}),
                 QStringLiteral("Arc, Notion, zoom were updated"));
        // The first number counts the outdated Spaces and picks singular or plural. The second
        // counts those that are running: at zero, the sentence about open ones is left out.
        QCOMPARE(BannerTexts::updateDetail(1, 0),
                 QStringLiteral("1 Space still runs the old copy. Logins and data are kept."));
        QCOMPARE(
            BannerTexts::updateDetail(2, 1),
            QStringLiteral("2 Spaces still run the old copy. Logins and data are kept. Open ones update when "
                           "they quit."));
    }

    // Starts from an empty state, where neither banner shows and the list gets no extra padding.
    // It then adds what each banner needs, one after the other.
    void bannersFollowTheState()
    {
        QCOMPARE(BannerTexts::of(*m_state).topPadding, 0);
        QVERIFY(!BannerTexts::of(*m_state).update && !BannerTexts::of(*m_state).link);

        // Two outdated Spaces of one app, one of them running; the first has a real
        // copy, which sign-in links can be lent to.
        const Space first = test::builtSpace(*m_env, "Work", 0);
        // Belongs to the same app as the first Space, so one new stamp makes both outdated. The
        // title therefore names Slack once, while the detail counts 2 Spaces.
        const Space second = builtSample("Home", "Slack", 1);
        // Must stay out of the count: with three Spaces in the state, the detail still says 2.
        Space neverBuilt = test::sampleSpace("New", "Zoom", 2);
        m_state->setSpaces({first, second, neverBuilt});
        m_state->setSourceStamps({{first.source.path, "stamp-2"}});
        const auto copy = test::startRunningCopy(*m_state, first);
        QVERIFY(copy);
        BannerTexts texts = BannerTexts::of(*m_state);
        QVERIFY(texts.update);
        QCOMPARE(texts.update->title, QStringLiteral("Slack was updated"));
        QCOMPARE(texts.update->detail,
                 QStringLiteral("2 Spaces still run the old copy. Logins and data are kept. "
                                "Open ones update when they quit."));
        QCOMPARE(texts.topPadding, 12);

        // A lent route names its Space and lists its schemes in order.
        m_state->links().lend(first, {"slack", "slack-beta"}, 10);
        // The C locale keeps the time in the text from following the settings of the machine. The
        // time itself depends on when the test runs, so the checks below look at the text before
        // and after it and not at the middle.
        texts = BannerTexts::of(*m_state, QLocale::c());
        QVERIFY(texts.link);
        QCOMPARE(texts.link->title, QStringLiteral("Sign-in links open in Slack · Work"));
        QVERIFY2(
            texts.link->detail.startsWith(QStringLiteral("slack://, slack-beta:// links go here until ")),
            qPrintable(texts.link->detail));
        QVERIFY(texts.link->detail.endsWith(QStringLiteral(". Sign in now, in the copy.")));
        // Handing the links back must remove the banner at once, without waiting for the lent time
        // to run out.
        m_state->links().giveBack();
        QVERIFY(!BannerTexts::of(*m_state).link);

        m_state->askToQuit(first.id);
        QVERIFY(copy->wait(5s).has_value());
    }

    void menuOfAStoppedSpace()
    {
        Space space = builtSample("Work");
        space.options.separateCommandLineTools = false; // nothing to bring over
        m_state->setSpaces({space});
        const auto entries = spaceMenuEntries(space, actions(), kNow);
        // The whole outline is compared, dividers included, so each entry added to, moved in or
        // removed from the menu of a stopped Space has to be matched here. Lines with two leading
        // spaces belong to the submenu above them.
        const QStringList expected{"Open Slack · Work",
                                   "-",
                                   "Open Terminal as Work",
                                   "Notifications",
                                   "  Mute For 1 Hour",
                                   "  Mute Until Tomorrow",
                                   "  Mute Until I Unmute",
                                   "  -",
                                   "  Notification Settings…",
                                   "Send Sign-in Links Here",
                                   "Sets",
                                   "  New Set with This Space…",
                                   "-",
                                   "Duplicate",
                                   "Back Up…",
                                   "Copy Data To…",
                                   "Show Copy in Files",
                                   "Show Data Folder",
                                   "Rebuild Copy",
                                   "-",
                                   "Delete Space…"};
        QCOMPARE(menuOutline(entries), expected);
        // The same entry is disabled in the menu of a running Space, as the next case checks; a
        // rebuild is offered while the copy is stopped.
        QVERIFY(find(entries, "Rebuild Copy")->enabled);
        QVERIFY(find(entries, "Delete Space…")->destructive);
    }

    void menuOfARunningSpace()
    {
        Space space = builtSample("Work");
        space.lock = SpaceLock{};
        space.lock->enabled = true;
        space.mutedUntil = kDistantFuture;
        // The Sets go into the state with the higher index first. The menu has to list Team before
        // Later, so it must sort by index and not take the order in which they are stored.
        SpaceSet later = test::sampleSet("Later", 1);
        SpaceSet team = test::sampleSet("Team", 0);
        team.spaceIDs = {space.id};
        m_state->setSpaces({space});
        m_state->setSets({later, team});
        const auto copy = test::startRunningCopy(*m_state, space);
        QVERIFY(copy);

        // This menu is kept for the whole case, because the pointers taken below lead into it;
        // assigning a new menu to the variable would leave them dangling. It is also a snapshot:
        // its entries and check marks do not change when the state does.
        auto entries = spaceMenuEntries(space, actions(), kNow);
        QCOMPARE(menuOutline(entries).mid(0, 5),
                 (QStringList{"Show Slack · Work", "Lock Now", "Quit", "Force Quit", "-"}));
        QVERIFY(!offers(entries, "Open Slack · Work"));
        QVERIFY(!find(entries, "Rebuild Copy")->enabled);
        // Muted ahead: "Unmute" and a divider before the three choices.
        const MenuEntry* notifications = find(entries, "Notifications");
        QCOMPARE(menuOutline(notifications->children).mid(0, 3),
                 (QStringList{"Unmute", "-", "Mute For 1 Hour"}));
        // Sets in their order, checked where the Space belongs, a divider, then new.
        const MenuEntry* sets = find(entries, "Sets");
        QCOMPARE(menuOutline(sets->children),
                 (QStringList{"\U0001F4BC Team", "\U0001F4BC Later", "-", "New Set with This Space…"}));
        // The mark is an optional bool, so false means "can be checked, but is not", which differs
        // from an entry that has no mark at all.
        QCOMPARE(sets->children[0].checked, std::optional<bool>(true));
        QCOMPARE(sets->children[1].checked, std::optional<bool>(false));

        // Choosing a Set toggles membership; "New Set…" opens the editor on a new Set.
        sets->children[1].run();
        QCOMPARE(m_state->setWithID(later.id)->spaceIDs, std::vector<Uuid>{space.id});
        // Index 3 follows from the outline above: 0 and 1 are the Sets, 2 is the divider and 3 is
        // the entry for a new Set. The divider takes up an index like any other entry.
        sets->children[3].run();
        QCOMPARE(m_setEdits.size(), 1u);
        QVERIFY(!std::get<0>(m_setEdits[0]));
        QVERIFY(std::get<1>(m_setEdits[0]) == std::vector<Uuid>{space.id});
        QVERIFY(std::get<2>(m_setEdits[0]) == std::optional<std::string>("Work"));

        // A copy that reported itself locked is not offered "Lock Now"; unlocked again, it is.
        m_state->setLockedSpaces({space.id});
        // Builds the menu anew, because the one kept above was made before the state changed.
        QVERIFY(!offers(spaceMenuEntries(space, actions(), kNow), "Lock Now"));
        m_state->setLockedSpaces({});
        QVERIFY(offers(spaceMenuEntries(space, actions(), kNow), "Lock Now"));
        // Changes the local Space and leaves the stored one as it was. The menu must follow the
        // Space it is given for the lock setting, although it asks the state whether the copy is
        // locked.
        space.lock->enabled = false;
        QVERIFY(!offers(spaceMenuEntries(space, actions(), kNow), "Lock Now"));

        // "Unmute" clears the mute; a mute that ran out offers the choices first.
        find(entries, "Unmute")->run();
        // The action writes to the state, so the stored Space is looked up again. The local one
        // still holds its mute, which the next step replaces with one that ended a second ago.
        QVERIFY(!m_state->spaceWithID(space.id)->mutedUntil);
        space.mutedUntil = kNow - 1s;
        QCOMPARE(find(spaceMenuEntries(space, actions(), kNow), "Notifications")->children.front().title,
                 QStringLiteral("Mute For 1 Hour"));

        // Force Quit ends the copy at once.
        find(entries, "Force Quit")->run();
        // Also serves as the clean-up of this case, since no polite quit was sent to the copy.
        QVERIFY(copy->wait(5s).has_value());
    }

    void lockNowNamesTheSpaceInCapitals()
    {
        Space space = builtSample("Work");
        space.lock = SpaceLock{};
        space.lock->enabled = true;
        m_state->setSpaces({space});
        const auto copy = test::startRunningCopy(*m_state, space);
        QVERIFY(copy);
        // Has to be listening before the menu entry runs, or the request could go out with nobody
        // to receive it.
        test::LockListener listener;
        QVERIFY(listener.listen());
        find(spaceMenuEntries(space, actions(), kNow), "Lock Now")->run();
        const QString expected = QString::fromStdString(space.id.toString());
        // An id that equals its own upper-case form has no lower-case letters. Without this check,
        // the comparison below would pass for any spelling that the sender and the test share.
        QCOMPARE(expected, expected.toUpper());
        // The request arrives through the event loop, so the check is repeated until it holds or
        // times out. Comparing the full list also pins that one object was named, and no other.
        QTRY_COMPARE(listener.objects, QStringList{expected});
        m_state->askToQuit(space.id);
        QVERIFY(copy->wait(5s).has_value());
    }

    void bringOverIsOfferedOnlyWhereItCanBe()
    {
        Space native = builtSample("Work");
        // With this engine and without separate command line tools there is nothing to bring over,
        // so the entry must be missing under any wording. The loop below looks for the start of
        // the title for that reason, since the full text changes with what can be brought over.
        native.engine = AppEngine::Native;
        native.options.separateCommandLineTools = false;
        QVERIFY(!offers(spaceMenuEntries(native, actions(), kNow), "Bring Over Settings from Slack…"));
        bool offered = false;
        for (const QString& line : menuOutline(spaceMenuEntries(native, actions(), kNow)))
            offered = offered || line.startsWith(QStringLiteral("Bring Over"));
        QVERIFY(!offered);

        native.options.separateCommandLineTools = true;
        const QStringList outline = menuOutline(spaceMenuEntries(native, actions(), kNow));
        const auto at = outline.indexOf("Bring Over Settings from Claude Code, Codex and gh…");
        // indexOf gives −1 for a missing line, while the right-hand side is at least 0. The
        // comparison thus proves that the entry exists as well as where it stands, and the outline
        // is printed if it fails.
        QVERIFY2(at == outline.indexOf("Copy Data To…") + 1, qPrintable(outline.join('|')));
        QCOMPARE(at + 1, outline.indexOf("Show Copy in Files"));
    }

    void menusOfSeveralSpaces()
    {
        const Space a = builtSample("A", "Slack", 0);
        const Space b = builtSample("B", "Slack", 1);
        const Space c = builtSample("C", "Slack", 2);
        m_state->setSpaces({a, b, c});
        // clickedIDs decides what a menu is about. A click on a member of the selection yields all
        // of it, a click elsewhere yields that one row, and no row yields nothing. Clicking B here
        // gives three Spaces, while clicking A with B and C selected gives A alone.
        const std::set<Uuid> selection{a.id, b.id, c.id};

        // A right-click on a selected row: the three together; on another row, its own menu.
        QCOMPARE(menuOutline(contextMenuEntries(clickedIDs(b.id, selection), actions(), kNow)),
                 (QStringList{"Open 3 Spaces", "Quit 3 Spaces", "-", "Delete 3 Spaces…"}));
        QCOMPARE(menuOutline(contextMenuEntries(clickedIDs(a.id, {b.id, c.id}), actions(), kNow)).front(),
                 QStringLiteral("Open Slack · A"));
        // Below the rows: no menu. A stale id alone: the three actions with n = 1.
        QVERIFY(contextMenuEntries(clickedIDs(std::nullopt, selection), actions(), kNow).empty());
        // An id the state does not know cannot get a menu with a name in it, so it falls back to
        // the counted form, which keeps the plural even for one.
        QCOMPARE(menuOutline(contextMenuEntries({Uuid::random()}, actions(), kNow)).front(),
                 QStringLiteral("Open 1 Spaces"));
        QVERIFY(find(contextMenuEntries({a.id, b.id}, actions(), kNow), "Delete 2 Spaces…")->destructive);
    }

    // The entry counts all the Spaces it was built for, "Quit 2 Spaces", though just one of them
    // runs. What has to be narrowed down is the action, not the title.
    void quittingSeveralAsksOnlyTheRunningOnes()
    {
        const Space running = builtSample("Running", "Slack", 0);
        const Space stopped = builtSample("Stopped", "Slack", 1);
        m_state->setSpaces({running, stopped});
        const auto copy = test::startRunningCopy(*m_state, running);
        QVERIFY(copy);
        find(spacesMenuEntries({running.id, stopped.id}, actions()), "Quit 2 Spaces")->run();
        // Looked at right after the action and before the wait, while the quit is still under way.
        // The set is keyed by the bundle id of the copy and not by the id of the Space.
        QVERIFY(m_state->running().stopping().count(running.copyBundleID()));
        QVERIFY(!m_state->running().stopping().count(stopped.copyBundleID()));
        QVERIFY(copy->wait(5s).has_value());
    }

    void gridClicks()
    {
        const std::vector<Space> spaces{test::sampleSpace("A"), test::sampleSpace("B"),
                                        test::sampleSpace("C"), test::sampleSpace("D")};
        std::vector<Uuid> shown;
        for (const Space& space : spaces)
            shown.push_back(space.id);
        const Uuid a = shown[0], b = shown[1], c = shown[2], d = shown[3];
        const Uuid hidden = Uuid::random();
        // Applies one click to a given selection and returns the names in grid order, so the
        // checks do not depend on how random ids sort. Ids outside the four Spaces would be
        // dropped by the lookup, which is why the hidden anchor below is compared as a set of ids.
        const auto after = [&](const Uuid& clicked, std::set<Uuid> selection,
                               Qt::KeyboardModifiers modifiers) {
            const std::set<Uuid> result =
                SpaceGridView::selectionAfterClick(clicked, shown, selection, modifiers);
            return texts({result.begin(), result.end()}, spaces);
        };
        const auto names = [&](std::vector<Uuid> ids) { return texts(ids, spaces); };
        // Plain clicks select one; Ctrl toggles, with Shift too.
        QCOMPARE(after(b, {a, b, c}, Qt::NoModifier), names({b}));
        QCOMPARE(after(b, {b}, Qt::ControlModifier), QStringList{});
        // Ctrl wins when Shift is held too: C joins A. Had Shift decided, the range from A to C
        // would have brought B in as well.
        QCOMPARE(after(c, {a}, Qt::ControlModifier | Qt::ShiftModifier), names({a, c}));
        // Shift: the range from the anchor, replacing the rest.
        QCOMPARE(after(c, {}, Qt::ShiftModifier), names({c}));
        QCOMPARE(after(b, {b}, Qt::ShiftModifier), names({b}));
        // The one selected card acts as the anchor. From B to D gives B, C and D; in the next
        // check the click lies before the anchor, and C back to A gives A, B and C.
        QCOMPARE(after(d, {b}, Qt::ShiftModifier), names({b, c, d}));
        QCOMPARE(after(a, {c}, Qt::ShiftModifier), names({a, b, c}));
        // An anchor this grid does not show counts as none.
        std::set<Uuid> onlyHidden{hidden};
        QCOMPARE(SpaceGridView::selectionAfterClick(c, shown, onlyHidden, Qt::ShiftModifier),
                 std::set<Uuid>{c});

        // The text carried by a drag is parsed into the id of the dragged Space. Dropping a card
        // on itself, text that is no id and empty text all give nothing. So does an id in braces,
        // a form that some parsers accept, so the plain spelling is required.
        QCOMPARE(SpaceGridView::droppedSpace(QString::fromStdString(a.toString()), b),
                 std::optional<Uuid>(a));
        QCOMPARE(SpaceGridView::droppedSpace(QString::fromStdString(a.toString()), a), std::nullopt);
        QCOMPARE(SpaceGridView::droppedSpace(QStringLiteral("not an id"), b), std::nullopt);
        QCOMPARE(SpaceGridView::droppedSpace(QString(), b), std::nullopt);
        QCOMPARE(SpaceGridView::droppedSpace("{" + QString::fromStdString(a.toString()) + "}", b),
                 std::nullopt);
    }

    void gridColumns()
    {
        struct Case {
            qreal width;
            SpaceGridView::Columns columns;
        };
        // The rows fit 20 of margin on each side, gaps of 16 and cards from 220 to 300 wide. At
        // 496, 456 is left, which is exactly 2 × 220 + 16. At 800, (760 − 2 × 16) / 3 gives
        // 242.67. At 440, one card stops at 300, and half of the spare 100 is added to the margin:
        // 70. At 2000, (1960 − 7 × 16) / 8 gives 231.
        const Case cases[] = {
            {200, {1, 220, 20}}, // too narrow: one column at its least
            {300, {1, 260, 20}}, // one column, wider
            {496, {2, 220, 20}}, // two at their least
            {800, {3, 242.6666666666667, 20}},
            {440, {1, 300, 70}}, // one column at its most: the rest on both sides
            {2000, {8, 231, 20}},
        };
        for (const Case& c : cases) {
            const auto columns = SpaceGridView::columns(c.width);
            QCOMPARE(columns.count, c.columns.count);
            QCOMPARE(columns.width, c.columns.width);
            QCOMPARE(columns.left, c.columns.left);
        }
    }

    void droppingACardMovesItsSpace()
    {
        struct Case {
            // Sort indexes as stored before the drop. They need not be consecutive, which the last
            // row uses.
            std::vector<std::int64_t> indexes; // of A, B, C, D (or fewer)
            int dragged;
            int target;
            QStringList order;
        };
        // The dragged card takes the place of its target. Moving forward it ends up behind it: A
        // onto C gives B, C, A, D. Moving back it ends up in front: D onto B gives A, D, B, C.
        const Case cases[] = {
            {{0, 1, 2, 3}, 0, 2, {"B", "C", "A", "D"}},
            {{0, 1, 2, 3}, 3, 1, {"A", "D", "B", "C"}},
            {{0, 1, 3}, 0, 2, {"B", "C", "A"}}, // with a gap: A 0, B 1, C 3
        };
        for (const Case& c : cases) {
            std::vector<Space> spaces;
            const char* names[] = {"A", "B", "C", "D"};
            for (std::size_t i = 0; i < c.indexes.size(); ++i)
                spaces.push_back(test::sampleSpace(names[i], "Slack", c.indexes[i]));
            m_state->setSpaces(spaces);
            // The grid is given a reference to the proxy, so the proxy is declared first and
            // destroyed last. Both are made anew for each row, after the state has its Spaces.
            SpaceListProxy proxy(SpaceListModel::of(*m_state));
            SpaceGridView grid(proxy, *m_ui, actions());
            // Attached after setSpaces, so it counts just the saves caused by the drop. One is
            // expected although several indexes change: the new order has to be stored in a single
            // step.
            QSignalSpy saved(m_state.get(), &AppState::saved);
            QVERIFY(grid.handleDrop(
                spaces[static_cast<std::size_t>(c.target)].id,
                QString::fromStdString(spaces[static_cast<std::size_t>(c.dragged)].id.toString())));
            QCOMPARE(saved.count(), 1);
            std::vector<Space> ordered = m_state->spaces();
            // Sorted here because the order in which the state holds its Spaces is not what is
            // being tested; the index is what defines the order.
            std::sort(ordered.begin(), ordered.end(),
                      [](const Space& x, const Space& y) { return x.sortIndex < y.sortIndex; });
            QStringList order;
            for (std::size_t i = 0; i < ordered.size(); ++i) {
                order << QString::fromStdString(ordered[i].name);
                // After a drop the indexes run from 0 without gaps, so 0, 1, 3 must become 0, 1,
                // 2.
                QCOMPARE(ordered[i].sortIndex, static_cast<std::int64_t>(i));
            }
            QCOMPARE(order, c.order);
        }

        // Refused drops change nothing; a Space gone meanwhile is taken and changes nothing.
        const std::vector<Space> before = m_state->spaces();
        SpaceListProxy proxy(SpaceListModel::of(*m_state));
        SpaceGridView grid(proxy, *m_ui, actions());
        const Uuid card = before[0].id;
        QVERIFY(!grid.handleDrop(card, QString::fromStdString(card.toString())));
        QVERIFY(!grid.handleDrop(card, QStringLiteral("hello")));
        // A well-formed id that belongs to no stored Space. True means the drop was taken, not
        // that something moved, so callers cannot read it as a sign of a change.
        QVERIFY(grid.handleDrop(card, QString::fromStdString(Uuid::random().toString())));
        QCOMPARE(m_state->spaces(), before);
    }

    void emptyStates()
    {
        const Uuid setID = Uuid::random();
        struct Case {
            SidebarItem sidebar;
            std::string search;
            QString title;
            QString symbol;
            QString description;
            bool editor;
            std::vector<AppPage> pages;
        };
        // The sidebar item decides the text until there is a query. A search of blanks and tabs
        // counts as none, so the Set keeps its own text and offers its editor. With "xyzzy " the
        // search text wins even inside a Set, and it is quoted as typed, trailing space included.
        const Case cases[] = {
            {SidebarItem::all(), "", "No Spaces", "square.dashed", "Make a Space to get started.", false, {}},
            {SidebarItem::app("com.example.slack"),
             "",
             "No Spaces",
             "square.dashed",
             "Make a Space to get started.",
             false,
             {}},
            {SidebarItem::running(),
             "",
             "Nothing Running",
             "moon.zzz",
             "Open a Space with its play button, or press its shortcut.",
             false,
             {}},
            {SidebarItem::set(setID),
             "  \t",
             "No Spaces in This Set",
             "rectangle.stack",
             "Choose which Spaces belong here, or drag a Space onto the Set in the sidebar.",
             true,
             {}},
            {SidebarItem::set(setID),
             "xyzzy ",
             "No Spaces Match",
             "magnifyingglass",
             "No Space matches “xyzzy ”.",
             false,
             {}},
        };
        for (const Case& c : cases) {
            const EmptyListState state = EmptyListState::of(c.sidebar, c.search);
            QCOMPARE(state.title, c.title);
            QCOMPARE(state.symbol, c.symbol);
            QCOMPARE(state.description, c.description);
            QCOMPARE(state.offersSetEditor, c.editor);
            QCOMPARE(state.pages, c.pages);
        }

        // A query that finds more than three pages offers the first three in page order.
        std::string query;
        // The query is searched for at run time, so the case does not depend on what the pages are
        // called. The first letter that matches more than three pages is taken, because with three
        // or fewer the limit would not be put to the test.
        for (const std::string candidate : {"s", "e", "o", "a"}) {
            int found = 0;
            for (AppPage page : kAllAppPages)
                found += matches(page, candidate) ? 1 : 0;
            if (found > 3) {
                query = candidate;
                break;
            }
        }
        // Stops here if none of the letters matches enough pages, instead of going on with an
        // empty query that would check something else.
        QVERIFY(!query.empty());
        // The leading space has to survive in the quoted text but must not disturb the matching,
        // which works on the trimmed query.
        const EmptyListState found = EmptyListState::of(SidebarItem::all(), " " + query);
        QCOMPARE(found.description,
                 QString::fromStdString("No Space matches “ " + query + "”, but these pages do:"));
        std::vector<AppPage> firstThree;
        // Builds the expected list by walking the pages in their declared order and stopping at
        // three, so a result sorted in another way would fail.
        for (AppPage page : kAllAppPages)
            if (matches(page, query) && firstThree.size() < 3)
                firstThree.push_back(page);
        QCOMPARE(found.pages, firstThree);

        // Spaces and tabs at both ends are cut and letters are lowered. A newline is not among the
        // characters cut, as the next check pins down.
        QCOMPARE(EmptyListState::query(" \tWoRK \t"), std::string("work"));
        QCOMPARE(EmptyListState::query("work\n"), std::string("work\n"));
    }

    void firstRunTiles()
    {
        // Fourteen apps are two more than the tiles shown, so the list has to be cut: twelve
        // remain, App 0 to App 11, in the order given. An empty list gives no tiles and no
        // placeholders.
        std::vector<AppInfo> popular(14);
        for (std::size_t i = 0; i < popular.size(); ++i)
            popular[i].name = "App " + std::to_string(i);
        const auto tiles = EmptyLibraryView::tileApps(popular);
        QCOMPARE(tiles.size(), 12u);
        QCOMPARE(tiles.front().name, std::string("App 0"));
        QCOMPARE(tiles.back().name, std::string("App 11"));
        QVERIFY(EmptyLibraryView::tileApps({}).empty());
        QCOMPARE(EmptyLibraryView::steps().size(), 3u);
        QCOMPARE(EmptyLibraryView::steps()[1].title, QStringLiteral("Make as many copies as you need"));
    }
};

// Supplies main with an application object, which the grids built above need because they are
// widgets. The include that follows brings in the generated meta-object code, needed here because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(SpaceListRulesTest)
#include "SpaceListRulesTest.moc"
