/*
 * Drives the New Space sheet through its real widgets, from picking an app to customizing,
 * building and opening the copy, and checks what the user sees as well as the stored registry. The
 * tests share a small fixture app called Chat, written into the test home before the cases use it,
 * and a builder that can be told to wait or to fail. Builds run on other threads and report back
 * through the event loop, so most checks after a click wait for a condition instead of testing it
 * at once. Teardown lets held builds go first and then ends the copies that were started.
 */
#include "FixtureBundle.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "builder/AppCatalog.h"
#include "builder/AppInspector.h"
#include "builder/DesktopApps.h"
#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "model/LockFile.h"
#include "model/preferences/Preferences.h"
#include "platform/ProcessWorkspace.h"
#include "platform/SpaceProcesses.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "state/Registry.h"
#include "ui/foundation/ColorSwatch.h"
#include "ui/foundation/ColorSwatchPicker.h"
#include "ui/foundation/DisclosureGroup.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Keycaps.h"
#include "ui/foundation/SheetPresentation.h"
#include "ui/newspace/AppPicker.h"
#include "ui/newspace/AppTile.h"
#include "ui/newspace/BuildPages.h"
#include "ui/newspace/BuildProgressIcon.h"
#include "ui/newspace/ChipButtonStyle.h"
#include "ui/newspace/CustomizePage.h"
#include "ui/newspace/DockPreview.h"
#include "ui/newspace/NewSpaceCreation.h"
#include "ui/newspace/NewSpacePresenter.h"
#include "ui/newspace/NewSpaceView.h"
#include "ui/newspace/SeparationSummary.h"
#include "ui/newspace/ToggleRow.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStyle>

#include <atomic>
#include <memory>

using namespace ovl;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Every build goes through the real builder unless told to fail, and may be held at
// its start; shared with the builder's threads.
struct Builds {
    // Set this before the click that starts a build. It is read once per build, so clearing it
    // later does not wake a build that already waits at the gate; that one still needs a permit.
    std::atomic<bool> held{false};
    std::atomic<bool> fail{false};
    std::atomic<int> calls{0};
    // Starts with no permits, so a held build blocks until the test releases one. A permit
    // released early is kept, so it makes no difference whether the test or the build gets there
    // first.
    QSemaphore gate;
    std::mutex mutex;
    std::vector<std::optional<SpaceLock>> locks; // the lock each build saw

    // The returned function captures this object, so a Builds must outlive the builds that run
    // through it.
    BuildCommands::Builder builder()
    {
        return [this](const BuildPlan& plan, const std::function<void(BuildStep)>& progress) {
            {
                // The lock covers only the push and is gone before the gate, so a held build does
                // not keep another one from recording its Space.
                std::lock_guard lock(mutex);
                locks.push_back(plan.space.lock);
            }
            // Counted before the gate: once a test sees calls at 1, it knows that the held build
            // has really begun.
            ++calls;
            if (held)
                gate.acquire();
            // Read after the gate, so a test can still decide on failure while the build is held.
            // BuildError carries the message for the failure page first and the log for the copy
            // button second.
            if (fail)
                throw BuildError("The copy couldn\u2019t be written: no room left.",
                                 "[10:00:00] copy failed");
            return SpaceBuilder::build(plan, progress);
        };
    }
};

// Keeps the order of the list, so comparing the result checks the order of the buttons as well as
// their wording.
QStringList texts(const QList<QPushButton*>& buttons)
{
    QStringList result;
    for (const QPushButton* button : buttons)
        result << button->text();
    return result;
}

QStringList titles(const QList<ToggleRow*>& rows)
{
    QStringList result;
    for (const ToggleRow* row : rows)
        result << row->title();
    return result;
}

// Runs the event loop while it waits, which lets results from the builder's threads reach the
// widgets. Returns false on timeout, so wrap it in QVERIFY. The long default leaves room for real
// builds and process starts; a condition that holds early ends the wait early.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s)
{
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

} // namespace

// Qt Test runs the private slots as tests, while the protected overrides prepare and clean up
// around them. The environment and the app state, m_env and m_state, come from the base class.
class NewSpaceSheetTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<Builds> m_builds;
    // The ids passed to the context's callback, in order of arrival. Creating a Space adds one,
    // and opening the copy adds it again.
    std::vector<Uuid> m_revealed;
    AppInfo m_app;

    // Writes an app bundle into the test home's Applications folder and returns what the inspector
    // reads back from it, so the tests work with the same kind of record that a real app would
    // give. Extra keys go into the bundle's property list, for instance to mark it unsupported.
    AppInfo writeApp(const std::string& name, const std::string& bundleID,
                     platform::PropertyDictionary extra = {})
    {
        test::FixtureBundle fixture;
        fixture.bundleName = name;
        fixture.bundleID = bundleID;
        fixture.version = "2.1";
        fixture.build = "210";
        // The app does nothing but stay alive, so a copy that was opened is still there when the
        // tests look for its process. Teardown ends it long before the sleep is over.
        fixture.scriptBody = "exec sleep 600\n";
        fixture.extraKeys = std::move(extra);
        return AppInspector::inspect(fixture.write(m_env->home() / "Applications"));
    }

    // An empty request opens the sheet at the app picker; one that names an app opens it at the
    // customize page. The sheet is shown at once because the tests send it real key and mouse
    // events.
    std::unique_ptr<NewSpaceView> makeSheet(NewSpaceRequest request = {})
    {
        NewSpaceContext context{*m_state, [this](const Uuid& id) { m_revealed.push_back(id); }};
        auto sheet = std::make_unique<NewSpaceView>(std::move(context), std::move(request));
        sheet->show();
        return sheet;
    }

    // A sheet on "Make it yours" for the fixture app.
    std::unique_ptr<NewSpaceView> sheetFor(const AppInfo& app)
    {
        NewSpaceRequest request;
        request.app = app;
        return makeSheet(request);
    }

    // Reads the registry back from disk, so a check on it covers saving and decoding and not just
    // the state in memory. The flush comes first because a change may still be waiting to be
    // written.
    Registry storedRegistry() const
    {
        m_state->flushSaves();
        return decodeRegistry(test::readFile(registryFile()));
    }

protected:
    void prepareEnvironment() override
    {
        // The machine's own desktop apps stay out of the catalogue.
        m_env->setVariable("XDG_DATA_DIRS", m_env->makeFolder("system-share").string());
        m_app = writeApp("Chat", "com.example.chat");
    }
    void setUpCase() override
    {
        // The counter and the gate apply to whatever build comes through, so the tests depend on
        // their own clicks being the only thing that starts one.
        m_state->prefs().setAutoUpdateSpaces(false);
        // A fresh object gives the case a zero count and a gate without leftover permits. The
        // builder has to be installed after this line, since it captures the new object's address.
        m_builds = std::make_unique<Builds>();
        m_state->buildCommands().setBuilder(m_builds->builder());
        m_revealed.clear();
    }
    void tearDownCase() override
    {
        if (m_builds->held) {
            // Clear the flag before releasing, so that a build starting from now on does not wait.
            // The permits are for builds already blocked at the gate; the number only has to be
            // larger than what a test could have started.
            m_builds->held = false;
            m_builds->gate.release(100);
        }
        // One turn of the event loop delivers calls that are already queued before the processes
        // are scanned.
        QTest::qWait(0);
        // The scan can find processes that have nothing to do with this test, so only those whose
        // id matches a Space in this test's state are ended.
        for (auto& process : platform::scanSpaceProcesses())
            for (const Space& space : m_state->spaces())
                if (process.spaceId == space.id.toString())
                    platform::ProcessWorkspace::forceTerminate(process);
    }

private slots:
    void aNewSpaceRecordIsMadeFromTheForm()
    {
        std::vector<Space> spaces;
        NewSpaceForm form;
        // The padding has to be trimmed: the record's name, its folder and its command slug below
        // all come out without it.
        form.name = "  Work  ";
        form.colorHex = "2FA37A";
        form.options.privateHomeFolder = true;
        // Time and id are passed in, not made inside makeSpace, so the whole record can be
        // compared with exact values.
        const Date now = test::dateAt(1800000000);
        const Uuid id = Uuid::random();
        Space space = NewSpaceCreation::makeSpace(form, m_app, spaces, id, now, std::nullopt);
        QCOMPARE(space.id, id);
        QCOMPARE(space.name, std::string("Work"));
        QCOMPARE(space.sortIndex, 0);
        QCOMPARE(space.colorHex, std::string("2FA37A"));
        // The version text joins the fixture's version 2.1 and build 210 into "2.1 (210)".
        QCOMPARE(space.source, (SourceApp{"com.example.chat", "Chat", m_app.url.string(), "2.1 (210)"}));
        QCOMPARE(space.options, form.options);
        QCOMPARE(space.createdAt, now);
        QCOMPARE(space.folderName, std::string("Chat-Work"));
        QCOMPARE(space.cliSlug, std::string("work"));
        QVERIFY(!space.lock && !space.build && !space.mutedUntil && !space.lastOpenedAt &&
                !space.needsRebuild);

        // After Spaces with sort indices 0, 4 and 2, with the names already taken.
        for (std::int64_t index : {0, 4, 2}) {
            // The highest index, 4, sits in the middle on purpose. The expected 5 can then only be
            // the highest plus one: the last index plus one and the number of Spaces would both
            // give 3. Only the Space at index 0 holds the folder and slug that the new one would
            // like to have.
            Space other = test::sampleSpace("Work", "Chat", index);
            other.source.bundleID = "com.example.chat";
            other.folderName = index == 0 ? "Chat-Work" : "Other-" + std::to_string(index);
            other.cliSlug = index == 0 ? "work" : "other" + std::to_string(index);
            spaces.push_back(other);
        }
        // A name of nothing but white space is empty after trimming, and the record falls back to
        // "Space".
        form.name = "\n";
        space = NewSpaceCreation::makeSpace(form, m_app, spaces, id, now, std::nullopt);
        QCOMPARE(space.sortIndex, 5);
        QCOMPARE(space.name, std::string("Space"));
        // "Chat-Work" and "work" are both taken by the first Space, so folder and slug get the
        // suffix 2 while the visible name may repeat.
        form.name = "Work";
        space = NewSpaceCreation::makeSpace(form, m_app, spaces, id, now, std::nullopt);
        QCOMPARE(space.folderName, std::string("Chat-Work-2"));
        QCOMPARE(space.cliSlug, std::string("work-2"));
    }

    void createSavesFirstThenLocksWithTheDefaultLock()
    {
        // Option-Command-1 to 9 all taken: the new Space gets none.
        std::vector<Space> spaces;
        for (std::uint32_t digit = 1; digit <= 9; ++digit) {
            Space other = test::sampleSpace("S" + std::to_string(digit), "Other", digit);
            other.cliSlug = "s" + std::to_string(digit);
            // Each round must store its Space in the state before the next one asks, because
            // nextFreeHotKey looks at the Spaces already there. Without setSpaces in the loop the
            // same key would be handed out nine times.
            other.hotKey = m_state->nextFreeHotKey();
            spaces.push_back(other);
            m_state->setSpaces(spaces);
        }
        QCOMPARE(m_state->nextFreeHotKey(), std::nullopt);

        // Notes the lock of the last Space at each save. The new Space is appended at the end, so
        // back() is the one being created. Connecting after the loop keeps the saves made while it
        // ran out of the list.
        std::vector<std::optional<SpaceLock>> lockAtSave;
        connect(m_state.get(), &AppState::saved, this,
                [&] { lockAtSave.push_back(m_state->spaces().back().lock); });
        NewSpaceForm form;
        form.name = "Work";
        form.lockWithTouchID = true;
        const Uuid id = NewSpaceCreation::create(*m_state, form, m_app);

        // Checked without running the event loop, so both saves must have happened before create
        // returns: the first with a Space that has no lock yet, the second with the default lock.
        QCOMPARE(lockAtSave.size(), std::size_t(2));
        QCOMPARE(lockAtSave[0], std::nullopt);
        QCOMPARE(lockAtSave[1], NewSpaceCreation::defaultLock());
        const Space stored = storedRegistry().spaces.back();
        QCOMPARE(stored.id, id);
        QCOMPARE(stored.hotKey, std::nullopt);
        // The nine Spaces use the indices 1 to 9, so the next one is 10.
        QCOMPARE(stored.sortIndex, 10);
        // The lock also lives in a file in the Space's own folder. It is compared as text, so the
        // order of the keys and the lack of spaces are part of what is checked.
        const std::string lockJson = test::readFile(spaceFolderURL(stored) / kLockFileName);
        QCOMPARE(
            lockJson,
            std::string(
                R"({"afterMinutes":5,"enabled":true,"hideAlerts":true,"method":"system","onSleep":true})"));
        QCOMPARE(m_builds->calls.load(), 0); // nothing is built by create alone
    }

    void aRequestOpensPrefilledAndCreateFollowsTheBuildToReady()
    {
        // Hold the build before anything is clicked, or it could run past its first step before
        // the test gets to look at it.
        m_builds->held = true;
        NewSpaceRequest request;
        request.app = m_app;
        request.name = "Client";
        request.colorHex = "2FA37A";
        auto sheet = makeSheet(request);
        QCOMPARE(sheet->title(), QStringLiteral("Make it yours"));
        CustomizePage* page = sheet->customizePage();
        QVERIFY(page);
        QCOMPARE(page->nameField()->text(), QStringLiteral("Client"));
        QCOMPARE(page->colorPicker()->selection(), QStringLiteral("2FA37A"));
        QCOMPARE(texts(sheet->footerButtons()), (QStringList{"Back", "Cancel", "Create Space"}));
        QVERIFY(sheet->footerButton("Create Space")->isDefault());

        // The button follows the typing: blanks alone do not count as a name and turn it off, and
        // a real name turns it on again.
        page->nameField()->clear();
        QTest::keyClicks(page->nameField(), "   ");
        QVERIFY(!sheet->footerButton("Create Space")->isEnabled());
        page->nameField()->clear();
        QTest::keyClicks(page->nameField(), "Work");
        QVERIFY(sheet->footerButton("Create Space")->isEnabled());
        // With this left on, the copy would open by itself when the build ends, and the Ready page
        // could not be examined at leisure.
        sheet->sheet().editForm([](NewSpaceForm& form) { form.openWhenReady = false; });

        // Return is "Create Space".
        QTest::keyClick(page->nameField(), Qt::Key_Return);
        // No waiting here: the Space exists, is revealed and has its id by the time the key press
        // returns. Only the build itself goes on in the background.
        QVERIFY(sheet->sheet().createdID());
        const Uuid id = *sheet->sheet().createdID();
        QCOMPARE(m_revealed, std::vector<Uuid>{id});
        QCOMPARE(sheet->sheet().step(), NewSpaceStep::building);
        QCOMPARE(storedRegistry().spaces.size(), std::size_t(1));
        QCOMPARE(storedRegistry().spaces[0].name, std::string("Work"));
        QCOMPARE(storedRegistry().spaces[0].colorHex, std::string("2FA37A"));

        // The driver holds the build at its start: the first step shows.
        QVERIFY(waitUntil([&] { return m_builds->calls.load() == 1; }));
        BuildPages* pages = sheet->buildPages();
        // The build has begun by now, but its first report still has to travel to the interface
        // thread, so the spinner needs a wait of its own.
        QVERIFY(waitUntil([&] { return pages->stepRows()[0]->showsSpinner(); }));
        QCOMPARE(pages->page(), BuildProgressRules::Page::steps);
        QCOMPARE(pages->icon()->progress(), 1.0 / 6);
        QCOMPARE(sheet->title(), QStringLiteral("Making your Space"));
        QCOMPARE(texts(sheet->footerButtons()), QStringList{"Hide"});
        // Escape does not close the sheet while it builds.
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        QVERIFY(sheet->isVisible());

        // One permit for the one build that waits. The held flag stays set, so a second build
        // would stop at the gate too.
        m_builds->gate.release();
        QVERIFY(waitUntil([&] { return pages->page() == BuildProgressRules::Page::ready; }));
        QCOMPARE(sheet->title(), QStringLiteral("Ready"));
        QCOMPARE(pages->readyTitle()->text(), QStringLiteral("Chat \u00B7 Work is ready"));
        QCOMPARE(
            pages->readyText()->text(),
            QStringLiteral(
                "Open it and sign in with your other account. It stays signed in, next to the original."));
        QVERIFY(!pages->hotKeyRow()->isHidden());
        // The state started without Spaces, so the first digit was still free for this one.
        QCOMPARE(pages->keycaps()->keys(), (QStringList{"Ctrl", "Alt", "1"}));
        QVERIFY(!pages->icon()->showsRing());
        QCOMPARE(texts(sheet->footerButtons()),
                 (QStringList{"Show in Ombrivel", "Done", "Open Chat \u00B7 Work"}));

        // Space shortcuts off: no hot key row.
        m_state->prefs().setSpaceShortcutsEnabled(false);
        QVERIFY(waitUntil([&] { return pages->hotKeyRow()->isHidden(); }));

        // Open starts the copy and closes the sheet at once; the copy runs on.
        QSignalSpy finished(sheet.get(), &QDialog::finished);
        sheet->footerButton("Open Chat \u00B7 Work")->click();
        QCOMPARE(finished.count(), 1);
        // Each try refreshes the monitor itself, so the wait does not hang on when the monitor
        // would next look on its own.
        QVERIFY(waitUntil([&] {
            m_state->running().refresh();
            return m_state->running().isRunning(id);
        }));
        // The first entry came from creating the Space. The second has to arrive although the
        // sheet has already closed.
        QVERIFY(waitUntil([&] { return m_revealed.size() == 2; }));
    }

    void aFailedBuildShowsTheMessageOffersTheLogAndTriesAgain()
    {
        m_builds->fail = true;
        auto sheet = sheetFor(m_app);
        sheet->sheet().editForm([](NewSpaceForm& form) { form.openWhenReady = false; });
        sheet->footerButton("Create Space")->click();
        BuildPages* pages = sheet->buildPages();
        QVERIFY(waitUntil([&] { return pages->page() == BuildProgressRules::Page::failure; }));
        QCOMPARE(pages->failureMessage()->text(),
                 QStringLiteral("The copy couldn\u2019t be written: no room left."));
        QVERIFY(!pages->copyDetailsButton()->isHidden());
        QCOMPARE(texts(sheet->footerButtons()), (QStringList{"Delete This Space", "Close", "Try Again"}));
        // The header no longer promises a build of a few seconds.
        QTRY_COMPARE(sheet->title(), QStringLiteral("Your Space wasn\u2019t made"));
        QVERIFY(!sheet->subtitle().contains(QStringLiteral("few seconds")));

        // The page starts at "Try Again", and the footer keeps the focus where it is
        // while the state around it changes.
        QPushButton* tryAgain = sheet->footerButton("Try Again");
        // Asks the sheet, not the application, for its focus widget, so the check does not need
        // the window to be active.
        QCOMPARE(sheet->focusWidget(), tryAgain);
        // Stands in for some unrelated change to the Spaces. If the footer made its buttons anew
        // in answer, the focus would no longer be on this very button.
        emit m_state->spacesChanged();
        QTest::qWait(0);
        QCOMPARE(sheet->focusWidget(), tryAgain);

        pages->copyDetailsButton()->click();
        // The clipboard gets the log, the second argument of the BuildError, not the message that
        // the page already shows.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("[10:00:00] copy failed"));

        // The second attempt must succeed, but it is held first: a quick build could otherwise
        // pass the steps page before the wait below sees it.
        m_builds->fail = false;
        m_builds->held = true;
        sheet->footerButton("Try Again")->click();
        QVERIFY(waitUntil([&] { return pages->page() == BuildProgressRules::Page::steps; }));
        QTRY_COMPARE(sheet->title(), QStringLiteral("Making your Space"));
        m_builds->held = false;
        // Clearing the flag was not enough for the build already at the gate; it needs this permit
        // to go on.
        m_builds->gate.release();
        QVERIFY(waitUntil([&] { return pages->page() == BuildProgressRules::Page::ready; }));
    }

    void aFailureWithoutALogOffersNoCopy()
    {
        // Replaces the shared builder for this case. The return type has to be written out,
        // because a body that only throws would be deduced to return void and would not fit a
        // builder that returns BuildInfo.
        m_state->buildCommands().setBuilder(
            [](const BuildPlan&, const std::function<void(BuildStep)>&) -> BuildInfo {
                throw BuildError("Stopped.", "");
            });
        auto sheet = sheetFor(m_app);
        sheet->footerButton("Create Space")->click();
        QVERIFY(waitUntil([&] { return sheet->buildPages()->page() == BuildProgressRules::Page::failure; }));
        QVERIFY(sheet->buildPages()->copyDetailsButton()->isHidden());
    }

    void deleteThisSpaceRemovesItWithoutAsking()
    {
        m_builds->fail = true;
        auto sheet = sheetFor(m_app);
        sheet->footerButton("Create Space")->click();
        QVERIFY(waitUntil([&] { return sheet->buildPages()->page() == BuildProgressRules::Page::failure; }));
        QSignalSpy finished(sheet.get(), &QDialog::finished);
        sheet->footerButton("Delete This Space")->click();
        // The sheet closes at once, while the removal follows in its own time: first from the
        // state, then from the registry on disk. Hence the two waits after this check.
        QCOMPARE(finished.count(), 1);
        QVERIFY(waitUntil([&] { return m_state->spaces().empty(); }));
        QVERIFY(waitUntil([&] { return storedRegistry().spaces.empty(); }));
    }

    void hidingTheSheetLeavesTheBuildToFinishAndOpenTheCopy()
    {
        m_builds->held = true;
        auto sheet = sheetFor(m_app);
        // The test rests on this default, so it is checked here: without it nothing would open the
        // copy at the end.
        QVERIFY(sheet->sheet().form().openWhenReady);
        sheet->footerButton("Create Space")->click();
        // Copy the id now, since the sheet that holds it is destroyed before the build is over.
        const Uuid id = *sheet->sheet().createdID();
        QVERIFY(waitUntil([&] { return m_builds->calls.load() == 1; }));
        sheet->footerButton("Hide")->click();
        QVERIFY(!sheet->isVisible());
        sheet.reset(); // the sheet is gone; the build is not
        m_builds->gate.release();
        QVERIFY(waitUntil([&] {
            m_state->running().refresh();
            return m_state->running().isRunning(id);
        }));
        // The opening is recorded on the Space itself, even though no sheet was left to do it.
        QVERIFY(m_state->spaceWithID(id)->lastOpenedAt);
    }

    // In a narrow tile a long name breaks between words instead of losing its end.
    void aTileShowsALongNameOnTwoLines()
    {
        // Measuring with the tile's own font ties the width to the text and not to a pixel count,
        // so the test holds whatever font the machine has. Three quarters of the full name is too
        // little for one line but leaves room for "Firefox Web".
        const QFontMetricsF metrics(AppTile::nameFont());
        const QString firefox = QStringLiteral("Firefox Web Browser");
        const qreal width = metrics.horizontalAdvance(firefox) * 0.75; // too narrow for one line
        const QString ellipsis(QChar(0x2026));
        QCOMPARE(AppTile::shownName(QStringLiteral("Slack"), width), QStringLiteral("Slack"));
        const QString shown = AppTile::shownName(firefox, width);
        // The line break takes the place of the space between the words, so neither line carries a
        // stray blank.
        QCOMPARE(shown, QStringLiteral("Firefox Web\nBrowser"));
        // Longer still: two lines, the second cut; one word too long: one line, cut.
        const QString longer =
            AppTile::shownName(QStringLiteral("Firefox Web Browser Developer Edition Nightly Build"), width);
        QVERIFY(longer.startsWith(QStringLiteral("Firefox Web\n")));
        QVERIFY(longer.endsWith(ellipsis));
        // Without a space there is nowhere to break, so the second line is not used at all.
        const QString word = AppTile::shownName(QStringLiteral("Supercalifragilisticexpialidocious"), width);
        QVERIFY(!word.contains(QLatin1Char('\n')));
        QVERIFY(word.endsWith(ellipsis));
    }

    void theAppPickerListsChoosesAndKeepsItsSearch()
    {
        // An app that can't be copied is still listed. The key's text becomes the reason in its
        // tooltip, and its tile is disabled.
        writeApp("Sealed", "org.example.sealed", {{DesktopApps::kUnsupportedKey, "It runs sealed."}});
        writeApp("Beta Notes", "org.example.notes");
        auto sheet = makeSheet();
        AppPicker* picker = sheet->picker();
        QCOMPARE(sheet->title(), QStringLiteral("New Space"));
        QCOMPARE(texts(sheet->footerButtons()), (QStringList{"Choose Another App\u2026", "Cancel"}));
        // The catalogue fills in the background. Three tiles are expected: Chat from the setup and
        // the two apps written above.
        QVERIFY(waitUntil([&] { return picker->tiles().size() == 3; }));
        QCOMPARE(picker->sectionTitles(), QStringList{"All apps"});

        // Look the tiles up by name, so the test does not depend on their order in the grid.
        AppTile* sealed = nullptr;
        AppTile* chat = nullptr;
        for (AppTile* tile : picker->tiles()) {
            if (tile->app().name == "Sealed")
                sealed = tile;
            if (tile->app().name == "Chat")
                chat = tile;
        }
        QVERIFY(sealed && chat);
        QVERIFY(!sealed->isEnabled());
        QCOMPARE(sealed->toolTip(), QStringLiteral("It runs sealed."));
        QCOMPARE(sealed->accessibleName(), QStringLiteral("Sealed, Not supported"));
        // A click on the disabled tile must not lead on to the customize page.
        QTest::mouseClick(sealed, Qt::LeftButton);
        QCOMPARE(sheet->sheet().step(), NewSpaceStep::pick);
        QCOMPARE(chat->toolTip(), QStringLiteral("Make a Space of Chat"));

        // Capitals on purpose: the search ignores case and finds "Chat". The section title is
        // waited for, as the grid need not follow the typing at once.
        QTest::keyClicks(picker->searchField(), "CHA");
        QVERIFY(waitUntil([&] { return picker->sectionTitles() == QStringList{"Matches"}; }));
        QCOMPARE(picker->tiles().size(), 1);
        QTest::mouseClick(picker->tiles().front(), Qt::LeftButton);
        QCOMPARE(sheet->sheet().step(), NewSpaceStep::customize);
        QCOMPARE(sheet->customizePage()->nameField()->text(), QStringLiteral("Work"));

        // Going back leads to the same picker object, which is why the pointer taken at the start
        // can still be used and the search text is still there.
        sheet->footerButton("Back")->click();
        QCOMPARE(sheet->sheet().step(), NewSpaceStep::pick);
        QCOMPARE(picker->searchField()->text(), QStringLiteral("CHA"));
        QCOMPARE(picker->sectionTitles(), QStringList{"Matches"});

        // These letters add to the search that was kept, and no app matches the result.
        QTest::keyClicks(picker->searchField(), "zz");
        QVERIFY(waitUntil([&] { return picker->noResultsView() != nullptr; }));
        QVERIFY(picker->sectionTitles().isEmpty());
    }

    void aCataloguePublishedAgainKeepsTheKeyboardOnItsTile()
    {
        auto sheet = makeSheet();
        sheet->activateWindow();
        // Keyboard focus is only reported for a widget in an active window, so the checks below
        // would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(sheet.get(), ovl::test::kWindowWait));
        AppPicker* picker = sheet->picker();
        QVERIFY(waitUntil([&] { return picker->tiles().size() == 1; }));
        // The first scan must be over, so that the refreshes below are scans of their own and not
        // the tail of this one.
        QVERIFY(!m_state->catalog().isLoading());
        AppTile* chat = picker->tiles().front();
        chat->setFocus();
        const auto rescanned = [&] {
            m_state->catalog().refresh();
            return waitUntil([&] { return !m_state->catalog().isLoading(); });
        };

        // The same apps: the very tile keeps the focus.
        QVERIFY(rescanned());
        // Compares addresses, not names: an unchanged list must not replace its tiles.
        QCOMPARE(picker->tiles().front(), chat);
        QVERIFY(chat->hasFocus());

        // One more app: the grid is made anew, the focus on Chat's new tile.
        writeApp("Atlas", "org.example.atlas");
        QVERIFY(rescanned());
        QVERIFY(waitUntil([&] { return picker->tiles().size() == 2; }));
        // Find the tile through the focus and don't use the old pointer, since the tile it pointed
        // to belongs to the former grid.
        const auto focused = qobject_cast<AppTile*>(QApplication::focusWidget());
        QVERIFY(focused);
        QCOMPARE(focused->app().name, std::string("Chat"));

        // Chat gone: the search field takes the keyboard.
        fs::remove_all(m_app.url);
        QVERIFY(rescanned());
        QVERIFY(waitUntil([&] { return picker->tiles().size() == 1; }));
        QCOMPARE(QApplication::focusWidget(), picker->searchField());
    }

    void chooseAnotherAppInspectsWhatThePanelGives()
    {
        fs::path given;
        NewSpaceContext context{*m_state, {}, [&](QWidget*) -> std::optional<fs::path> {
                                    if (given.empty())
                                        return std::nullopt;
                                    return given;
                                }};
        NewSpaceView sheet(context, {});
        sheet.show();

        sheet.chooseAnotherApp(); // cancelled
        QCOMPARE(m_state->alert(), std::nullopt);

        // A real folder that is no app: the refusal comes from inspecting it, not from a missing
        // path, and the sheet stays at the picker.
        given = m_env->makeFolder("Documents");
        sheet.chooseAnotherApp();
        QVERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("That isn\u2019t an app"));
        QCOMPARE(
            m_state->alert()->message,
            std::string(
                "\u201CDocuments\u201D isn\u2019t an app Ombrivel can copy. Pick an installed app in New "
                "Space, or drop an app folder (.app) that holds its Info.plist."));
        QCOMPARE(sheet.sheet().step(), NewSpaceStep::pick);

        // This one is an app, but an unsupported one. The alert gives the reason from the app's
        // own key in place of the general text.
        given =
            writeApp("Sealed", "org.example.sealed", {{DesktopApps::kUnsupportedKey, "It runs sealed."}}).url;
        sheet.chooseAnotherApp();
        QCOMPARE(m_state->alert()->title, std::string("Sealed can\u2019t be cloned"));
        QCOMPARE(m_state->alert()->message, std::string("It runs sealed."));

        given = m_app.url;
        sheet.chooseAnotherApp();
        QCOMPARE(sheet.sheet().step(), NewSpaceStep::customize);
        QCOMPARE(sheet.sheet().app()->bundleID, std::string("com.example.chat"));
    }

    void theCustomizePageWritesTheFormAtOnce()
    {
        auto sheet = sheetFor(m_app);
        CustomizePage* page = sheet->customizePage();
        // A reference to the sheet's own form, so the checks below see each change as it is made.
        // It must not be used after the sheet is gone.
        const NewSpaceForm& form = sheet->sheet().form();

        // A chip sets name and colour together; the picker and the preview follow.
        ChipButton* client = page->chips()[2];
        QCOMPARE(client->text(), QStringLiteral("Client"));
        QTest::mouseClick(client, Qt::LeftButton);
        QCOMPARE(form.name, std::string("Client"));
        QCOMPARE(form.colorHex, std::string("8A6BE0"));
        QVERIFY(client->isSelected());
        QCOMPARE(page->colorPicker()->selection(), QStringLiteral("8A6BE0"));
        QCOMPARE(page->preview()->nameLabelText(), QStringLiteral("Chat \u00B7 Client"));

        // Typing a chip's name marks it, and leaves the colour alone.
        page->nameField()->clear();
        QTest::keyClicks(page->nameField(), "Personal");
        QVERIFY(page->chips()[1]->isSelected());
        QCOMPARE(form.colorHex, std::string("8A6BE0"));
        page->nameField()->clear();
        // The match is exact: with a small first letter the name belongs to no chip.
        QTest::keyClicks(page->nameField(), "personal");
        for (const ChipButton* chip : page->chips())
            QVERIFY(!chip->isSelected());

        // With the field empty, caption and preview both fall back to the name "Work".
        page->nameField()->clear();
        QCOMPARE(page->nameCaption()->text(),
                 QStringLiteral(
                     "It shows as \u201CChat \u00B7 Work\u201D in the taskbar, the app menu and on alerts."));
        QCOMPARE(page->preview()->alertSpaceText(), QStringLiteral("\u00B7 Work"));

        page->colorPicker()->swatches()[0]->click();
        QCOMPARE(form.colorHex, std::string("3B8FD9"));

        // A native app without an app profile: the bring-over row follows the
        // command-line option that the summary switches.
        const QStringList always{"Separate data folder",
                                 "Show Space name in title bar",
                                 "Colour ring on the taskbar icon",
                                 "Open at login",
                                 "Lock it",
                                 "Open it when it\u2019s ready"};
        QStringList withBringOver = always;
        // The extra row belongs second, right after "Separate data folder".
        withBringOver.insert(1, "Bring over settings from Claude Code, Codex and gh");
        QCOMPARE(titles(page->shownToggleRows()), withBringOver);
        // The first row states something the user can't change: it is on, its switch is disabled,
        // and it carries the lock mark.
        ToggleRow* locked = page->shownToggleRows().front();
        QVERIFY(locked->isLocked() && locked->isOn() && !locked->toggle()->isEnabled());
        QVERIFY(locked->lockMark());

        page->details()->header()->click();
        QVERIFY(form.showsDetails);
        SeparationSummary* summary = page->summary();
        QVERIFY(!summary->isHidden());
        QCOMPARE(summary->shownRowTitles().size(), 5);
        // Switching the option off takes away two things at once: the bring-over row on the page
        // and one of the five rows in the summary.
        summary->switchFor(SeparationRules::Option::separateCommandLineTools)->click();
        QVERIFY(!form.options.separateCommandLineTools);
        QCOMPARE(titles(page->shownToggleRows()), always);
        QCOMPARE(summary->shownRowTitles().size(), 4);

        // The switches write their fields; "Change…" goes back, keeping them.
        page->shownToggleRows()[4]->toggle()->click(); // Lock it
        QVERIFY(form.lockWithTouchID);
        page->changeButton()->click();
        QCOMPARE(sheet->sheet().step(), NewSpaceStep::pick);
        QVERIFY(form.lockWithTouchID);
        QVERIFY(!form.options.separateCommandLineTools);
    }

    void aBetaAppShowsItsNote()
    {
        NewSpaceRequest request;
        request.app = m_app;
        // Changes the copy in the request and leaves m_app alone, which the last check of this
        // test needs to show a sheet without the note.
        request.app->support = SupportLevel::beta("Sync may pause.");
        auto sheet = makeSheet(request);
        QWidget* note = sheet->customizePage()->supportNote();
        QVERIFY(!note->isHidden());
        QVERIFY(note->findChildren<QLabel*>().size() == 2);
        bool found = false;
        for (const QLabel* label : note->findChildren<QLabel*>())
            found = found || label->text() == QStringLiteral("Sync may pause.");
        QVERIFY(found);
        QVERIFY(sheetFor(m_app)->customizePage()->supportNote()->isHidden());
    }

    void theSummarySwitchesForAChromiumApp()
    {
        // The engine and the limitations are set by hand on a copy, so no Chromium bundle has to
        // be written. The summary works on its own here, without a sheet.
        AppInfo chromium = m_app;
        chromium.engine = AppEngine::Chromium;
        chromium.limitations = {"Passkeys stay with the original.", "Extensions sync across copies."};
        SeparationSummary summary(chromium);
        summary.setOptions(IsolationOptions{});
        QCOMPARE(summary.shownSwitches().size(), 4);
        QCOMPARE(summary.limitationTexts(),
                 (QStringList{"Passkeys stay with the original.", "Extensions sync across copies."}));
        // Without a private home folder the user's folders are shared in any case, so this switch
        // is on and can't be moved. It becomes a choice once the private home is on.
        QAbstractButton* share = summary.switchFor(SeparationRules::Option::shareUserFolders);
        QVERIFY(!share->isEnabled() && share->isChecked());
        QSignalSpy changed(&summary, &SeparationSummary::optionsChanged);
        summary.switchFor(SeparationRules::Option::privateHomeFolder)->click();
        QVERIFY(share->isEnabled());
        // Back to no private home: sharing is forced on and locked again.
        summary.switchFor(SeparationRules::Option::privateHomeFolder)->click();
        QVERIFY(!share->isEnabled() && share->isChecked());
        // One signal for each click. Enabling and disabling the dependent switch sends none of its
        // own, and the last signal already carries the forced value.
        QCOMPARE(changed.count(), 2);
        QVERIFY(changed.last().at(0).value<IsolationOptions>().shareUserFolders);
    }

    void theDockPreviewInksTheSpaceNameForTheScheme()
    {
        DockPreview preview;
        preview.setPreview(m_app, IconStyle{"8A6BE0", QStringLiteral("W"), true}, QStringLiteral("Work"),
                           QStringLiteral("8A6BE0"));
        preview.show();
        QCOMPARE(preview.nameLabelText(), QStringLiteral("Chat \u00B7 Work"));
        QCOMPARE(preview.alertSpaceColor(), inkColorFromHex(QStringLiteral("8A6BE0"), ColorScheme::Light));
        // The palette belongs to the whole application, so it is kept here and put back at the end
        // for the tests that follow.
        const QPalette saved = QApplication::palette();
        QPalette dark = saved;
        dark.setColor(QPalette::Window, QColor(0x1d, 0x17, 0x18));
        QApplication::setPalette(dark);
        // The palette reaches the widget by an event, so the new ink is polled for. The Space's
        // colour stays the same; only the ink made from it differs between light and dark.
        QTRY_COMPARE(preview.alertSpaceColor(), inkColorFromHex(QStringLiteral("8A6BE0"), ColorScheme::Dark));
        QApplication::setPalette(saved);
    }

    void thePresenterShowsOneSheetPerRequestAndClearsItOnClose()
    {
        // The request lives in this state object and the presenter reacts to it. State and window
        // are declared before the presenter, so they are destroyed after it.
        MainUIState ui;
        QMainWindow window;
        window.show();
        NewSpacePresenter presenter(NewSpaceContext{*m_state, {}}, ui, &window);
        QVERIFY(!presenter.sheet());
        ui.setNewSpace(NewSpaceRequest{Uuid::random(), m_app, std::string("Client"), std::nullopt});
        // A QPointer turns null when its widget is deleted, which is how the test can later see
        // that the replaced sheet is really gone.
        QPointer<NewSpaceView> first = presenter.sheet();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowModality(), Qt::WindowModal);
        QCOMPARE(first->parentWidget(), &window);
        // Its content keeps the sheet's size inside the frame the presentation adds.
        QCOMPARE(first->contentsRect().size(), NewSpaceView::kSize);
        QVERIFY(sheetDimmer(window));

        // A new request replaces the open sheet with a fresh one.
        ui.setNewSpace(NewSpaceRequest{Uuid::random(), std::nullopt, std::nullopt, std::nullopt});
        QPointer<NewSpaceView> second = presenter.sheet();
        QVERIFY(second && second != first);
        QCOMPARE(second->sheet().step(), NewSpaceStep::pick);
        // The old sheet is not gone at once, so its deletion is waited for. Its closing must not
        // clear the request, which by then belongs to the second sheet; the next line checks that.
        QVERIFY(waitUntil([&] { return !first; }));
        QVERIFY(ui.newSpace());

        // Closing the current sheet does clear the request, so the state and the presenter agree
        // that nothing is open.
        second->footerButton("Cancel")->click();
        QCOMPARE(ui.newSpace(), std::nullopt);
        QVERIFY(!presenter.sheet());
    }
};

// Provides main with an application object and runs the test slots. The moc file has to be
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(NewSpaceSheetTest)
#include "NewSpaceSheetTest.moc"
