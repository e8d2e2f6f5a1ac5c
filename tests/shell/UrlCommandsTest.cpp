/*
 * Feeds command URLs, opened files and file-manager requests to the shell and checks their effect
 * on the state and the windows. A URL is parsed into a command, an argument and options; the
 * argument is then looked up as a Space, a Set or a page, and the result shows in AppState, in the
 * window manager's UI state or in a posted lock message. No Space here has been built, so opening
 * one ends in an alert, which the tests use as proof that the opening was tried. The last two
 * tests reach the same new-Space request through ServiceProvider, over the session bus and by a
 * direct call.
 */
#include "ChildProcess.h"
#include "LockListener.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "FixtureBundle.h"
#include "model/Folders.h"
#include "model/lock/SpaceLock.h"
#include "services/RunningMonitor.h"
#include "shell/ServiceProvider.h"
#include "shell/UrlCommands.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <filesystem>
#include <memory>
#include <sys/stat.h>

using namespace ovl;
namespace fs = std::filesystem;

// Each test works on three stored Spaces and one Set. The members are copies made during set-up,
// so they serve for ids and names, while anything a command changes has to be read back from the
// state.
class UrlCommandsTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<WindowManager> m_windows;
    // Built on m_windows and the state, so it is created after them and released first.
    std::unique_ptr<UrlCommands> m_commands;
    Space m_work;
    // Shares its name with m_work but is stored after it, so a lookup by name that ignores the
    // stored order would show up here.
    Space m_twin;
    Space m_mySpace;
    SpaceSet m_evening;

    // Answers a fresh copy of the Space as the state holds it now. The id must be stored, since
    // the result of the lookup is dereferenced unchecked.
    Space stored(const Uuid& id) { return *m_state->spaceWithID(id); }

protected:
    void setUpCase() override
    {
        m_windows = std::make_unique<WindowManager>(*m_state);
        m_commands = std::make_unique<UrlCommands>(*m_state, *m_windows);
        m_work = test::sampleSpace("Work");
        // A slug unlike the name, so a match on it cannot be a match on the name.
        m_work.cliSlug = "work-mail";
        m_twin = test::sampleSpace("Work", "Mail");
        m_mySpace = test::sampleSpace("My Space");
        m_state->setSpaces({m_work, m_twin, m_mySpace});
        m_evening = test::sampleSet("Evening Calm");
        m_evening.spaceIDs = {m_mySpace.id};
        m_state->setSets({m_evening});
    }
    void tearDownCase() override
    {
        m_commands.reset();
        m_windows.reset();
    }

private slots:
    void spacesAreFoundByIdCommandLineSlugOrNameInStoredOrder()
    {
        // The id is forced to lower case to show that its letter case does not matter.
        const QString lowerID = QString::fromStdString(m_work.id.toString()).toLower();
        const struct {
            QString text;
            std::optional<Uuid> expected;
        } rows[] = {
            {"Work", m_work.id},  {"work", m_work.id},        {"WORK-MAIL", m_work.id},
            {lowerID, m_work.id}, {"my space", m_mySpace.id}, {"Nobody", std::nullopt},
            {"", std::nullopt},
        };
        for (const auto& row : rows) {
            const auto found = m_commands->lookUpSpace(row.text);
            // Only ids are compared: "Work" fits two Spaces and must give m_work, the first
            // stored. Unknown and empty text must both find nothing.
            QCOMPARE(found ? std::optional(found->id) : std::nullopt, row.expected);
        }
    }

    void urlsAreCutByHand()
    {
        // The command keeps its letters, so "OPEN" stays distinct from "open"; QUrl would
        // lower-case that part as a host name. The argument is the first path segment,
        // percent-decoded, without what follows a further slash, a question mark or a hash.
        const struct {
            QString url;
            QString command;
            QString argument;
        } rows[] = {
            {"ombrivel://open/My%20Space", "open", "My Space"},
            {"ombrivel://open/Work/extra", "open", "Work"},
            {"ombrivel://OPEN/Work", "OPEN", "Work"},
            {"ombrivel://settings", "settings", ""},
            {"ombrivel://", "", ""},
            {"ombrivel://mute/Work?minutes=5#x", "mute", "Work"},
        };
        for (const auto& row : rows) {
            const auto parsed = UrlCommands::parse(row.url);
            QVERIFY(parsed);
            QCOMPARE(parsed->command, row.command);
            QCOMPARE(parsed->argument, row.argument);
        }
        // The scheme is matched exactly, so in capitals it gives no command at all.
        QVERIFY(!UrlCommands::parse("OMBRIVEL://open/Work"));
        // Of a repeated option the first value counts, a name without a value gives empty text,
        // and a plus sign stays a plus instead of becoming a space. An absent option gives no
        // value, which differs from an empty one.
        const auto options = UrlCommands::parse("ombrivel://mute/Work?minutes=10&minutes=20&flag&x=a+b");
        QCOMPARE(options->option("minutes"), std::optional<QString>("10"));
        QCOMPARE(options->option("flag"), std::optional<QString>(""));
        QCOMPARE(options->option("x"), std::optional<QString>("a+b"));
        QCOMPARE(options->option("none"), std::nullopt);
    }

    void minutesReadOnlyAWholeCLocaleNumber()
    {
        const struct {
            QString text;
            std::optional<double> expected;
        } rows[] = {
            {"30", 30.0},          {"1.5", 1.5},          {"", std::nullopt},       {"abc", std::nullopt},
            {" 30", std::nullopt}, {"30 ", std::nullopt}, {"30 min", std::nullopt}, {"1,5", std::nullopt},
            {"nan", std::nullopt},
        };
        // The whole text has to be the number: a space at either end, a unit or a decimal comma
        // makes it no number at all, rather than 30 or 1. "nan" is refused too, although
        // floating-point parsers commonly accept it.
        for (const auto& row : rows)
            QCOMPARE(UrlCommands::minutes(row.text), row.expected);
    }

    void muteAndUnmuteTheNamedSpace()
    {
        // Taken before the command, so the end of the mute cannot lie less than ten minutes after
        // it.
        const auto before = std::chrono::system_clock::now();
        m_commands->handleURL("ombrivel://mute/Work?minutes=10&minutes=20");
        const auto until = *stored(m_work.id).mutedUntil;
        // The upper bound of 11 minutes leaves room for a slow run and still rules out 20, the
        // second value in the URL.
        QVERIFY(until >= before + std::chrono::minutes(10) && until < before + std::chrono::minutes(11));
        QVERIFY(!stored(m_twin.id).mutedUntil);

        for (const QString url :
             {"ombrivel://mute/Work?minutes=abc", "ombrivel://mute/Work?minutes=", "ombrivel://mute/Work",
              "ombrivel://mute/Work?minutes=inf", "ombrivel://mute/Work?minutes=1e400"}) {
            // Lifts the mute before each URL, so the endless mute of the previous pass cannot
            // satisfy the check. Each of these URLs lacks a usable finite number (1e400 overflows
            // a double), and the Space is then muted without an end.
            m_commands->handleURL("ombrivel://unmute/work");
            QVERIFY(!stored(m_work.id).mutedUntil);
            m_commands->handleURL(url);
            QCOMPARE(stored(m_work.id).mutedUntil, std::optional<Date>(kDistantFuture));
        }

        // Nothing named: nothing muted, no window.
        m_commands->handleURL("ombrivel://mute/Nobody");
        QVERIFY(!stored(m_mySpace.id).mutedUntil);
        // No main window exists until something shows one, so a null pointer proves that the
        // command opened none.
        QVERIFY(!m_windows->mainWindow());
    }

    void pagesAndWindowsFollowTheCommand()
    {
        const struct {
            QString url;
            SidebarItem sidebar;
        } rows[] = {
            {"ombrivel://settings/shortcuts", SidebarItem::page(AppPage::shortcuts)},
            {"ombrivel://settings", SidebarItem::page(AppPage::general)},
            {"ombrivel://settings/nonsense", SidebarItem::page(AppPage::general)},
            {"ombrivel://set/Morning", SidebarItem::page(AppPage::sets)},
            {"ombrivel://set/evening-calm?action=show", SidebarItem::set(m_evening.id)},
        };
        for (const auto& row : rows) {
            // Starts each pass from an entry that no row expects, so a command that leaves the
            // sidebar alone fails.
            m_windows->ui().setSidebar(SidebarItem::running());
            m_commands->handleURL(row.url);
            QVERIFY2(m_windows->ui().sidebar() == row.sidebar, qPrintable(row.url));
            QVERIFY(m_windows->mainWindow()->isVisible());
        }

        m_windows->ui().setSidebar(SidebarItem::page(AppPage::lock));
        m_commands->handleURL("ombrivel://show/My%20Space");
        QVERIFY(m_windows->ui().sidebar() == SidebarItem::all());
        // The selection is compared as a whole set, so showing a Space must replace what was
        // selected, not add to it.
        QCOMPARE(m_windows->ui().selection(), std::set<Uuid>{m_mySpace.id});

        m_commands->handleURL("ombrivel://set/Evening%20Calm?action=edit");
        QCOMPARE(m_windows->ui().editSet()->setID, std::optional(m_evening.id));

        m_commands->handleURL("ombrivel://support/idea");
        QCOMPARE(m_windows->support().draft().kind, SupportRequest::Kind::idea);
        // Kinds are matched by exact case: "Idea" is unknown and falls back to a problem report.
        m_commands->handleURL("ombrivel://support/Idea");
        QCOMPARE(m_windows->support().draft().kind, SupportRequest::Kind::problem);
        // Two support commands were handled, and each counts as one revision.
        QCOMPARE(m_windows->support().revision(), 2);

        // An unknown command, a capitalised one and none at all: the main window only.
        for (const QString url : {"ombrivel://OPEN/Work", "ombrivel://", "ombrivel://bogus/Work"}) {
            // The earlier commands left the window visible, so it is hidden first; otherwise the
            // check would pass without the command doing anything.
            m_windows->mainWindow()->hide();
            m_commands->handleURL(url);
            QVERIFY(m_windows->mainWindow()->isVisible());
        }
    }

    void setCommandsFocusStopOpenAndQuit()
    {
        SpaceSet quiet = test::sampleSet("Quiet Hours");
        quiet.spaceIDs = {m_work.id};
        // Focusing on this Set mutes the Spaces outside it, here m_twin and m_mySpace, while its
        // member m_work stays unmuted.
        quiet.others = SpaceSet::Others::Mute;
        m_state->setSets({m_evening, quiet});
        const auto muted = [this](const Space& space) {
            return stored(space.id).mutedUntil == kDistantFuture;
        };

        // Without an action, and with one it does not know, the Set is focused on by hand.
        for (const QString url :
             {"ombrivel://set/quiet-hours", "ombrivel://set/Quiet%20Hours?action=bogus"}) {
            m_commands->handleURL(url);
            QVERIFY2(m_state->setFocus() && m_state->setFocus()->setID == quiet.id, qPrintable(url));
            QCOMPARE(m_state->setFocus()->source, SetFocus::Source::Manual);
            QVERIFY(muted(m_twin) && muted(m_mySpace) && !muted(m_work));

            // Stopping another Set leaves the focus; stopping this one, or unfocus, ends it.
            m_commands->handleURL("ombrivel://set/evening-calm?action=stop");
            QCOMPARE(m_state->setFocus()->setID, quiet.id);
            // The first pass ends the focus by stopping the Set itself, the second by unfocus.
            // Both must also lift the mutes.
            m_commands->handleURL(url.contains("bogus") ? "ombrivel://unfocus"
                                                        : "ombrivel://set/quiet-hours?action=stop");
            QVERIFY(!m_state->setFocus());
            QVERIFY(!muted(m_twin) && !muted(m_mySpace));
        }
        m_commands->handleURL("ombrivel://unfocus"); // no focus: nothing to do
        QVERIFY(!m_state->setFocus());
        // The Set commands show no window of their own; only the alert of a member that
        // could not be opened (none is built here) brings the main window up to be seen.
        QVERIFY(!m_windows->mainWindow() || m_state->alert());

        // Open: each member opens; never built here, each reports its own failure.
        m_commands->handleURL("ombrivel://set/evening-calm?action=open");
        // The title is checked because an alert from the focus above may still be set; that one
        // would concern Work, the only member of Quiet Hours.
        QTRY_VERIFY(m_state->alert() && m_state->alert()->title == "Couldn’t open Slack · My Space");
        QVERIFY(!m_state->setFocus());

        // Quit: every running member is asked to quit.
        test::ChildProcess copy({"sleep", "60"}, test::copyVariables(m_mySpace));
        // Refreshes the monitor on every poll and then asks it, so the wait does not hang on the
        // monitor's own timing.
        QTRY_VERIFY_WITH_TIMEOUT((m_state->running().refresh(), m_state->running().isRunning(m_mySpace.id)),
                                 5000);
        m_commands->handleURL("ombrivel://set/evening-calm?action=quit");
        QVERIFY(m_state->running().stopping().count(m_mySpace.copyBundleID()));
        // The child would sleep for 60 seconds, so an end within five comes from the request to
        // quit.
        QVERIFY(copy.wait(std::chrono::seconds(5)).has_value());
        // The failed openings' alert brought up the main window, which presents it.
        QVERIFY(m_windows->mainWindow() && m_windows->mainWindow()->isVisible());
    }

    void newWithAnUnknownAppOpensAnEmptySheet()
    {
        m_commands->handleURL("ombrivel://new?app=com.example.nothing&name=Work&color=3b8fd9");
        // The sheet is requested, but the unknown app drops the name and colour as well, although
        // both were given.
        const auto& request = m_windows->ui().newSpace();
        QVERIFY(request);
        QVERIFY(!request->app);
        QVERIFY(!request->name);
        QVERIFY(!request->colorHex);
    }

    void lockPostsAllOrTheSpacesUpperCaseId()
    {
        test::LockListener listener;
        QVERIFY(listener.listen());
        // Four commands give three messages. Plain "lock" and "lock/all" both post "all"; "ALL" is
        // not that word and names no Space, so it posts nothing; the last posts the id of My
        // Space.
        for (const QString url :
             {"ombrivel://lock", "ombrivel://lock/all", "ombrivel://lock/ALL", "ombrivel://lock/My%20Space"})
            m_commands->handleURL(url);
        QTRY_COMPARE(listener.objects.size(), 3);
        QCOMPARE(listener.objects,
                 (QStringList{"all", "all", QString::fromStdString(m_mySpace.id.toString()).toUpper()}));
    }

    void openedFilesGoByTheirExactExtension()
    {
        // Neither path ends in a known extension: the match is case-sensitive, so the capitals in
        // the second are not accepted.
        m_commands->openURLs({"file:///tmp/notes.txt", "file:///tmp/Backup.OMBRIX"});
        QVERIFY(!m_windows->mainWindow());
        // The content is no archive, so a restore that does run ends in an alert, which tells it
        // apart from one that was cancelled.
        const auto backup = m_env->writeFile("Work.ombrix", "not a zip");
        const QString opened = QUrl::fromLocalFile(QString::fromStdString(backup.string())).toString();
        // A backup from outside is restored only once the user agrees.
        const auto answer = [this](const QString& button) {
            // The question, not the alert the main window may show for a failed restore.
            const auto findQuestion = [this]() -> QMessageBox* {
                for (QMessageBox* box : m_windows->mainWindow()->findChildren<QMessageBox*>())
                    if (box->isVisible() && box->text().contains("\u201cWork.ombrix\u201d"))
                        return box;
                return nullptr;
            };
            // The pointer turns null when the box is deleted, so the last wait in this lambda
            // lasts until the question is really gone.
            QPointer<QMessageBox> question;
            QTRY_VERIFY((question = findQuestion()));
            // Button texts may carry an ampersand that marks the shortcut key; it is removed
            // before the comparison.
            for (QAbstractButton* candidate : question->buttons())
                if (candidate->text().remove('&') == button)
                    candidate->click();
            QTRY_VERIFY(!question);
        };
        m_commands->openURLs({opened});
        QVERIFY(m_windows->mainWindow() && m_windows->mainWindow()->isVisible());
        answer("Cancel");
        // Gives a restore that was started in spite of the answer time to fail and raise its
        // alert.
        QTest::qWait(100);
        QVERIFY(!m_state->alert());
        m_commands->openURLs({opened});
        answer("Restore");
        QTRY_VERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("Couldn\u2019t restore that backup"));
        QCOMPARE(m_state->spaces().size(), 3u);
    }

    void whatIsNotAFileGivesTheAlertAtOnceWithoutAQuestion()
    {
        const fs::path pipe = m_env->root() / "Pipe.ombrix";
        // Opening a pipe for reading blocks until a writer appears, and none does here, so a
        // restore that simply opened it would hang.
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        const fs::path folder = m_env->makeFolder("Folder.ombrix");
        const fs::path device = m_env->root() / "Device.ombrix";
        // The link leads to a device that yields zeros without end, so reading it to the end would
        // not finish.
        fs::create_symlink("/dev/zero", device);
        // The window an opened backup brings up is there already: what is timed is the restore.
        m_windows->showMain();
        for (const fs::path& path : {pipe, folder, device}) {
            // Clears the alert of the previous path, so each pass waits for its own.
            m_state->setAlert(std::nullopt);
            QElapsedTimer clock;
            clock.start();
            m_commands->openURLs({QUrl::fromLocalFile(QString::fromStdString(path.string())).toString()});
            QTRY_VERIFY_WITH_TIMEOUT(m_state->alert(), 1000);
            // The polling above starts after openURLs() has returned and would accept an alert
            // however long that call took. The clock covers the call too.
            QVERIFY2(clock.elapsed() < 1000, path.c_str());
            QCOMPARE(m_state->alert()->title, std::string("Couldn\u2019t restore that backup"));
            for (QMessageBox* box : m_windows->mainWindow()->findChildren<QMessageBox*>())
                QVERIFY2(!box->isVisible() || !box->text().contains("as a new Space?"), path.c_str());
            // Neither a missing import folder nor an empty one holds leftovers, so both count as
            // nothing copied.
            QVERIFY(!fs::exists(supportRootURL() / "Import") || fs::is_empty(supportRootURL() / "Import"));
        }
        QCOMPARE(m_state->spaces().size(), 3u);
    }

    void theFileManagerActionTakesTheFirstAppBundle()
    {
        ServiceProvider provider(*m_state, *m_windows);
        QVERIFY(provider.registerOnSessionBus());
        const auto folder = m_env->makeFolder("Apps");
        test::FixtureBundle chat;
        chat.bundleName = "Chat";
        const QString app =
            QUrl::fromLocalFile(QString::fromStdString(chat.write(folder).string())).toString();
        const QString document =
            QUrl::fromLocalFile(QString::fromStdString(m_env->writeFile("Apps/Notes.txt", "x").string()))
                .toString();
        // A plain folder, to show that being a folder is not enough to count as an app bundle.
        const QString folderURL = QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString();

        // Called over the bus from another connection, as the file manager's action does.
        QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "caller");
        const auto call = [&](const QStringList& uris) {
            // Addressed to this process by the unique name of its own connection, so the call
            // cannot reach another instance on the same bus.
            QDBusMessage message = QDBusMessage::createMethodCall(
                QDBusConnection::sessionBus().baseService(), ServiceProvider::kObjectPath,
                "com.quillfen.Ombrivel.Services", "CloneApplication");
            message << uris;
            // The provider answers from this same thread, so a blocking call would stop the event
            // loop that has to serve it. The call is sent asynchronously and the loop runs until
            // the reply is there.
            QDBusPendingReply<QString> reply = caller.asyncCall(message);
            if (!QTest::qWaitFor([&] { return reply.isFinished(); }, 5000))
                return QStringLiteral("<timed out>");
            // No app taken is the caller's error, with the text for the user.
            if (reply.isError())
                return reply.error().name() + ": " + reply.error().message();
            return reply.isValid() ? reply.value() : QStringLiteral("<no reply>");
        };
        const QString noApp = QStringLiteral(
            "org.freedesktop.DBus.Error.InvalidArgs: Choose an app in the file manager first.");
        QCOMPARE(call({document, folderURL}), noApp);
        QCOMPARE(call({}), noApp);
        // A name that only looks like an app's, with nothing there.
        QCOMPARE(
            call({QUrl::fromLocalFile(QString::fromStdString((folder / "Gone.app").string())).toString()}),
            noApp);
        // None of the refused calls may have left a request behind, or the next check would pass
        // because of it.
        QVERIFY(!m_windows->ui().newSpace());
        // The document comes first and is passed over. An empty text is the answer for success.
        QCOMPARE(call({document, app}), QString());
        QVERIFY(m_windows->ui().newSpace() && m_windows->ui().newSpace()->app);
        QCOMPARE(m_windows->ui().newSpace()->app->name, std::string("Chat"));

        // A bundle is a folder, and its URL often ends in a slash (as a shell completes it).
        m_windows->ui().setNewSpace(std::nullopt);
        QCOMPARE(call({app + "/"}), QString());
        QVERIFY(m_windows->ui().newSpace() && m_windows->ui().newSpace()->app);
        m_windows->ui().setNewSpace(std::nullopt);
        // The same bundle opened as a URL, not through the service, must lead to the same request.
        m_commands->openURLs({app + "/"});
        QVERIFY(m_windows->ui().newSpace() && m_windows->ui().newSpace()->app);
        QCOMPARE(m_windows->ui().newSpace()->app->name, std::string("Chat"));
        // Qt keeps a named connection registered until it is disconnected by that name.
        QDBusConnection::disconnectFromBus("caller");
    }

    // The file managers' actions: an installed app's desktop entry (the installed file
    // or a copy of it) is that app; an entry no installed app has, and anything else,
    // says why.
    void theFileManagersActionsTakeDesktopEntries()
    {
        // Points the system data folders at this test's own tree, so the lookup does not search
        // the machine's usual system folders. It is set before the provider is created.
        m_env->setVariable("XDG_DATA_DIRS", (m_env->root() / "system").string());
        const fs::path program = m_env->writeFile("opt/jotter/jotter", "#!/bin/sh\n");
        fs::permissions(program, fs::perms::owner_all);
        // All three entries share this text, program included, so just the file name separates the
        // copy, which belongs to an installed app, from the stray one.
        const std::string entryText =
            "[Desktop Entry]\nType=Application\nName=Jotter\nExec=" + program.string() + " %U\n";
        const fs::path installed =
            m_env->writeFile("system/applications/org.example.Jotter.desktop", entryText);
        const fs::path copy = m_env->writeFile("home/Desktop/org.example.Jotter.desktop", entryText);
        const fs::path stray = m_env->writeFile("home/Desktop/stray.desktop", entryText);
        const fs::path notes = m_env->writeFile("home/Desktop/notes.txt", "x");
        const auto uri = [](const fs::path& path) {
            return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString();
        };
        ServiceProvider provider(*m_state, *m_windows);

        for (const fs::path& entry : {installed, copy}) {
            m_windows->ui().setNewSpace(std::nullopt);
            // The text file comes first and is passed over in favour of the entry.
            provider.cloneFromFileManager({uri(notes), uri(entry)});
            QTRY_VERIFY(m_windows->ui().newSpace() && m_windows->ui().newSpace()->app);
            QCOMPARE(m_windows->ui().newSpace()->app->name, std::string("Jotter"));
            // The id is the installed entry's file name without its extension; the text of the
            // entry does not contain it.
            QCOMPARE(m_windows->ui().newSpace()->app->bundleID, std::string("org.example.Jotter"));
        }

        m_windows->ui().setNewSpace(std::nullopt);
        // The same content as the installed entry, but under a file name that no installed app
        // has, so it is refused with an alert.
        provider.cloneFromFileManager({uri(stray)});
        QTRY_VERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("That isn\u2019t an app"));
        m_state->setAlert(std::nullopt);

        // Nothing here is an app or an entry. The folder does hold desktop entries, but it is not
        // searched for them.
        provider.cloneFromFileManager({uri(notes), uri(m_env->root() / "home/Desktop")});
        QVERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("Choose an app in the file manager first."));
        QVERIFY(m_windows->mainWindow() && m_windows->mainWindow()->isVisible());
        // Still the empty request set before the stray entry, so neither refusal opened a sheet.
        QVERIFY(!m_windows->ui().newSpace());
    }
};

QTEST_MAIN(UrlCommandsTest)
#include "UrlCommandsTest.moc"
