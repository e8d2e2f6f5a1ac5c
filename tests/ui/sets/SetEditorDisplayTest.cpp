/*
 * Drives the Set editor in a shown window with typed keys and mouse clicks, then checks what
 * reached the model and the app state. A request stored in MainUIState makes the presenter put up
 * a sheet over the test's window; saving or cancelling clears the request and the sheet goes away.
 * Each test opens its own sheet through openEditor and reads results from AppState and
 * MainUIState. Steps that need a turn of the event loop are polled with the QTRY macros, the
 * others are compared at once.
 */
#include "KeyPresses.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "services/HotKeyCenter.h"
#include "state/AppState.h"
#include "ui/foundation/ShortcutRecordButton.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/navigation/MainUIState.h"
#include "ui/sets/SetEditorDialog.h"
#include "ui/sets/SetEditorPresenter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

using namespace ovl;

class SetEditorDisplayTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<MainUIState> m_ui;
    // The presenter takes this window and m_ui by reference, so both must outlive it; tearDownCase
    // resets the presenter first.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<SetEditorPresenter> m_presenter;
    Space m_mail;
    Space m_chat;

    // Without a setID the request is for a new Set. The sheet is read straight after setEditSet,
    // so the presenter has to react within that call. Null means either no sheet or one that did
    // not become active in time.
    SetEditorDialog* openEditor(std::optional<Uuid> setID = std::nullopt)
    {
        m_ui->setEditSet(SetEditRequest{Uuid::random(), setID, {}, std::nullopt});
        SetEditorDialog* sheet = m_presenter->sheet();
        if (sheet && !QTest::qWaitForWindowActive(sheet, ovl::test::kWindowWait))
            return nullptr;
        return sheet;
    }

    // Matches on the accessible name, so the sample Spaces need different display names. Null when
    // no tick has that name.
    QCheckBox* tickOf(SetEditorDialog& sheet, const Space& space)
    {
        for (QCheckBox* tick : sheet.findChildren<QCheckBox*>())
            if (tick->accessibleName() == QString::fromStdString(space.displayName()))
                return tick;
        return nullptr;
    }

protected:
    void setUpCase() override
    {
        OVL_QREQUIRE_DISPLAY();
        m_mail = test::sampleSpace("Mail", "Mailer", 0);
        m_chat = test::sampleSpace("Chat", "Slack", 1);
        m_state->setSpaces({m_mail, m_chat});
        m_state->registerHotKeys(); // the switcher's Control+Alt+0 among them
        m_ui = std::make_unique<MainUIState>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 720);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), ovl::test::kWindowWait));
        m_presenter = std::make_unique<SetEditorPresenter>(SetActions{*m_state, *m_ui, {}, {}}, *m_window);
    }
    void tearDownCase() override
    {
        m_presenter.reset();
        m_window.reset();
        // The hot key centre is shared by the whole process, so what setUpCase registered would
        // otherwise still be there for the next test.
        HotKeyCenter::shared().unregisterAll();
        m_ui.reset();
    }

private slots:
    void aNewSetIsMadeOnlyWithAName()
    {
        SetEditorDialog* sheet = openEditor();
        QVERIFY(sheet);
        QCOMPARE(sheet->primaryButton()->text(), QStringLiteral("Make Set"));
        QVERIFY(!sheet->deleteButton()->isVisible());
        QVERIFY(!sheet->primaryButton()->isEnabled());

        // Blanks alone: Return does nothing.
        sheet->nameField()->setFocus();
        QTest::keyClicks(sheet->nameField(), "   ");
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        QVERIFY(sheet->isVisible());
        QVERIFY(m_state->sets().empty());

        // Clears the typed blanks, so that the saved name can be compared with exactly "Evening".
        sheet->nameField()->clear();
        QTest::keyClicks(sheet->nameField(), "Evening");
        QVERIFY(sheet->primaryButton()->isEnabled());
        QCheckBox* chat = tickOf(*sheet, m_chat);
        QVERIFY(chat);
        chat->click();
        // The tick is looked up again after the first click, so a rebuilt list of Spaces leaves no
        // stale pointer here.
        QTRY_VERIFY(tickOf(*sheet, m_mail));
        tickOf(*sheet, m_mail)->click();
        // Chat is ticked before Mail although Mail has the lower sort index: members keep the
        // order of ticking, not that of the list.
        QTRY_COMPARE(sheet->model().members, (std::vector<Uuid>{m_chat.id, m_mail.id}));

        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        QCOMPARE(m_state->sets().size(), std::size_t(1));
        const SpaceSet made = m_state->sets().front();
        QCOMPARE(made.name, std::string("Evening"));
        QCOMPARE(made.spaceIDs, (std::vector<Uuid>{m_chat.id, m_mail.id}));
        QCOMPARE(m_ui->sidebar(), SidebarItem::set(made.id));
        QVERIFY(!m_ui->editSet());
        // The request is gone as soon as the save returns, but the sheet itself may need the event
        // loop to go.
        QTRY_VERIFY(!m_presenter->sheet());
    }

    void theSwitchersShortcutIsRefusedWithWhatItDoes()
    {
        SpaceSet set = test::sampleSet("Work");
        m_state->setSets({set});
        SetEditorDialog* sheet = openEditor(set.id);
        QVERIFY(sheet);
        QCOMPARE(sheet->primaryButton()->text(), QStringLiteral("Save"));
        QVERIFY(sheet->deleteButton()->isVisible());
        ShortcutRecorder* recorder = sheet->shortcutRecorder();
        QTest::mouseClick(recorder->recordButton(), Qt::LeftButton);
        // Recording must be on before the keys are pressed, or the recorder would not take them as
        // a shortcut.
        QVERIFY(recorder->isRecording());
        const auto failure = test::pressKeys("ctrl+alt+0");
        QVERIFY2(failure.empty(), failure.c_str());
        QTRY_COMPARE(recorder->message(), QStringLiteral("That opens the switcher."));
        // A refused combination is only reported; the model's shortcut stays empty.
        QCOMPARE(sheet->model().hotKey, std::nullopt);

        // Cancel keeps the Set as it was.
        for (QPushButton* button : sheet->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Cancel"))
                button->click();
        QTRY_VERIFY(!m_presenter->sheet());
        QCOMPARE(m_state->sets().front(), set);
        QVERIFY(!m_ui->editSet());
    }
};

QTEST_MAIN(SetEditorDisplayTest)
#include "SetEditorDisplayTest.moc"
