/*
 * Drives the main view inside a running Qt application and checks both what it shows and what it
 * asks for. A case changes the Spaces, preferences or alert in m_state, or the sidebar item in
 * m_ui, and reads the view back, often through QTRY checks because the view may catch up only once
 * events are processed. Requests that leave the view land in m_asked and m_drafts through the
 * callbacks makeView wires up. Running copies are real child processes carrying a Space's
 * variables, and seesRunning has to confirm them before a case relies on them. setUpCase creates
 * m_ui, so it has to run before makeView dereferences it.
 */
#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "ui/foundation/PageView.h"
#include "ui/foundation/PlayStopButton.h"
#include "ui/foundation/RunningDot.h"
#include "ui/main/AlertPresenter.h"
#include "ui/main/DropOverlay.h"
#include "ui/main/MainView.h"
#include "ui/spaces/SpaceCard.h"
#include "ui/spaces/SpaceGridView.h"
#include "ui/spaces/SpacesContentView.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDialog>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QToolButton>

#include <memory>

using namespace ovl;

namespace {

QStringList buttonTexts(const QMessageBox& box)
{
    // In the order they stand in the box, left to right.
    QList<QAbstractButton*> buttons = box.buttons();
    // QMessageBox::buttons() promises no on-screen order, so the x positions decide. They mean
    // something only after layout, so the box should be visible before this is called.
    std::sort(buttons.begin(), buttons.end(),
              [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (const QAbstractButton* button : buttons)
        texts << button->text();
    return texts;
}

// Matches the whole text and leaves the loop right after the click, as the click may dismiss the
// box. QFAIL records the failure but returns only from this helper, so the calling case still runs
// its next line.
void click(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text)
            return button->click();
    QFAIL(qPrintable("no button " + text));
}

// displayName() carries both the app and the Space's name, as in "Slack · Zed", so comparing
// labels checks both along with the order.
QStringList labels(const SpacesContentView& content)
{
    QStringList labels;
    for (const Space& space : content.visibleSpaces())
        labels << QString::fromStdString(space.displayName());
    return labels;
}

// The card of the only Space the grid shows, once it shows.
SpaceCard* onlyCard(const SpacesContentView& content)
{
    // A null result covers both a missing grid and any number of cards other than one, which lets
    // callers use this directly as a QTRY_VERIFY condition while the grid fills.
    if (!content.grid() || content.grid()->cards().size() != 1)
        return nullptr;
    return content.grid()->cards().front();
}

} // namespace

class MainViewTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<MainUIState> m_ui;
    // Drafts handed to the support form. Cases also check that this stays empty when an alert is
    // closed some other way.
    std::vector<SupportDraft> m_drafts;

    // The other requests, one string each in the order the callbacks ran. Those about a file carry
    // its path after a word, as in "app /a/Chat.app".
    std::vector<std::string> m_asked;

    // The callbacks capture this test object and write into its vectors. The caller owns the view
    // and should let it go before m_ui is reset; the cases do so by keeping it in a local.
    std::unique_ptr<MainView> makeView()
    {
        MainViewContext context{.state = *m_state, .ui = *m_ui};
        context.showSupport = [this](SupportDraft draft) { m_drafts.push_back(std::move(draft)); };
        context.newSpace = [this] { m_asked.push_back("newSpace"); };
        context.newSpaceFromApp = [this](const std::filesystem::path& app) {
            m_asked.push_back("app " + app.string());
        };
        context.restoreBackupFile = [this](const std::filesystem::path& file) {
            m_asked.push_back("restore " + file.string());
        };
        context.restoreFromBackup = [this] { m_asked.push_back("restorePanel"); };
        context.showSwitcher = [this] { m_asked.push_back("switcher"); };
        auto view = std::make_unique<MainView>(std::move(context));
        view->resize(1100, 700);
        // Really shown, because some behaviour hangs on visibility: memory is watched only while
        // the view is shown, for example.
        view->show();
        return view;
    }

    // Waits until the running monitor sees (or no longer sees) the Space's copy.
    bool seesRunning(const Space& space, bool running)
    {
        // Up to 100 tries 50 ms apart, so about five seconds before giving up. Each try refreshes
        // the monitor itself rather than waiting for it to notice, and qWait keeps events flowing
        // in between. A timeout only returns false, so callers have to wrap the call in QVERIFY.
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_state->running().refresh();
            if (m_state->running().isRunning(space.id) == running)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

protected:
    void setUpCase() override
    {
        // Qt Test runs all cases on one object, so the sidebar item, inspector setting and
        // recorded requests of one case would otherwise leak into the next.
        m_ui = std::make_unique<MainUIState>();
        m_drafts.clear();
        m_asked.clear();
    }
    void tearDownCase() override { m_ui.reset(); }

private slots:
    void titlesAndSubtitlesFollowTheSidebarItem()
    {
        const Space work = test::sampleSpace("Work", "Slack", 0);
        const Space home = test::sampleSpace("Home", "Slack", 1);
        const Space notes = test::sampleSpace("Notes", "Notion", 2);
        SpaceSet team = test::sampleSet("Team");
        // The random ID belongs to no Space. The set holds three IDs, but its subtitle below has
        // to count two.
        team.spaceIDs = {notes.id, Uuid::random(), work.id};
        SpaceSet empty = test::sampleSet("Empty");
        m_state->setSpaces({work, home, notes});
        m_state->setSets({team, empty});

        struct Case {
            SidebarItem item;
            QString title;
            QString subtitle;
        };
        // The Running item counts all three Spaces, not just the open ones. An app without Spaces
        // falls back to the title "Spaces" and an unknown set to "Set", both with a count of zero,
        // while pages have an empty subtitle.
        const Case cases[] = {
            {SidebarItem::all(), "All Spaces", "3 Spaces \u00B7 none open"},
            {SidebarItem::running(), "Running", "3 Spaces \u00B7 none open"},
            {SidebarItem::app("com.example.slack"), "Slack", "2 Spaces \u00B7 none open"},
            {SidebarItem::app("com.example.notion"), "Notion", "1 Space \u00B7 none open"},
            // Bundle identifiers are compared exactly.
            {SidebarItem::app("com.example.Slack"), "Spaces", "0 Spaces \u00B7 none open"},
            {SidebarItem::set(team.id), "\U0001F4BC Team", "2 Spaces \u00B7 none open"},
            {SidebarItem::set(empty.id), "\U0001F4BC Empty", "0 Spaces \u00B7 none open"},
            {SidebarItem::set(Uuid::random()), "Set", "0 Spaces \u00B7 none open"},
            {SidebarItem::page(AppPage::sets), "Space Sets", ""},
            {SidebarItem::page(AppPage::spaces), "New Spaces", ""},
            {SidebarItem::page(AppPage::links), "Sign-in Links", ""},
        };
        for (const Case& c : cases) {
            QCOMPARE(MainView::title(c.item, *m_state), c.title);
            QCOMPARE(MainView::subtitle(c.item, *m_state), c.subtitle);
        }

        // Without Spaces nothing is counted, and an app item has nothing to be named after.
        m_state->setSpaces({});
        QCOMPARE(MainView::subtitle(SidebarItem::all(), *m_state), QString());
        QCOMPARE(MainView::subtitle(SidebarItem::set(team.id), *m_state), QString());
        QCOMPARE(MainView::title(SidebarItem::app("com.example.slack"), *m_state), QStringLiteral("Spaces"));
        // The set itself still exists although its members are gone, so its title stays.
        QCOMPARE(MainView::title(SidebarItem::set(team.id), *m_state), QStringLiteral("\U0001F4BC Team"));
    }

    void theHeadingCountsRunningCopies()
    {
        const Space work = test::sampleSpace("Work", "Slack", 0);
        const Space home = test::sampleSpace("Home", "Slack", 1);
        const Space notes = test::sampleSpace("Notes", "Notion", 2);
        SpaceSet team = test::sampleSet("Team");
        team.spaceIDs = {work.id, notes.id};
        m_state->setSpaces({work, home, notes});
        m_state->setSets({team});
        const auto view = makeView();
        QCOMPARE(view->shownTitle(), QStringLiteral("All Spaces"));
        QCOMPARE(view->shownSubtitle(), QStringLiteral("3 Spaces \u00B7 none open"));

        // The process only sleeps; it is the variables that make the monitor take it for Work's
        // copy. Sixty seconds is far longer than the waits in this case.
        test::ChildProcess workCopy({"sleep", "60"}, test::copyVariables(work));
        QVERIFY(seesRunning(work, true));
        QTRY_COMPARE(view->shownSubtitle(), QStringLiteral("3 Spaces \u00B7 1 open"));
        // Only the title changes here: the Running item still counts all three Spaces and the one
        // open copy.
        m_ui->setSidebar(SidebarItem::running());
        QTRY_COMPARE(view->shownTitle(), QStringLiteral("Running"));
        QCOMPARE(view->shownSubtitle(), QStringLiteral("3 Spaces \u00B7 1 open"));

        test::ChildProcess notesCopy({"sleep", "60"}, test::copyVariables(notes));
        QVERIFY(seesRunning(notes, true));
        // The static functions read the state directly, so no waiting is needed once seesRunning
        // has returned. The set holds Work and Notes, both open, giving 2 of 2; Slack has Work and
        // Home, of which only Work is open, giving 1 of 2.
        QCOMPARE(MainView::subtitle(SidebarItem::set(team.id), *m_state),
                 QStringLiteral("2 Spaces \u00B7 2 open"));
        QCOMPARE(MainView::subtitle(SidebarItem::app("com.example.slack"), *m_state),
                 QStringLiteral("2 Spaces \u00B7 1 open"));
        QTRY_COMPARE(view->shownSubtitle(), QStringLiteral("3 Spaces \u00B7 2 open"));

        // A page has a title and no subtitle line at all.
        m_ui->setSidebar(SidebarItem::page(AppPage::storage));
        QTRY_COMPARE(view->shownTitle(), QStringLiteral("Storage"));
        QCOMPARE(view->shownSubtitle(), QString());
    }

    void showingTheContentWatchesMemoryWhileCopiesRun()
    {
        const Space work = test::sampleSpace("Work");
        m_state->setSpaces({work});
        test::ChildProcess copy({"sleep", "60"}, test::copyVariables(work));
        QVERIFY(seesRunning(work, true));
        // A copy already runs and memory is still not watched. This shows that the change after
        // makeView comes from the view being shown, not from the copy starting.
        QVERIFY(!m_state->running().isWatchingMemory());

        const auto view = makeView();
        QVERIFY(m_state->running().isWatchingMemory());
        // Hidden (closed, hidden from the menu or minimised), then shown again.
        view->hide();
        QVERIFY(!m_state->running().isWatchingMemory());
        view->show();
        QVERIFY(m_state->running().isWatchingMemory());
    }

    void theDetailColumnShowsAPageOrTheListWithItsInspector()
    {
        const auto view = makeView();
        // No Spaces: no inspector and no toggle, though the preference says shown.
        QVERIFY(m_ui->showsInspector());
        QVERIFY(!view->showsInspector());
        // isHidden() tells whether the widget itself was hidden, whatever the state of its
        // parents, so it shows the view's own decision about each button.
        QVERIFY(view->inspectorButton()->isHidden());
        QVERIFY(!view->gridButton()->isHidden() && !view->moreButton()->isHidden());

        m_state->setSpaces({test::sampleSpace("Work")});
        QTRY_VERIFY(view->showsInspector());
        QVERIFY(!view->inspectorButton()->isHidden());
        // The click changes the setting at once, hence the plain QVERIFY, while the view follows
        // later, hence the QTRY.
        view->inspectorButton()->click();
        QVERIFY(!m_ui->showsInspector());
        QTRY_VERIFY(!view->showsInspector());
        view->inspectorButton()->click();
        QTRY_VERIFY(view->showsInspector());

        // A page: its frame, no picker, More menu or toggle; New Space stays.
        m_ui->setSidebar(SidebarItem::page(AppPage::storage));
        QTRY_VERIFY(view->showsPage());
        QCOMPARE(view->pageView()->page(), AppPage::storage);
        QVERIFY(!view->showsInspector());
        // The buttons may have different types, and a braced list in a range-for needs a single
        // element type, so each is cast to QWidget*.
        for (QWidget* hidden :
             {static_cast<QWidget*>(view->gridButton()), static_cast<QWidget*>(view->listButton()),
              static_cast<QWidget*>(view->moreButton()), static_cast<QWidget*>(view->inspectorButton())})
            QVERIFY(hidden->isHidden());
        QVERIFY(!view->newSpaceButton()->isHidden());
        QCOMPARE(view->shownSubtitle(), QString());
        m_ui->setSidebar(SidebarItem::page(AppPage::lock));
        QTRY_COMPARE(view->pageView()->page(), AppPage::lock);

        m_ui->setSidebar(SidebarItem::running());
        QTRY_VERIFY(!view->showsPage());
        // The inspector comes back without a click, because visiting a page left the setting
        // itself switched on.
        QVERIFY(view->showsInspector());
        view->newSpaceButton()->click();
        // Comparing the whole vector also proves that none of the earlier clicks sent a request.
        QCOMPARE(m_asked, std::vector<std::string>{"newSpace"});
    }

    void everyPageOfTheCatalogueShowsItsOwnContent()
    {
        m_state->setSpaces({test::sampleSpace("Work")});
        const auto view = makeView();
        // The names are compared with the meta-object's class name, which includes the namespace.
        // A page class without Q_OBJECT would report its base class instead and fail.
        const std::pair<AppPage, const char*> pages[] = {
            {AppPage::updates, "ovl::UpdatesPage"},
            {AppPage::sets, "ovl::SetsPage"},
            {AppPage::lock, "ovl::LockPage"},
            {AppPage::shortcuts, "ovl::ShortcutsPage"},
            {AppPage::notifications, "ovl::NotificationsPage"},
            {AppPage::links, "ovl::SignInLinksPage"},
            {AppPage::terminal, "ovl::TerminalPage"},
            {AppPage::backups, "ovl::BackupsPage"},
            {AppPage::automation, "ovl::AutomationPage"},
            {AppPage::storage, "ovl::StoragePage"},
            {AppPage::general, "ovl::GeneralPage"},
            {AppPage::spaces, "ovl::NewSpaceDefaultsPage"},
        };
        // Makes a page added to the catalogue fail here until it gets a row of its own.
        QCOMPARE(std::size(pages), kAllAppPages.size());
        for (const auto& [page, className] : pages) {
            m_ui->setSidebar(SidebarItem::page(page));
            // Both conditions are needed: from the second round on a page is already showing, so
            // showsPage() alone would pass before the new one arrived.
            QTRY_VERIFY(view->showsPage() && view->pageView()->page() == page);
            QWidget* content = view->pageView()->content();
            // Guards the dereference on the next line, and the message names the page class whose
            // content is missing.
            QVERIFY2(content, className);
            QCOMPARE(content->metaObject()->className(), className);
        }
    }

    void theToolbarSetsTheViewModeAndTheMoreMenuIsFresh()
    {
        m_state->setSpaces({test::sampleSpace("Work")});
        const auto view = makeView();
        QVERIFY(view->gridButton()->isChecked());
        view->listButton()->click();
        QCOMPARE(m_state->prefs().viewMode(), SpaceViewMode::List);
        // The other direction: a change made to the preference rather than by a click has to reach
        // the buttons, with exactly one of them checked.
        m_state->prefs().setViewMode(SpaceViewMode::Grid);
        QTRY_VERIFY(view->gridButton()->isChecked() && !view->listButton()->isChecked());

        m_state->prefs().setSort(SpaceSort::App);
        // Built after the sort was changed, so the tick checked below must reflect the current
        // preference. With no parent given, the unique_ptr is what deletes the menu.
        std::unique_ptr<QMenu> menu(view->buildMoreMenu(nullptr));
        QStringList titles;
        // Separators are actions too and take up an index. The positions used below are therefore
        // 0 for Sort By, 3 for Quit All Spaces, 5 for Restore from Backup and 6 for Space
        // Switcher; adding an entry shifts them.
        for (const QAction* action : menu->actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(titles, (QStringList{"Sort By", "-", "Open All Spaces", "Quit All Spaces", "-",
                                      "Restore from Backup\u2026", "Space Switcher"}));
        QMenu* sort = menu->actions()[0]->menu();
        QStringList orders;
        QString checked;
        for (const QAction* action : sort->actions()) {
            orders << action->text();
            if (action->isChecked())
                checked = action->text();
        }
        QCOMPARE(orders, (QStringList{"Shortcut order", "Name", "App", "Recently opened"}));
        QCOMPARE(checked, QStringLiteral("App"));
        // Index 3 is "Recently opened". Triggering it has to write the preference at once, as no
        // events are processed before the check.
        sort->actions()[3]->trigger();
        QCOMPARE(m_state->prefs().sort(), SpaceSort::Recent);
        // Nothing runs: there is nothing to quit.
        QVERIFY(!menu->actions()[3]->isEnabled());
        menu->actions()[5]->trigger();
        menu->actions()[6]->trigger();
        QCOMPARE(m_asked, (std::vector<std::string>{"restorePanel", "switcher"}));
    }

    void quitAllSpacesAsksEveryRunningCopyWithoutWaiting()
    {
        const Space work = test::sampleSpace("Work", "Slack", 0);
        const Space home = test::sampleSpace("Home", "Slack", 1);
        m_state->setSpaces({work, home});
        test::ChildProcess workCopy({"sleep", "60"}, test::copyVariables(work));
        test::ChildProcess homeCopy({"sleep", "60"}, test::copyVariables(home));
        // Both copies have to be seen before the menu is built, since Quit All Spaces is disabled
        // when nothing runs.
        QVERIFY(seesRunning(work, true) && seesRunning(home, true));
        const auto view = makeView();
        std::unique_ptr<QMenu> menu(view->buildMoreMenu(nullptr));
        QAction* quitAll = menu->actions()[3];
        QVERIFY(quitAll->isEnabled());
        quitAll->trigger();
        // Checked straight after trigger(), with no event processing in between, so both marks
        // must be set by the action itself. The marks are keyed by the copy's bundle ID, whereas
        // isRunning takes the Space's ID.
        QVERIFY(m_state->running().stopping().count(work.copyBundleID()));
        QVERIFY(m_state->running().stopping().count(home.copyBundleID()));
        // Ending within five seconds, long before the 60-second sleep is over, shows that the
        // request to quit ended the process.
        QVERIFY(workCopy.wait(std::chrono::seconds(5)).has_value());
        QVERIFY(homeCopy.wait(std::chrono::seconds(5)).has_value());
    }

    void aDropOfFilesStartsOneOperation()
    {
        struct Case {
            QList<QUrl> urls;
            MainView::DropAction::Kind kind;
            std::string file;
        };
        const auto file = [](const char* path) { return QUrl::fromLocalFile(QString::fromUtf8(path)); };
        // In the mixed row the first file decides, so Chat.app wins over the backup behind it, and
        // its trailing slash is dropped: "/a/Chat.app/" becomes "/a/Chat.app". A folder without
        // the .app ending still starts a new Space. A web address yields nothing even though it
        // ends in .app, as it is not a local file.
        const Case cases[] = {
            {{}, MainView::DropAction::Kind::none, ""},
            {{file("/b/Work.ombrix")}, MainView::DropAction::Kind::restoreBackup, "/b/Work.ombrix"},
            // Only the extension exactly as written is a backup's.
            {{file("/b/Work.OMBRIX")}, MainView::DropAction::Kind::newSpace, "/b/Work.OMBRIX"},
            {{file("/a/Chat.app/"), file("/b/Work.ombrix")},
             MainView::DropAction::Kind::newSpace,
             "/a/Chat.app"},
            {{file("/a/Folder")}, MainView::DropAction::Kind::newSpace, "/a/Folder"},
            {{QUrl(QStringLiteral("https://example.com/x.app"))}, MainView::DropAction::Kind::none, ""},
        };
        for (const Case& c : cases) {
            const MainView::DropAction action = MainView::dropAction(c.urls);
            QCOMPARE(action.kind, c.kind);
            QCOMPARE(action.file.string(), c.file);
        }

        const auto view = makeView();
        QVERIFY(!view->handleDrop({}));
        QMimeData text;
        text.setText(QStringLiteral("just words"));
        // The drag events are built by hand and delivered with sendEvent, which returns only after
        // handling, so isAccepted() can be read right away. An event keeps just a pointer to its
        // QMimeData, which therefore has to outlive it.
        QDragEnterEvent textDrag({50, 50}, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &textDrag);
        QVERIFY(!textDrag.isAccepted());
        QVERIFY(!m_ui->isDropTargeted());

        QMimeData files;
        files.setUrls({file("/a/Chat.app"), file("/b/Work.ombrix")});
        QDragEnterEvent enter({50, 50}, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(m_ui->isDropTargeted());
        QTRY_VERIFY(view->dropOverlay().isVisible());
        // Mouse events meant for what lies beneath the overlay must pass through it.
        QVERIFY(view->dropOverlay().testAttribute(Qt::WA_TransparentForMouseEvents));
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(view.get(), &leave);
        QVERIFY(!m_ui->isDropTargeted());
        QTRY_VERIFY(!view->dropOverlay().isVisible());

        // The leave above ended the earlier drag, so a drop has to be preceded by another enter.
        QCoreApplication::sendEvent(view.get(), &enter);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(!m_ui->isDropTargeted());
        // Two files were dropped, yet exactly one request may result, for the first of them. It is
        // waited for because it may come after the drop event has been handled.
        QTRY_COMPARE(m_asked, std::vector<std::string>{"app /a/Chat.app"});

        QMimeData backup;
        backup.setUrls({file("/b/Work.ombrix")});
        QDragEnterEvent backupEnter({50, 50}, Qt::CopyAction, &backup, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &backupEnter);
        QDropEvent backupDrop(QPointF(50, 50), Qt::CopyAction, &backup, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &backupDrop);
        // Waiting for the size first keeps the index on the next line within bounds.
        QTRY_COMPARE(m_asked.size(), 2u);
        QCOMPARE(m_asked[1], std::string("restore /b/Work.ombrix"));

        // A source that answers the drop's request with nothing: the files it brought in.
        QCoreApplication::sendEvent(view.get(), &enter);
        QMimeData emptied;
        // The data still claims the URL list format but contains no URL. The view has to fall back
        // on what the last enter brought, Chat.app and the backup, and again the first one
        // decides.
        emptied.setData(QStringLiteral("text/uri-list"), {});
        QDropEvent emptyDrop(QPointF(50, 50), Qt::CopyAction, &emptied, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &emptyDrop);
        QTRY_COMPARE(m_asked.size(), 3u);
        QCOMPARE(m_asked[2], std::string("app /a/Chat.app"));
    }

    void alertButtonsDependOnTheDetails()
    {
        const auto view = makeView();
        struct Case {
            std::optional<std::string> details;
            QStringList buttons;
        };
        // An empty string counts as no details, just like nullopt: there is nothing to copy or
        // report, so only OK is offered.
        const Case cases[] = {
            {std::nullopt, {"OK"}},
            {std::string(), {"OK"}},
            {std::string("build log"), {"Copy Details", "Report Problem\u2026", "OK"}},
        };
        for (const Case& c : cases) {
            m_state->showAlert("Couldn\u2019t open Slack \u00B7 Work", "It failed.", c.details);
            // The titles come from the alert alone and need no box. The same list is then compared
            // with the buttons on screen, which ties the rule to what is really shown.
            QCOMPARE(AlertPresenter::buttonTitles(*m_state->alert()), c.buttons);
            // Visible, not merely created, because buttonTexts sorts by the laid-out positions.
            QTRY_VERIFY(view->alerts().box() && view->alerts().box()->isVisible());
            QMessageBox& box = *view->alerts().box();
            QCOMPARE(buttonTexts(box), c.buttons);
            QCOMPARE(box.windowModality(), Qt::WindowModal);
            QCOMPARE(box.text(), QStringLiteral("Couldn\u2019t open Slack \u00B7 Work"));
            QCOMPARE(box.informativeText(), QStringLiteral("It failed."));
            QCOMPARE(box.icon(), QMessageBox::NoIcon); // it tells; nothing is about to be lost
            // Escape acts as OK, so leaving the alert that way neither copies nor reports
            // anything.
            QCOMPARE(box.escapeButton()->text(), QStringLiteral("OK"));
            click(box, "OK");
            // The click clears the alert in the state at once, while the box goes later. Waiting
            // for that keeps the next round from picking up the old box.
            QVERIFY(!m_state->alert());
            QTRY_VERIFY(!view->alerts().box());
        }
    }

    void alertTextsStayPlain()
    {
        const auto view = makeView();
        // Both texts look like markup. QMessageBox guesses the format by default and would render
        // such strings as rich text, so the presenter has to ask for plain text.
        m_state->showAlert("<b>Couldn\u2019t restore that backup</b>", "<a href=\"file:///\">here</a>");
        QTRY_VERIFY(view->alerts().box());
        // The message box keeps its texts in inner labels, so these are searched. Labels without a
        // "<" are passed over, since their format makes no difference to this check.
        for (const QLabel* label : view->alerts().box()->findChildren<QLabel*>()) {
            if (label->text().contains(QLatin1Char('<'))) {
                QCOMPARE(label->textFormat(), Qt::PlainText);
                QVERIFY(!label->openExternalLinks());
            }
        }
        QCOMPARE(view->alerts().box()->informativeText(), QStringLiteral("<a href=\"file:///\">here</a>"));
    }

    void copyDetailsPutsThemOnTheClipboard()
    {
        const auto view = makeView();
        // Something else is on the clipboard first, so the check below cannot pass on what was
        // there before.
        QGuiApplication::clipboard()->setText(QStringLiteral("something older"));
        m_state->showAlert("Couldn\u2019t build Slack \u00B7 Work", "The build failed.",
                           "step 1\nstep 2: <failed>");
        QTRY_VERIFY(view->alerts().box());
        click(*view->alerts().box(), "Copy Details");
        // The line break and the angle brackets have to arrive exactly as they were given.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("step 1\nstep 2: <failed>"));
        // Copying also dismisses the alert, and it must not open the support form on the way.
        QVERIFY(!m_state->alert());
        QVERIFY(m_drafts.empty());
    }

    void reportProblemOpensTheSupportFormWithTheDetails()
    {
        const auto view = makeView();
        m_state->showAlert("Couldn\u2019t build Slack \u00B7 Work", "The build failed.", "the log");
        QTRY_VERIFY(view->alerts().box());
        click(*view->alerts().box(), "Report Problem\u2026");
        QCOMPARE(m_drafts.size(), 1u);
        // The draft takes over the alert's title and its details. The message, "The build
        // failed.", is not carried along, and the other fields stay empty.
        const SupportDraft expected{SupportRequest::Kind::problem, "Couldn\u2019t build Slack \u00B7 Work",
                                    "", std::nullopt, std::string("the log")};
        QVERIFY(m_drafts[0] == expected);
        QVERIFY(!m_state->alert());
    }

    void aDismissalByTheSystemClearsTheAlertToo()
    {
        const auto view = makeView();
        m_state->showAlert("Couldn\u2019t duplicate Slack \u00B7 Work", "No room.");
        QTRY_VERIFY(view->alerts().box());
        // reject() closes the dialog without any button being clicked, so the alert has to be
        // cleared on the dialog's closing and not only in the button handling.
        view->alerts().box()->reject(); // Escape, or the window closed
        QVERIFY(!m_state->alert());
        QVERIFY(m_drafts.empty());
    }

    void aNewAlertReplacesTheOneShown()
    {
        // Raised before the window's content existed: shown once it is there.
        m_state->showAlert("First", "one");
        const auto view = makeView();
        QTRY_VERIFY(view->alerts().box());
        // A QPointer turns null when its object is deleted, so it can tell later whether the first
        // box is really gone and not just hidden.
        QPointer<QMessageBox> first = view->alerts().box();
        QCOMPARE(first->text(), QStringLiteral("First"));

        m_state->showAlert("Second", "two", "details");
        // The first box may still be there right after the new alert is raised, so the wait is for
        // a box that differs from it.
        QTRY_VERIFY(view->alerts().box() && view->alerts().box() != first);
        QTRY_VERIFY(!first);
        // Closing the first did not clear the second.
        QVERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("Second"));
        // Valid only until the alert is cleared below, after which the box is removed; it is not
        // used past that point.
        QMessageBox& second = *view->alerts().box();
        QCOMPARE(second.text(), QStringLiteral("Second"));
        QVERIFY(second.isVisible());

        // Cleared elsewhere: the box goes, nothing else changes.
        m_state->setAlert(std::nullopt);
        QTRY_VERIFY(!view->alerts().box());
        QVERIFY(m_drafts.empty());
    }

    void theListFollowsTheSpacesAndTheirOrder()
    {
        const auto view = makeView();
        SpacesContentView& list = view->spacesContent();
        QCOMPARE(list.content(), SpacesContentView::Content::emptyLibrary);
        QVERIFY(list.visibleSpaces().empty());

        // Zed is listed first but Alpha has the earlier name, so the two sort orders give opposite
        // lists and a missed re-sort would show.
        const Space zed = test::sampleSpace("Zed", "Slack", 0);
        const Space alpha = test::sampleSpace("Alpha", "Notion", 1);
        m_state->setSpaces({zed, alpha});
        QTRY_COMPARE(labels(list), (QStringList{"Slack \u00B7 Zed", "Notion \u00B7 Alpha"}));
        QTRY_COMPARE(list.content(), SpacesContentView::Content::grid);

        m_state->prefs().setSort(SpaceSort::Name);
        QTRY_COMPARE(labels(list), (QStringList{"Notion \u00B7 Alpha", "Slack \u00B7 Zed"}));

        // The preference is still set to sort by name here, so removing a Space is checked under a
        // sort other than the default.
        m_state->setSpaces({zed});
        QTRY_COMPARE(labels(list), QStringList{"Slack \u00B7 Zed"});
        m_state->setSpaces({});
        QTRY_COMPARE(list.content(), SpacesContentView::Content::emptyLibrary);
        QVERIFY(list.visibleSpaces().empty());
        QCOMPARE(view->shownSubtitle(), QString());
    }

    void theListFollowsARunningCopyAndItsButtonQuitsIt()
    {
        const Space work = test::sampleSpace("Work");
        m_state->setSpaces({work});
        const auto view = makeView();
        QTRY_VERIFY(onlyCard(view->spacesContent()));
        // The card and button references are used to the end of the case. It therefore relies on
        // the card being updated in place, not replaced, when the copy starts and ends.
        SpaceCard& card = *onlyCard(view->spacesContent());
        PlayStopButton& button = card.playStopButton();
        QVERIFY(!card.look().running);
        QVERIFY(!button.isRunning());

        // A copy that takes a moment to end once asked, so its busy state can be seen.
        test::ChildProcess copy({"sh", "-c", "trap 'sleep 1; exit 0' TERM; while :; do sleep 0.1; done"},
                                test::copyVariables(work));
        QVERIFY(seesRunning(work, true));
        QTRY_VERIFY(card.look().running && button.isRunning());
        QCOMPARE(card.look().statusText, QStringLiteral("Running"));
        QVERIFY(!button.isBusy());

        // Quitting marks the copy as stopping and asks it to end, without waiting.
        button.click();
        // Set during the click itself, so it is checked without waiting. The button's busy look
        // follows from it later.
        QVERIFY(m_state->running().stopping().count(work.copyBundleID()));
        QTRY_VERIFY(button.isBusy());
        // The shell runs its trap once the current 0.1-second sleep is over and then sleeps for
        // one more second, so it ends after about 1.1 seconds, well within the five allowed.
        QVERIFY(copy.wait(std::chrono::seconds(5)).has_value());
        // The end of the process is not enough: the monitor has to refresh before the card can
        // drop its running and busy looks.
        QVERIFY(seesRunning(work, false));
        QTRY_VERIFY(!card.look().running && !button.isRunning() && !button.isBusy());
    }

    void openingASpaceThatCannotBeBuiltEndsInTheAlert()
    {
        Space work = test::sampleSpace("Work"); // its original app does not exist
        m_state->setSpaces({work});
        const auto view = makeView();
        QTRY_VERIFY(onlyCard(view->spacesContent()));
        onlyCard(view->spacesContent())->playStopButton().click();
        // The click only starts the opening and the failure arrives later, so this waits longer
        // than the five seconds QTRY allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(view->alerts().box(), 10000);
        QCOMPARE(view->alerts().box()->text(), QStringLiteral("Couldn\u2019t open Slack \u00B7 Work"));
        // A failed opening must also take its mark out of launching(), or the copy would go on
        // counting as being opened after the alert.
        QVERIFY(!m_state->running().launching().count(work.copyBundleID()));
    }
};

// Creates the application object, runs the private slots as test cases and returns the result. The
// class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(MainViewTest)
#include "MainViewTest.moc"
