#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"

#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "ui/foundation/PlayStopButton.h"
#include "ui/foundation/RunningDot.h"
#include "ui/main/AlertPresenter.h"
#include "ui/main/MainView.h"
#include "ui/main/SimpleSpaceList.h"
#include "ui/main/SimpleSpaceRow.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>

#include <memory>

using namespace ovl;

namespace {

QStringList buttonTexts(const QMessageBox& box)
{
    // In the order they stand in the box, left to right.
    QList<QAbstractButton*> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (const QAbstractButton* button : buttons)
        texts << button->text();
    return texts;
}

void click(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text)
            return button->click();
    QFAIL(qPrintable("no button " + text));
}

QStringList rowLabels(const SimpleSpaceList& list)
{
    QStringList labels;
    for (const SimpleSpaceRow* row : list.rows())
        labels << row->label();
    return labels;
}

} // namespace

class MainViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<MainUIState> m_ui;
    std::vector<SupportDraft> m_drafts;

    std::unique_ptr<MainView> makeView()
    {
        auto view = std::make_unique<MainView>(MainViewContext{
            *m_state, *m_ui, [this](SupportDraft draft) { m_drafts.push_back(std::move(draft)); }});
        view->resize(800, 600);
        view->show();
        return view;
    }

    // Waits until the running monitor sees (or no longer sees) the Space's copy.
    bool seesRunning(const Space& space, bool running)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_state->running().refresh();
            if (m_state->running().isRunning(space.id) == running)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        m_state = std::make_unique<AppState>();
        m_ui = std::make_unique<MainUIState>();
        m_drafts.clear();
    }
    void cleanup()
    {
        m_ui.reset();
        m_state.reset();
        m_env.reset();
    }

    void titlesAndSubtitlesFollowTheSidebarItem()
    {
        const Space work = test::sampleSpace("Work", "Slack", 0);
        const Space home = test::sampleSpace("Home", "Slack", 1);
        const Space notes = test::sampleSpace("Notes", "Notion", 2);
        SpaceSet team = test::sampleSet("Team");
        team.spaceIDs = {notes.id, Uuid::random(), work.id};
        SpaceSet empty = test::sampleSet("Empty");
        m_state->setSpaces({work, home, notes});
        m_state->setSets({team, empty});

        struct Case {
            SidebarItem item;
            QString title;
            QString subtitle;
        };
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

        test::ChildProcess workCopy({"sleep", "60"}, test::copyVariables(work));
        QVERIFY(seesRunning(work, true));
        QTRY_COMPARE(view->shownSubtitle(), QStringLiteral("3 Spaces \u00B7 1 open"));
        m_ui->setSidebar(SidebarItem::running());
        QTRY_COMPARE(view->shownTitle(), QStringLiteral("Running"));
        QCOMPARE(view->shownSubtitle(), QStringLiteral("3 Spaces \u00B7 1 open"));

        test::ChildProcess notesCopy({"sleep", "60"}, test::copyVariables(notes));
        QVERIFY(seesRunning(notes, true));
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
        QVERIFY(!m_state->running().isWatchingMemory());

        const auto view = makeView();
        QVERIFY(m_state->running().isWatchingMemory());
        // Hidden (closed, hidden from the menu or minimised), then shown again.
        view->hide();
        QVERIFY(!m_state->running().isWatchingMemory());
        view->show();
        QVERIFY(m_state->running().isWatchingMemory());
    }

    void alertButtonsDependOnTheDetails()
    {
        const auto view = makeView();
        struct Case {
            std::optional<std::string> details;
            QStringList buttons;
        };
        const Case cases[] = {
            {std::nullopt, {"OK"}},
            {std::string(), {"OK"}},
            {std::string("build log"), {"Copy Details", "Report Problem\u2026", "OK"}},
        };
        for (const Case& c : cases) {
            m_state->showAlert("Couldn\u2019t open Slack \u00B7 Work", "It failed.", c.details);
            QCOMPARE(AlertPresenter::buttonTitles(*m_state->alert()), c.buttons);
            QTRY_VERIFY(view->alerts().box() && view->alerts().box()->isVisible());
            QMessageBox& box = *view->alerts().box();
            QCOMPARE(buttonTexts(box), c.buttons);
            QCOMPARE(box.windowModality(), Qt::WindowModal);
            QCOMPARE(box.text(), QStringLiteral("Couldn\u2019t open Slack \u00B7 Work"));
            QCOMPARE(box.informativeText(), QStringLiteral("It failed."));
            QCOMPARE(box.escapeButton()->text(), QStringLiteral("OK"));
            click(box, "OK");
            QVERIFY(!m_state->alert());
            QTRY_VERIFY(!view->alerts().box());
        }
    }

    void alertTextsStayPlain()
    {
        const auto view = makeView();
        m_state->showAlert("<b>Couldn\u2019t restore that backup</b>", "<a href=\"file:///\">here</a>");
        QTRY_VERIFY(view->alerts().box());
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
        QGuiApplication::clipboard()->setText(QStringLiteral("something older"));
        m_state->showAlert("Couldn\u2019t build Slack \u00B7 Work", "The build failed.",
                           "step 1\nstep 2: <failed>");
        QTRY_VERIFY(view->alerts().box());
        click(*view->alerts().box(), "Copy Details");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("step 1\nstep 2: <failed>"));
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
        QPointer<QMessageBox> first = view->alerts().box();
        QCOMPARE(first->text(), QStringLiteral("First"));

        m_state->showAlert("Second", "two", "details");
        QTRY_VERIFY(view->alerts().box() && view->alerts().box() != first);
        QTRY_VERIFY(!first);
        // Closing the first did not clear the second.
        QVERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("Second"));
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
        SimpleSpaceList& list = view->spaceList();
        QVERIFY(list.showsEmptyText());
        QVERIFY(list.rows().empty());

        const Space zed = test::sampleSpace("Zed", "Slack", 0);
        const Space alpha = test::sampleSpace("Alpha", "Notion", 1);
        m_state->setSpaces({zed, alpha});
        QTRY_COMPARE(rowLabels(list), (QStringList{"Slack \u00B7 Zed", "Notion \u00B7 Alpha"}));
        QVERIFY(!list.showsEmptyText());

        m_state->prefs().setSort(SpaceSort::Name);
        QTRY_COMPARE(rowLabels(list), (QStringList{"Notion \u00B7 Alpha", "Slack \u00B7 Zed"}));

        m_state->setSpaces({zed});
        QTRY_COMPARE(rowLabels(list), QStringList{"Slack \u00B7 Zed"});
        m_state->setSpaces({});
        QTRY_VERIFY(list.rows().empty());
        QVERIFY(list.showsEmptyText());
        QCOMPARE(view->shownSubtitle(), QString());
    }

    void theListFollowsARunningCopyAndItsButtonQuitsIt()
    {
        const Space work = test::sampleSpace("Work");
        m_state->setSpaces({work});
        const auto view = makeView();
        QTRY_COMPARE(view->spaceList().rows().size(), 1u);
        SimpleSpaceRow& row = *view->spaceList().rows()[0];
        QVERIFY(!row.dot().isRunning());
        QVERIFY(!row.button().isRunning());

        // A copy that takes a moment to end once asked, so its busy state can be seen.
        test::ChildProcess copy({"sh", "-c", "trap 'sleep 1; exit 0' TERM; while :; do sleep 0.1; done"},
                                test::copyVariables(work));
        QVERIFY(seesRunning(work, true));
        QTRY_VERIFY(row.dot().isRunning() && row.button().isRunning());
        QVERIFY(!row.button().isBusy());

        // Quitting marks the copy as stopping and asks it to end, without waiting.
        row.button().click();
        QVERIFY(m_state->running().stopping().count(work.copyBundleID()));
        QTRY_VERIFY(row.button().isBusy());
        QVERIFY(copy.wait(std::chrono::seconds(5)).has_value());
        QVERIFY(seesRunning(work, false));
        QTRY_VERIFY(!row.dot().isRunning() && !row.button().isRunning() && !row.button().isBusy());
    }

    void openingASpaceThatCannotBeBuiltEndsInTheAlert()
    {
        Space work = test::sampleSpace("Work"); // its original app does not exist
        m_state->setSpaces({work});
        const auto view = makeView();
        QTRY_COMPARE(view->spaceList().rows().size(), 1u);
        view->spaceList().rows()[0]->button().click();
        QTRY_VERIFY_WITH_TIMEOUT(view->alerts().box(), 10000);
        QCOMPARE(view->alerts().box()->text(), QStringLiteral("Couldn\u2019t open Slack \u00B7 Work"));
        QVERIFY(!m_state->running().launching().count(work.copyBundleID()));
    }
};

QTEST_MAIN(MainViewTest)
#include "MainViewTest.moc"
