/*
 * Drives the Sets page inside its page frame, and also checks the list of suggestions and the
 * focus filter dialog behind it. Each test adds Spaces and Sets to the state from the base
 * fixture, shows the page and clicks its widgets. Requests to edit a Set or to open the focus
 * settings go to callbacks that record them in m_edits and m_focusSettingsOpened. The state can be
 * checked as soon as a click returns, but the page follows state changes later, so checks on
 * widgets after such a change mostly poll.
 */
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "SetFixtures.h"
#include "StateTestCase.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "state/SetCommands.h"
#include "ui/foundation/MiniStep.h"
#include "ui/foundation/PageView.h"
#include "ui/foundation/Pill.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/TextLabels.h"
#include "ui/navigation/MainUIState.h"
#include "ui/sets/FocusFilterDialog.h"
#include "ui/sets/SetCard.h"
#include "ui/sets/SetMembersStrip.h"
#include "ui/sets/SetsPage.h"
#include "ui/sets/SetViewParts.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace ovl;

class SetsPageTest : public test::StateTestCase {
    Q_OBJECT

    using Edit = std::tuple<std::optional<Uuid>, std::vector<Uuid>, std::optional<std::string>>;

    // The page navigates by changing this object, so it has to outlive the view.
    std::unique_ptr<MainUIState> m_ui;
    std::unique_ptr<PageView> m_view;
    // One entry for each edit request: the Set to edit, or nullopt for a new one, then the Spaces
    // to start with and a proposed name. The "Work" suggestion, for instance, gives {nullopt, {two
    // ids}, "Work"}.
    std::vector<Edit> m_edits;
    int m_focusSettingsOpened = 0;

    // The page as the main window shows it: inside the page frame.
    SetsPage* showPage()
    {
        // The factory below captures this by value, so it doesn't depend on the local still being
        // there when PageView calls it.
        const SetActions actions{
            *m_state,
            *m_ui,
            [this](std::optional<Uuid> setID, std::vector<Uuid> spaceIDs, std::optional<std::string> name) {
                m_edits.emplace_back(setID, std::move(spaceIDs), std::move(name));
            },
            {}};
        m_view = std::make_unique<PageView>(AppPage::sets, [this, actions](AppPage) -> QWidget* {
            return new SetsPage(actions, [this] { ++m_focusSettingsOpened; });
        });
        m_view->resize(820, 900);
        m_view->show();
        // QVERIFY returns without a value, so it can't be used in a function that returns a
        // pointer. The result is null when the window isn't exposed in time or the content isn't a
        // SetsPage, and the tests check it before they go on.
        if (!QTest::qWaitForWindowExposed(m_view.get(), ovl::test::kWindowWait))
            return nullptr;
        return qobject_cast<SetsPage*>(m_view->content());
    }

    // With the default, Mute, focusing the Set quiets the Spaces outside it; Keep leaves them as
    // they are.
    SpaceSet addSet(const std::string& name, std::vector<Uuid> members,
                    SpaceSet::Others others = SpaceSet::Others::Mute)
    {
        return test::addSet(*m_state, name, std::move(members), others);
    }

    Space space(const std::string& name, const std::string& app, const std::string& colour = "3B8FD9")
    {
        // The count of Spaces already there is passed along, so Spaces added one after another get
        // 0, 1, 2 and so on.
        Space made = test::sampleSpace(name, app, static_cast<std::int64_t>(m_state->spaces().size()));
        made.colorHex = colour;
        // The list is copied, extended at its end and written back whole, so earlier Spaces keep
        // their places. Tests on suggestions and cards rely on that order.
        std::vector<Space> spaces = m_state->spaces();
        spaces.push_back(made);
        m_state->setSpaces(spaces);
        return made;
    }

protected:
    void setUpCase() override
    {
        m_ui = std::make_unique<MainUIState>();
        // The tests compare the recorded edits and the counter with exact values, so both must
        // start out empty.
        m_edits.clear();
        m_focusSettingsOpened = 0;
    }
    void tearDownCase() override
    {
        // The view goes first because its page still uses m_ui.
        m_view.reset();
        m_ui.reset();
    }

private slots:
    // Starts with neither Spaces nor Sets: there is nothing to group yet, so the page asks for a
    // Space first and offers no way to make a Set.
    void withoutSetsThePageInvitesToMakeOne()
    {
        SetsPage* page = showPage();
        QVERIFY(page);
        QCOMPARE(page->shownHeader(), QStringLiteral("No Sets yet"));
        QVERIFY(!page->newSetButton()->isEnabled());
        QCOMPARE(page->shownEmptyTitle(), QStringLiteral("Make a Space first"));
        QVERIFY(page->makeItButtons().empty());
        QVERIFY(page->cards().empty());
        // The help on focus modes and automation is always there.
        QCOMPARE(page->findChildren<MiniStep*>().size(), 3);
        QVERIFY(!page->focusSettingsButton()->isHidden());
        page->focusSettingsButton()->click();
        QCOMPARE(m_focusSettingsOpened, 1);

        // A Space appears: the page follows.
        space("Mail", "Mailer");
        // The page object stays the same and updates in place. Once the new title is there, the
        // button can be checked without polling.
        QTRY_COMPARE(page->shownEmptyTitle(), QStringLiteral("Group Spaces you use together"));
        QVERIFY(page->newSetButton()->isEnabled());
        page->newSetButton()->click();
        // Exactly one request, for a new Set without Spaces or a name. The earlier click on the
        // focus settings button must not have added one.
        QCOMPARE(m_edits, (std::vector<Edit>{{std::nullopt, {}, std::nullopt}}));
    }

    // Names are grouped without regard to case: "Work" and "WORK" make one group, the two "Gaming"
    // Spaces another, and "Personal" stands alone and gives none. Five Spaces thus lead to two
    // suggestions, in the order in which their names first appear.
    void spacesSharingANameAreSuggested()
    {
        const Space work = space("Work", "Mailer", "F59E0B");
        const Space loud = space("WORK", "Slack");
        space("Personal", "Notes");
        const Space game1 = space("Gaming", "Chat", "2FA37A");
        const Space game2 = space("Gaming", "Browser");

        const auto suggestions = SetsPage::suggestions(*m_state);
        QCOMPARE(suggestions.size(), std::size_t(2));
        QCOMPARE(suggestions[0].title(), std::string("A Work Set"));
        QCOMPARE(suggestions[0].emoji, std::string("\U0001F4BC"));
        QCOMPARE(suggestions[0].colorHex, std::string("F59E0B")); // the first Space's, not the table's
        QCOMPARE(suggestions[0].spaceIDs, (std::vector<Uuid>{work.id, loud.id}));
        QCOMPARE(suggestions[1].title(), std::string("A Gaming Set"));
        QCOMPARE(suggestions[1].emoji, std::string("\u2B50\uFE0F"));
        // Again the colour of the first Space in the group; the second one has the helper's
        // default, 3B8FD9.
        QCOMPARE(suggestions[1].colorHex, std::string("2FA37A"));
        QCOMPARE(suggestions[1].spaceIDs, (std::vector<Uuid>{game1.id, game2.id}));

        SetsPage* page = showPage();
        QVERIFY(page);
        QCOMPARE(page->makeItButtons().size(), std::size_t(2));
        page->makeItButtons().front()->click();
        // The click passes the group on as a prefilled edit. The name is the plain "Work", without
        // the words that the title puts around it.
        QCOMPARE(m_edits, (std::vector<Edit>{{std::nullopt, {work.id, loud.id}, std::string("Work")}}));

        // A Set of that name, in any case, takes the suggestion away.
        addSet("work", {});
        // The added Set has no members, so its name alone removes the suggestion. Two minus "Work"
        // leaves "Gaming".
        QTRY_COMPARE(page->makeItButtons().size(), std::size_t(1));
        QCOMPARE(page->shownHeader(), QStringLiteral("Your Sets"));
        QVERIFY(!page->emptyState());
    }

    // Mail is the member of Work, and A to D are outside it. Work mutes the others and Home keeps
    // them, so the banner can be checked both with and without a count of muted Spaces.
    void theBannerShowsTheFocusAndCountsWhatIsStillMuted()
    {
        const Space member = space("Mail", "Mailer");
        std::vector<Space> others;
        for (const char* name : {"A", "B", "C", "D"})
            others.push_back(space(name, "Slack"));
        const SpaceSet work = addSet("Work", {member.id}, SpaceSet::Others::Mute);
        const SpaceSet home = addSet("Home", {others[0].id}, SpaceSet::Others::Keep);
        SetsPage* page = showPage();
        QVERIFY(page);
        QVERIFY(!page->banner());

        // waitFor runs an event loop until the coroutine has finished, so the focus is in place
        // before the checks start.
        QCoro::waitFor(m_state->setCommands().applyFocusFilter(work.id));
        QTRY_VERIFY(page->banner());
        QCOMPARE(page->bannerTitle()->text(), QStringLiteral("Focused on \U0001F4BC Work"));
        // What follows "Since " depends on when the test runs, so only the fixed start and end of
        // the text are compared. The 4 stands for A to D.
        QVERIFY(page->bannerDetail()->text().startsWith(QStringLiteral("Since ")));
        QVERIFY(page->bannerDetail()->text().endsWith(
            QStringLiteral(", turned on by Do Not Disturb. 4 other Spaces are muted until you stop.")));
        // The user unmutes some: the banner counts only those still quiet.
        for (std::size_t i = 0; i < 3; ++i)
            m_state->setMuted(others[i].id, std::nullopt);
        // Four muted minus the three unmuted in the loop leaves one, and the wording changes to
        // the singular.
        QTRY_VERIFY(
            page->bannerDetail()->text().endsWith(QStringLiteral(" 1 other Space is muted until you stop.")));

        // The focused Set's card: "Focused", a wider border in its colour, "Stop".
        const std::vector<SetCard*> cards = page->cards();
        QCOMPARE(cards.size(), std::size_t(2));
        // Cards come in the order in which the Sets were added, so index 0 is Work and index 1 is
        // Home.
        QCOMPARE(cards[0]->set().id, work.id);
        QVERIFY(cards[0]->isFocused());
        QCOMPARE(cards[0]->borderWidth(), 2.0);
        QVERIFY(!cards[0]->titleRow()->focusedPill()->isHidden());
        QVERIFY(!cards[0]->stopButton()->isHidden());
        QVERIFY(cards[0]->focusButton()->isHidden());
        QVERIFY(!cards[1]->isFocused());
        QCOMPARE(cards[1]->borderWidth(), 1.0);
        QVERIFY(!cards[1]->focusButton()->isHidden());

        // Both the card's "Stop" and the banner's "Stop Focusing" end the focus.
        cards[0]->stopButton()->click();
        // The focus is gone from the state when the click returns, while the banner disappears
        // later. That is why only the next check polls.
        QVERIFY(!m_state->setFocus());
        QTRY_VERIFY(!page->banner());
        // Home was made with Others::Keep, so this focus mutes nothing. The Manual source also
        // leaves out the words on what turned it on.
        QCoro::waitFor(m_state->setCommands().focusSet(home.id, SetFocus::Source::Manual));
        QTRY_VERIFY(page->banner());
        // By hand, and nothing muted: only since when.
        QVERIFY(!page->bannerDetail()->text().contains(QStringLiteral("Focus")));
        QVERIFY(!page->bannerDetail()->text().contains(QStringLiteral("muted")));
        page->bannerStopButton()->click();
        QVERIFY(!m_state->setFocus());
        QTRY_VERIFY(!page->banner());
    }

    void cardsShowTheirMembers()
    {
        std::vector<Uuid> ten;
        for (int i = 0; i < 10; ++i)
            ten.push_back(space("Client " + std::to_string(i), "Mailer").id);
        const SpaceSet big = addSet("Clients", ten);
        const SpaceSet empty = addSet("Later", {});
        SetsPage* page = showPage();
        QVERIFY(page);
        const std::vector<SetCard*> cards = page->cards();
        QCOMPARE(cards.size(), std::size_t(2));

        SetCard* bigCard = cards[0];
        QCOMPARE(bigCard->summary(), QStringLiteral("10 Spaces \u00B7 focusing mutes the others"));
        // Eight of the ten members get an icon and the rest are only counted: 10 - 8 = 2, shown as
        // "+2".
        QCOMPARE(bigCard->membersStrip()->findChildren<SpaceIcon*>().size(), 8);
        QCOMPARE(bigCard->membersStrip()->findChild<QLabel*>()->text(), QStringLiteral("+2"));
        QVERIFY(bigCard->memberNames()->text().endsWith(QStringLiteral("Mailer \u00B7 Client 9")));
        // text() holds every name down to "Client 9", while shownText() is what fits at the window
        // width set in showPage. The cast is unchecked, so memberNames() must really be an
        // ElidedLabel.
        QVERIFY(static_cast<ElidedLabel*>(bigCard->memberNames())
                    ->shownText()
                    .endsWith(QStringLiteral("\u2026")));
        QVERIFY(!bigCard->emptyNote());
        QTest::mouseClick(bigCard->membersLine(), Qt::LeftButton);
        // The members line leads to the Set's own entry in the sidebar, and the selection has
        // changed by the time the click returns.
        QCOMPARE(m_ui->sidebar(), SidebarItem::set(big.id));
        bigCard->editButton()->click();
        // For an existing Set the request carries just its id. The empty list and the nullopt
        // don't mean that the Set has no members or name.
        QCOMPARE(m_edits, (std::vector<Edit>{{big.id, {}, std::nullopt}}));
        QCOMPARE(bigCard->menuButton()->accessibleName(), QStringLiteral("More for Clients"));

        SetCard* emptyCard = cards[1];
        QCOMPARE(emptyCard->set().id, empty.id);
        QVERIFY(emptyCard->emptyNote());
        QCOMPARE(emptyCard->emptyNote()->text(),
                 QStringLiteral("No Spaces in it yet. Choose Edit\u2026 to add some."));
        QVERIFY(emptyCard->summary().startsWith(QStringLiteral("0 Spaces \u00B7 focusing")));
        // With no members there is nothing to focus on, so the button is shown but disabled.
        QVERIFY(!emptyCard->focusButton()->isEnabled());
        QVERIFY(!emptyCard->membersLine());
    }

    // The list of choices starts with an entry for no Set, followed by the Sets in their order: 1
    // + 2 = 3.
    void theFocusFilterWindowChoosesTheSet()
    {
        const SpaceSet work = addSet("Work", {});
        const SpaceSet home = addSet("Home", {});
        const auto choices = focusFilterChoices(*m_state);
        QCOMPARE(choices.size(), std::size_t(3));
        QCOMPARE(choices[0].title, QStringLiteral("No Space Set"));
        QCOMPARE(choices[0].subtitle, QStringLiteral("Choose a Set to focus on"));
        QCOMPARE(choices[1].setID, std::optional(work.id));
        QCOMPARE(choices[1].title, QStringLiteral("\U0001F4BC Work"));
        QCOMPARE(choices[1].subtitle, QStringLiteral("Opens this Set and quiets the rest"));

        FocusFilterDialog dialog(*m_state);
        QVERIFY(dialog.choiceButton(std::nullopt)->isChecked());
        dialog.choiceButton(home.id)->click();
        QCOMPARE(m_state->prefs().focusFilterSetID(), std::optional(home.id));
        // The button is looked up again on each try and checked for null, so the test also holds
        // when the dialog replaces its buttons after a change.
        QTRY_VERIFY(dialog.choiceButton(home.id) && dialog.choiceButton(home.id)->isChecked());
        dialog.choiceButton(std::nullopt)->click();
        QCOMPARE(m_state->prefs().focusFilterSetID(), std::nullopt);

        // A chosen Set that was deleted shows as no Set.
        m_state->prefs().setFocusFilterSetID(work.id);
        m_state->setCommands().deleteSet(work.id);
        // This checks what the dialog shows after the deletion, not whether the stored preference
        // was cleared.
        QTRY_VERIFY(dialog.choiceButton(std::nullopt) && dialog.choiceButton(std::nullopt)->isChecked());
        QVERIFY(!dialog.choiceButton(work.id));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the code that moc generates for it has to
// be included below, after the class.
QTEST_MAIN(SetsPageTest)
#include "SetsPageTest.moc"
