/*
 * Checks the views and commands around a Set: its menu, the delete question, the strip of member
 * icons and the bar. A SetActions bundle ties them to the test's state and replaces the editor and
 * the delete question with recorders, so most tests run without a dialog. Menu entries are plain
 * data that can be listed as text, found by title and run directly, after which the tests read
 * AppState, the sidebar or the clipboard. The bar test also starts child processes as running
 * copies and waits for the bar to follow them.
 */
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SampleSpaces.h"
#include "SetFixtures.h"
#include "StateTestCase.h"

#include "state/AppState.h"
#include "state/SetCommands.h"
#include "ui/foundation/Pill.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/navigation/MainUIState.h"
#include "ui/sets/SetBar.h"
#include "ui/sets/SetMembersStrip.h"
#include "ui/sets/SetMenu.h"
#include "ui/sets/SetViewParts.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace ovl;

namespace {

// The menu's lines as text: "-" for a divider, a submenu's lines indented under it,
// "!" before a destructive item.
QStringList outline(const std::vector<SetMenuEntry>& entries, const QString& indent = {})
{
    QStringList lines;
    for (const SetMenuEntry& entry : entries) {
        if (entry.kind == SetMenuEntry::Kind::divider) {
            // A divider gives only its dash; its title and children are not looked at.
            lines << indent + QStringLiteral("-");
            continue;
        }
        lines << indent + (entry.destructive ? QStringLiteral("!") : QString()) + entry.title;
        // Each level adds two blanks, so "Mute All For 1 Hour" is listed two blanks in, under
        // "Notifications". An entry without children adds no lines.
        lines << outline(entry.children, indent + QStringLiteral("  "));
    }
    return lines;
}

// Searches depth first, each entry before its submenu, and returns the first match or null. The
// pointer leads into the given vector, which must stay alive and unchanged while it is used.
const SetMenuEntry* findEntry(const std::vector<SetMenuEntry>& entries, const QString& title)
{
    for (const SetMenuEntry& entry : entries) {
        if (entry.title == title)
            return &entry;
        if (const SetMenuEntry* inner = findEntry(entry.children, title))
            return inner;
    }
    return nullptr;
}

} // namespace

class SetViewsTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<MainUIState> m_ui;
    // The Spaces as they were at setup. Muting changes the state's copies, so the tests read
    // mutedUntil through spaceWithID and use these for their ids.
    std::vector<Space> m_spaces;
    // What the editor was asked for, and the answer the delete question gets.
    std::vector<std::tuple<std::optional<Uuid>, std::vector<Uuid>, std::optional<std::string>>> m_edits;
    int m_questions = 0;
    bool m_confirm = true;

    // Makes a new bundle at each call, all of them recording into this object. Asking for the
    // editor only notes the arguments, and the delete question is counted and answered with
    // m_confirm, so nothing blocks on a dialog.
    SetActions actions()
    {
        return SetActions{
            *m_state, *m_ui,
            [this](std::optional<Uuid> setID, std::vector<Uuid> spaceIDs, std::optional<std::string> name) {
                m_edits.emplace_back(setID, std::move(spaceIDs), std::move(name));
            },
            [this](const SpaceSet&) {
                ++m_questions;
                return m_confirm;
            }};
    }

    SpaceSet addSet(const std::string& name, std::vector<Uuid> members,
                    SpaceSet::Others others = SpaceSet::Others::Mute)
    {
        return test::addSet(*m_state, name, std::move(members), others);
    }

    // Builds the menu from the state's current Set each time, since titles change with the focus:
    // "Focus on Work" becomes "Stop Focusing". The Set must still exist, because the lookup is
    // dereferenced unchecked. A failed check here returns from this helper only; the calling test
    // goes on with its next line.
    void run(const SpaceSet& set, const QString& title)
    {
        const auto entries = setMenuEntries(*m_state->setWithID(set.id), actions());
        // Points into entries, which is why the menu is kept in a variable until the item has run.
        const SetMenuEntry* entry = findEntry(entries, title);
        QVERIFY2(entry, qPrintable(title));
        entry->run();
    }

protected:
    void setUpCase() override
    {
        m_ui = std::make_unique<MainUIState>();
        m_spaces = {test::sampleSpace("Mail", "Mailer", 0), test::sampleSpace("Chat", "Slack", 1),
                    test::sampleSpace("Notes", "Notes", 2), test::sampleSpace("Home", "Browser", 3)};
        m_state->setSpaces(m_spaces);
        // All test functions share one object, so records and the answer are put back before each
        // of them.
        m_edits.clear();
        m_questions = 0;
        m_confirm = true;
    }
    void tearDownCase() override { m_ui.reset(); }

private slots:
    void theMenuOffersEveryItemInOrder()
    {
        const SpaceSet work = addSet("Work", {});
        // Everything after the first line, which alone depends on the focus. The same tail is
        // compared in both states.
        const QStringList rest = {QStringLiteral("-"),
                                  QStringLiteral("Open All"),
                                  QStringLiteral("Quit All"),
                                  QStringLiteral("Notifications"),
                                  QStringLiteral("  Mute All For 1 Hour"),
                                  QStringLiteral("  Mute All Until Tomorrow"),
                                  QStringLiteral("  Mute All Until I Unmute"),
                                  QStringLiteral("  -"),
                                  QStringLiteral("  Unmute All"),
                                  QStringLiteral("-"),
                                  QStringLiteral("Edit Set\u2026"),
                                  QStringLiteral("Copy Link"),
                                  QStringLiteral("-"),
                                  QStringLiteral("!Delete Set\u2026")};
        // A Set with no members still offers everything.
        QCOMPARE(outline(setMenuEntries(work, actions())),
                 QStringList{QStringLiteral("Focus on Work")} + rest);

        m_state->setSetFocus(SetFocus{work.id, SetFocus::Source::Manual, test::dateAt(1700000000), {}});
        QCOMPARE(outline(setMenuEntries(work, actions())),
                 QStringList{QStringLiteral("Stop Focusing")} + rest);
        run(work, QStringLiteral("Stop Focusing"));
        QVERIFY(!m_state->setFocus());

        run(work, QStringLiteral("Edit Set\u2026"));
        QCOMPARE(m_edits.size(), std::size_t(1));
        // Editing from the menu passes the id alone, with no Spaces and no name suggested.
        QCOMPARE(m_edits.front(),
                 std::make_tuple(std::optional(work.id), std::vector<Uuid>{}, std::optional<std::string>()));
    }

    void muteItemsMuteAndUnmuteEveryMember()
    {
        // Chat and Notes are in Rest and not in Work, so a focus on Work mutes exactly the Spaces
        // that Rest's items act on later.
        const SpaceSet work = addSet("Work", {m_spaces[0].id}, SpaceSet::Others::Mute);
        const SpaceSet rest = addSet("Rest", {m_spaces[1].id, m_spaces[2].id});
        run(rest, QStringLiteral("Mute All Until I Unmute"));
        for (const Space* member : {&m_spaces[1], &m_spaces[2]})
            QCOMPARE(m_state->spaceWithID(member->id)->mutedUntil, std::optional(kDistantFuture));
        // Home is in neither Set and must stay untouched by Rest's item.
        QCOMPARE(m_state->spaceWithID(m_spaces[3].id)->mutedUntil, std::nullopt);

        run(rest, QStringLiteral("Unmute All"));
        QCOMPARE(m_state->spaceWithID(m_spaces[1].id)->mutedUntil, std::nullopt);

        // A member that a focus on another Set muted is unmuted too; the focus stays.
        QCoro::waitFor(m_state->setCommands().focusSet(work.id, SetFocus::Source::Manual));
        // Makes sure the focus did mute Chat; otherwise the check after "Unmute All" would pass
        // with nothing undone.
        QVERIFY(m_state->spaceWithID(m_spaces[1].id)->mutedUntil);
        run(rest, QStringLiteral("Unmute All"));
        QCOMPARE(m_state->spaceWithID(m_spaces[1].id)->mutedUntil, std::nullopt);
        QCOMPARE(m_state->spaceWithID(m_spaces[2].id)->mutedUntil, std::nullopt);
        QVERIFY(m_state->setFocus());
    }

    void copyLinkPutsTheSetsLinkOnTheClipboard()
    {
        // A name with Latin letters gives a slug of its own, while one without any falls back to
        // "space".
        const struct {
            const char* name;
            QString link;
        } cases[] = {
            {"Side project", QStringLiteral("ombrivel://set/side-project")},
            {"\u65E5\u672C", QStringLiteral("ombrivel://set/space")},
        };
        // The Sets pile up from case to case, which does no harm because their slugs differ and
        // neither hides the other.
        for (const auto& entry : cases) {
            const SpaceSet set = addSet(entry.name, {});
            // Known text goes in first, so a copy that does nothing cannot pass on what was there
            // before.
            QApplication::clipboard()->setText(QStringLiteral("before"));
            run(set, QStringLiteral("Copy Link"));
            QCOMPARE(QApplication::clipboard()->text(), entry.link);
        }
    }

    void deletingAsksFirstAndMovesTheSidebarOffTheSet()
    {
        const SpaceSet work = addSet("Work", {m_spaces[0].id});
        const SpaceSet home = addSet("Home", {m_spaces[3].id});

        // "Cancel" changes nothing.
        m_confirm = false;
        m_ui->setSidebar(SidebarItem::set(work.id));
        confirmDeleteSet(work, actions());
        // The question was asked once, and the answer no left both the Set and the sidebar alone.
        QCOMPARE(m_questions, 1);
        QVERIFY(m_state->setWithID(work.id));
        QCOMPARE(m_ui->sidebar(), SidebarItem::set(work.id));

        // Another Set deleted: the sidebar stays on this one.
        m_confirm = true;
        confirmDeleteSet(home, actions());
        QVERIFY(!m_state->setWithID(home.id));
        QCOMPARE(m_ui->sidebar(), SidebarItem::set(work.id));

        // The shown and focused Set: the sidebar goes to the Sets page, the focus ends
        // and what it muted can alert again.
        QCoro::waitFor(m_state->setCommands().focusSet(work.id, SetFocus::Source::Manual));
        // Mail is Work's only member, so the focus has muted Chat. This has to hold before the
        // delete for the last check to mean anything.
        QVERIFY(m_state->spaceWithID(m_spaces[1].id)->mutedUntil);
        confirmDeleteSet(work, actions());
        QVERIFY(m_state->sets().empty());
        // With its Set gone, a sidebar entry for that id would lead nowhere, so the page of all
        // Sets is selected.
        QCOMPARE(m_ui->sidebar(), SidebarItem::page(AppPage::sets));
        QVERIFY(!m_state->setFocus());
        QCOMPARE(m_state->spaceWithID(m_spaces[1].id)->mutedUntil, std::nullopt);
    }

    void theDeleteQuestionIsAnApplicationModalAlert()
    {
        const SpaceSet work = addSet("Work", {});
        QString question;
        QString explanation;
        QStringList buttons;
        // The question runs its own event loop and returns only when answered. The timer is
        // therefore set beforehand and fires inside that loop, where it reads the box and clicks;
        // set afterwards, it would not be reached.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
            question = box->text();
            explanation = box->informativeText();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            // A second loop, so that all the button texts are collected before a click closes the
            // box. The button is chosen by its role, not by its text.
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::DestructiveRole)
                    button->click();
        });
        // True stands for the destructive button; the texts gathered by the timer are compared
        // after the box has closed.
        QVERIFY(askToDeleteSetModally(work));
        QCOMPARE(question, QStringLiteral("Delete the Set \u201CWork\u201D?"));
        QCOMPARE(
            explanation,
            QStringLiteral("Only the Set goes. Its Spaces, their logins and data stay exactly as they are."));
        QVERIFY(buttons.contains(QStringLiteral("Delete Set")));
        QVERIFY(buttons.contains(QStringLiteral("Cancel")));
    }

    void aChosenMenuItemRunsOnceTheMenuHasClosed()
    {
        const SpaceSet work = addSet("Work", {});
        QMenu menu;
        populateSetMenu(menu, work, actions());
        QAction* remove = nullptr;
        // Goes through the top level only, which is where the delete item stands; submenus are not
        // searched.
        for (QAction* action : menu.actions())
            if (action->text() == QStringLiteral("Delete Set\u2026"))
                remove = action;
        QVERIFY(remove);
        remove->trigger();
        // Still zero right after the trigger: the item's work is put off to the event loop, so
        // that a question does not open while the menu is closing. The polling check on the next
        // line lets that loop run.
        QCOMPARE(m_questions, 0);
        QTRY_COMPARE(m_questions, 1);
        // m_confirm is true from setup, so the question is answered yes and the Set goes.
        QVERIFY(m_state->sets().empty());
    }

    void theMembersStripDrawsUpToItsLimitThenACountChip()
    {
        std::vector<Space> ten;
        for (int i = 0; i < 10; ++i)
            ten.push_back(test::sampleSpace("Space " + std::to_string(i), "App", i));
        // With ten Spaces and a limit of 8, eight icons are drawn and the chip says 10 - 8 = "+2".
        // A limit of 0 draws no icon and counts both Spaces, and without a remainder there is no
        // chip.
        const struct {
            std::size_t spaces;
            int limit;
            int icons;
            QString chip;
        } cases[] = {
            {3, 8, 3, {}}, {10, 8, 8, QStringLiteral("+2")}, {2, 0, 0, QStringLiteral("+2")}, {0, 8, 0, {}}};
        for (const auto& entry : cases) {
            // Takes the first Spaces of the ten, so names and order are the same in every case.
            const std::vector<Space> spaces(ten.begin(),
                                            ten.begin() + static_cast<std::ptrdiff_t>(entry.spaces));
            SetMembersStrip strip(spaces, 26, entry.limit);
            QCOMPARE(strip.findChildren<SpaceIcon*>().size(), entry.icons);
            // The chip has to be the only QLabel in the strip: three Spaces under the limit must
            // give three icons and no label.
            const QList<QLabel*> chips = strip.findChildren<QLabel*>();
            QCOMPARE(chips.size(), entry.chip.isEmpty() ? 0 : 1);
            if (!entry.chip.isEmpty())
                QCOMPARE(chips.front()->text(), entry.chip);
            QStringList names;
            for (const Space& space : spaces)
                names << QString::fromStdString(space.displayName());
            // Read out as one: every Space, the undrawn ones too.
            QCOMPARE(strip.accessibleName(), names.join(QStringLiteral(", ")));
        }
    }

    // In a narrow window the status wraps onto more lines, and the bar shows them all.
    void aNarrowBarShowsEveryLineOfItsStatus()
    {
        const SpaceSet work = addSet("Work", {m_spaces[0].id, m_spaces[1].id});
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // Made without a parent; adding it to the column hands it to the window, which deletes it
        // at the end of the test.
        auto* bar = new SetBar(actions(), work);
        column->addWidget(bar);
        // The stretch takes the spare height, so the bar gets only what it asks for. Without it
        // the 400-pixel window could give the status enough room by chance.
        column->addStretch(1);
        window.resize(420, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLabel* status = nullptr;
        // The status label is found by its text, as the bar offers the text but not the label
        // here.
        for (QLabel* label : bar->findChildren<QLabel*>())
            if (label->text() == bar->statusText())
                status = label;
        QVERIFY(status);
        // The height a wrapped text needs depends on its width, so the layout must have set one
        // first.
        QTRY_VERIFY(status->width() > 0);
        const int needed = status->heightForWidth(status->width());
        QVERIFY(needed >= 3 * status->fontMetrics().lineSpacing()); // the case at hand: three lines
        QTRY_VERIFY2(status->height() >= needed,
                     qPrintable(QStringLiteral("%1 of %2").arg(status->height()).arg(needed)));
    }

    void theBarFollowsMembersRunningCopiesAndTheFocus()
    {
        const SpaceSet empty = addSet("Empty", {}, SpaceSet::Others::Keep);
        SetBar emptyBar(actions(), empty);
        QVERIFY(emptyBar.statusText().startsWith(QStringLiteral("0 Spaces \u00B7 none open")));
        QVERIFY(emptyBar.statusText().endsWith(QStringLiteral("focusing leaves other Spaces alone")));
        // With no members there is nothing to open or quit, so both buttons are off, yet the
        // tooltip still tells what focusing would do.
        QVERIFY(!emptyBar.focusButton()->isEnabled());
        QVERIFY(!emptyBar.openQuitButton()->isEnabled());
        QCOMPARE(emptyBar.focusButton()->toolTip(),
                 QStringLiteral("Open this Set and leave the other Spaces"));

        const SpaceSet work = addSet("Work", {m_spaces[0].id, m_spaces[1].id, m_spaces[2].id});
        SetBar bar(actions(), work);
        QCOMPARE(bar.openQuitButton()->text(), QStringLiteral("Open All"));
        std::vector<std::unique_ptr<test::ChildProcess>> copies;
        // Two of the three members are started. The button offers "Quit All" only once all of them
        // run, so at two it must still say "Open All".
        for (int i = 0; i < 2; ++i) {
            copies.push_back(test::startRunningCopy(*m_state, m_spaces[static_cast<std::size_t>(i)]));
            QVERIFY(copies.back());
        }
        // The bar learns of new processes through the event loop, hence the polling.
        QTRY_VERIFY(bar.statusText().startsWith(QStringLiteral("3 Spaces \u00B7 2 open")));
        QCOMPARE(bar.openQuitButton()->text(), QStringLiteral("Open All"));
        copies.push_back(test::startRunningCopy(*m_state, m_spaces[2]));
        QVERIFY(copies.back());
        QTRY_COMPARE(bar.openQuitButton()->text(), QStringLiteral("Quit All"));
        // Quits them without waiting for them to go.
        bar.openQuitButton()->click();
        // Waits for the real end of each process, up to five seconds apiece, before asking the bar
        // about it.
        for (auto& copy : copies)
            QVERIFY(copy->wait(std::chrono::seconds(5)));
        // Each poll refreshes the list of running copies first; the comma operator then yields the
        // comparison. The inner parentheses keep that comma from splitting the macro's arguments.
        QTRY_VERIFY(
            (m_state->running().refresh(), bar.openQuitButton()->text() == QStringLiteral("Open All")));

        // Focused by hand: "Focused", since when, and Stop Focusing, here and first in the menu.
        QCoro::waitFor(m_state->setCommands().focusSet(empty.id, SetFocus::Source::Manual));
        // The command can focus even a Set without members, though the bar's own button is off for
        // it.
        QTRY_VERIFY(emptyBar.statusText().contains(QStringLiteral("focused since ")));
        QVERIFY(!emptyBar.statusText().contains(QStringLiteral("by Do Not Disturb")));
        // The bars are not shown in this test, so isVisible would be false for all their parts;
        // isHidden tells what the bar itself has hidden.
        QVERIFY(!emptyBar.titleRow()->focusedPill()->isHidden());
        QVERIFY(!emptyBar.stopButton()->isHidden());
        QVERIFY(emptyBar.focusButton()->isHidden());
        QCOMPARE(setMenuEntries(empty, actions()).front().title, QStringLiteral("Stop Focusing"));
        QVERIFY(bar.titleRow()->focusedPill()->isHidden());

        // Focusing another Set by its menu turns this bar back.
        run(work, QStringLiteral("Focus on Work"));
        // The state holds one focus at a time, so focusing Work ends the one on Empty and its bar
        // goes back to saying what focusing does.
        QTRY_VERIFY(emptyBar.statusText().endsWith(QStringLiteral("focusing leaves other Spaces alone")));
        QVERIFY(emptyBar.titleRow()->focusedPill()->isHidden());
        QTRY_VERIFY(!bar.titleRow()->focusedPill()->isHidden());
        bar.stopButton()->click();
        // Stopping clears the focus within the click; the pill is polled because the bar may catch
        // up later.
        QVERIFY(!m_state->setFocus());
        QTRY_VERIFY(bar.titleRow()->focusedPill()->isHidden());
    }
};

QTEST_MAIN(SetViewsTest)
#include "SetViewsTest.moc"
