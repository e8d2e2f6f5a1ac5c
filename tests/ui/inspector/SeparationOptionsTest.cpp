/*
 * Checks which isolation switches a Space offers, what a click on one stores, and how the extra
 * launch arguments are split and saved. The list of switches is tested both as a plain function of
 * engine and options and as the rows of a live card. The arguments exist twice: as text in the
 * inspector, which follows the typing, and as a list in the stored Space, which changes when
 * Return is pressed. Where rebuilds matter, a test edits a Space that has a build, waits until the
 * harness has settled and then compares the number of builds.
 */
#include "CardHarness.h"
#include "QtTestSupport.h"

#include "state/BuildCommands.h"
#include "state/Registry.h"
#include "ui/foundation/DisclosureGroup.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/Switch.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/SeparationOptions.h"

#include <QLabel>
#include <QLineEdit>

using namespace ovl;
namespace options = separation_options;

using Arguments = std::vector<std::string>;
// Qt has to know the type before it can be a test column, and the macro must stand at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Arguments)

namespace {

// The titles of the switches the card shows, top to bottom.
QStringList shownSwitches(const InspectorCard& card)
{
    // Rows are found by their object name, so renaming "switchRow" would leave this list empty.
    // Visibility is asked relative to the card, so the answer doesn't depend on the card's window
    // being on screen.
    QStringList titles;
    for (QWidget* row : card.findChildren<QWidget*>(QStringLiteral("switchRow")))
        if (row->isVisibleTo(&card))
            titles << row->findChild<RowText*>()->title();
    return titles;
}

// Searches hidden switches as well and matches the exact text. Callers use the pointer straight
// away, so the warning is what tells which title was missing.
Switch* switchTitled(const InspectorCard& card, const QString& title)
{
    for (Switch* toggle : card.findChildren<Switch*>())
        if (toggle->text() == title)
            return toggle;
    qWarning("no switch %s", qPrintable(title));
    return nullptr;
}

// The Space as the registry file holds it once the saves made so far are written.
Space savedSpace(AppState& state)
{
    // Saves may still be pending, so they are flushed before the file is read. The file is decoded
    // directly, without an AppState, and at(0) expects the test's Space to come first.
    state.flushSaves();
    return decodeRegistry(test::readFile(registryFile())).spaces.at(0);
}

// These strings serve both as the expected rows and as the key for finding a switch, so they must
// match the card's wording exactly.
const QString kCommandLine = QStringLiteral("Separate command-line logins");
const QString kKeychain = QStringLiteral("Separate keyring items");
const QString kSkipKeychain = QStringLiteral("Keep logins out of the keyring");
const QString kPrivateHome = QStringLiteral("Private home folder (strict)");
const QString kShareFolders = QStringLiteral("Share your folders");

} // namespace

// The "Separation Options" card: which switches an app's Space has, every change
// saved at once with a rebuild to follow, and the extra arguments saved on Return only.
class SeparationOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void theSwitchesSuitTheAppsEngine_data()
    {
        QTest::addColumn<AppEngine>("engine");
        QTest::addColumn<bool>("privateHome");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("native") << AppEngine::Native << false
                                << QStringList{kCommandLine, kKeychain, kShareFolders};
        // A stored private home changes nothing for a native app: no such switch appears, and
        // "Share your folders" is there either way.
        QTest::newRow("native, private home stored")
            << AppEngine::Native << true << QStringList{kCommandLine, kKeychain, kShareFolders};
        QTest::newRow("electron") << AppEngine::Electron << false
                                  << QStringList{kCommandLine, kSkipKeychain, kPrivateHome};
        // For this engine the private home brings in "Share your folders" as a fourth row. The
        // Electron row above has it off and so expects three.
        QTest::newRow("chromium, private home")
            << AppEngine::Chromium << true
            << QStringList{kCommandLine, kSkipKeychain, kPrivateHome, kShareFolders};
    }

    void theSwitchesSuitTheAppsEngine()
    {
        QFETCH(AppEngine, engine);
        QFETCH(bool, privateHome);
        QFETCH(QStringList, shown);

        IsolationOptions stored;
        stored.privateHomeFolder = privateHome;
        QStringList titles;
        for (const auto& row : options::visibleSwitches(engine, stored))
            titles << row.title;
        // The lists are compared in order, so a switch in the wrong place fails as well as a
        // missing one.
        QCOMPARE(titles, shown);

        test::CardHarness harness;
        Space space = test::sampleSpace("Work");
        space.engine = engine;
        space.options = stored;
        // One option is turned off so that the check below sees a switch that is not on. It takes
        // effect just for the native rows, the ones that list the keyring switch.
        space.options.separateKeychain = false;
        InspectorCard& card = harness.show(makeSeparationOptions, space);
        QCOMPARE(shownSwitches(card), shown);
        // The private home follows the row's data, the keyring switch is off as set above, and the
        // remaining ones are expected on by default.
        for (const QString& title : shown)
            QCOMPARE(switchTitled(card, title)->isChecked(),
                     title == kPrivateHome ? privateHome : title != kKeychain);
        // The row's name becomes part of the picture's name, with spaces turned into hyphens:
        // "native, private home stored" gives "options-native,-private-home-stored".
        harness.shoot(QStringLiteral("options-") +
                      QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    }

    void aSwitchIsSavedAtOnceAndShowsWhatItUnlocks()
    {
        test::CardHarness harness;
        Space space = test::sampleSpace("Work");
        space.engine = AppEngine::Electron;
        space.options.shareUserFolders = false;
        InspectorCard& card = harness.show(makeSeparationOptions, space);

        switchTitled(card, kPrivateHome)->click();
        const Space saved = savedSpace(harness.state());
        QVERIFY(saved.options.privateHomeFolder);
        QVERIFY(saved.needsRebuild);
        // Compares the whole Space, so the file and the state must agree in more than the field
        // that was clicked.
        QCOMPARE(harness.stored(), saved);
        QCOMPARE(shownSwitches(card),
                 (QStringList{kCommandLine, kSkipKeychain, kPrivateHome, kShareFolders}));
        // The switch that has just appeared must show the stored value, which was set to off
        // before the card was made.
        QVERIFY(!switchTitled(card, kShareFolders)->isChecked());

        switchTitled(card, kShareFolders)->click();
        QVERIFY(harness.stored().options.shareUserFolders);
        // Hiding "Share your folders" again leaves its value as it was.
        switchTitled(card, kPrivateHome)->click();
        QCOMPARE(shownSwitches(card), (QStringList{kCommandLine, kSkipKeychain, kPrivateHome}));
        QVERIFY(!harness.stored().options.privateHomeFolder);
        QVERIFY(harness.stored().options.shareUserFolders);
    }

    void fiveQuickSwitchesCostOneRebuild()
    {
        test::CardHarness harness;
        const Space space = harness.builtSpace("Work");
        InspectorCard& card = harness.show(makeSeparationOptions, space);

        // Five is odd, so the setting ends up changed: from on it goes off, on, off, on, off. The
        // waits let the event loop run between clicks, which gives a rebuild that was started too
        // early the chance to show up.
        for (int flip = 0; flip < 5; ++flip) {
            switchTitled(card, kCommandLine)->click();
            QVERIFY(harness.stored().needsRebuild);
            QTest::qWait(100);
        }
        // About half a second has passed without a build. The count leaves out the one that
        // builtSpace needed, so it starts at zero here.
        QCOMPARE(harness.builds(), 0);
        QVERIFY(QTest::qWaitFor([&] { return harness.settled(); }, 10000));
        QCOMPARE(harness.builds(), 1);
        QVERIFY(!harness.stored().options.separateCommandLineTools);
        QVERIFY(!harness.stored().needsRebuild);
    }

    void argumentsSplitAtSpacesOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Arguments>("saved");
        // Runs of spaces count as one break, and spaces at either end add no empty arguments.
        QTest::newRow("spaced out") << "  --user-data  x   --flag    y "
                                    << Arguments{"--user-data", "x", "--flag", "y"};
        QTest::newRow("empty") << "" << Arguments{};
        QTest::newRow("blank") << "   " << Arguments{};
        // Quotes and backslashes are ordinary characters here, so the space inside the quotes
        // still splits and the text gives four arguments.
        QTest::newRow("quotes mean nothing")
            << "--name='A B' \\ C" << Arguments{"--name='A", "B'", "\\", "C"};
        QTest::newRow("tabs do not split") << "a\tb" << Arguments{"a\tb"};
    }

    void argumentsSplitAtSpacesOnly()
    {
        QFETCH(QString, typed);
        QFETCH(Arguments, saved);
        QCOMPARE(options::launchArguments(typed), saved);
    }

    void argumentsAreSavedOnReturnAndNeverOnLeavingTheField()
    {
        test::CardHarness harness;
        Space space = test::sampleSpace("Work", "Code");
        space.options.extraArguments = {"--old"};
        InspectorCard& card = harness.show(makeSeparationOptions, space);
        harness.host().activateWindow();
        // A field can take keyboard focus only in an active window, so the focus checks below
        // would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&harness.host()));
        // The inspector fills the field with the stored arguments when it appears.
        harness.inspector().setArgumentsText(QStringLiteral("--old"));

        auto* group = harness.find<DisclosureGroup>("advanced");
        auto* field = harness.find<QLineEdit>("arguments");
        QVERIFY(!field->isVisibleTo(&card));
        group->header()->click();
        QVERIFY(harness.inspector().showsAdvanced());
        QVERIFY(field->isVisibleTo(&card));
        QCOMPARE(field->text(), QStringLiteral("--old"));
        QCOMPARE(harness.find<QLabel>("caption")->text(),
                 QStringLiteral("Passed to Code every time it opens. Press Enter to save."));

        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Selecting the old text first makes the typing replace it instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral(" --a  b "));
        // The inspector receives the text exactly as typed, with its extra spaces; splitting waits
        // for Return.
        QCOMPARE(harness.inspector().argumentsText(), QStringLiteral(" --a  b "));
        // Leaving the field, then closing the group, saves nothing.
        group->header()->setFocus();
        QTRY_VERIFY(!field->hasFocus());
        group->header()->click();
        QVERIFY(!harness.inspector().showsAdvanced());
        QCOMPARE(harness.stored().options.extraArguments, Arguments{"--old"});
        QVERIFY(!harness.stored().needsRebuild);

        // The typed text outlived the closed group, so opening it again and pressing Return saves
        // it without typing anew.
        group->header()->click();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(savedSpace(harness.state()).options.extraArguments, (Arguments{"--a", "b"}));
        QVERIFY(harness.stored().needsRebuild);
        // The field keeps the text as typed.
        QCOMPARE(field->text(), QStringLiteral(" --a  b "));
        harness.shoot(QStringLiteral("options-arguments"));

        field->clear();
        QTest::keyClick(field, Qt::Key_Return);
        // Return on an empty field is a real edit: it removes the stored arguments instead of
        // being ignored.
        QCOMPARE(harness.stored().options.extraArguments, Arguments{});
    }

    void returnWithTheSameTextStillRebuilds()
    {
        test::CardHarness harness;
        Space space = harness.builtSpace("Work");
        // An argument holding a space, stored by some other way: the field shows it
        // joined, so Return saves it as two.
        space.options.extraArguments = {"--title=A B", "-v"};
        harness.show(makeSeparationOptions, space);
        harness.inspector().setArgumentsText(QStringLiteral("--title=A B -v"));
        // Opens the group through the inspector's own flag, without a click on its header.
        harness.inspector().setShowsAdvanced(true);
        auto* field = harness.find<QLineEdit>("arguments");
        QVERIFY(field->isVisibleTo(harness.card()));
        QCOMPARE(field->text(), QStringLiteral("--title=A B -v"));

        QTest::keyClick(field, Qt::Key_Return);
        // "--title=A B -v" splits at both spaces, so the two stored arguments become three.
        QCOMPARE(harness.stored().options.extraArguments, (Arguments{"--title=A", "B", "-v"}));
        QVERIFY(QTest::qWaitFor([&] { return harness.settled(); }, 10000));
        QCOMPARE(harness.builds(), 1);

        // The text and the stored list already agree, so nothing changes except that the copy is
        // due for a rebuild again. That is checked before waiting, because the finished build
        // clears the mark.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(harness.stored().needsRebuild);
        QVERIFY(harness.state().buildCommands().hasScheduledRebuild(space.id));
        QVERIFY(QTest::qWaitFor([&] { return harness.settled(); }, 10000));
        QCOMPARE(harness.builds(), 2);
        QCOMPARE(harness.stored().options.extraArguments, (Arguments{"--title=A", "B", "-v"}));
    }
};

QTEST_MAIN(SeparationOptionsTest)
#include "SeparationOptionsTest.moc"
