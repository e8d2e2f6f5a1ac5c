/*
 * Clicks through the inspector's card for a Space's colour, badge, ring and title bar setting, and
 * checks what ends up in the state, in the registry file and in the rebuild schedule. A test first
 * puts a Space into the harness's state, then makes the card for that Space's id, and acts on it
 * through the small helpers below. Edits land in the state's copy, so the local Space stays as it
 * was and results are read back by id. Most edits are tried on a Space without a build, while the
 * rebuild count needs one that was really built first.
 */
#include "CardHarness.h"
#include "FixtureBundle.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"

#include "builder/SpaceBuilder.h"
#include "model/preferences/Preferences.h"
#include "state/BuildCommands.h"
#include "ui/foundation/BadgePicker.h"
#include "ui/foundation/ColorSwatch.h"
#include "ui/foundation/ColorSwatchPicker.h"
#include "ui/foundation/Switch.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/LookSection.h"
#include "ui/inspector/SettingSwitchRow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QTest>

#include <atomic>
#include <functional>

using namespace ovl;

namespace {

using Edit = std::function<void(LookSection&)>;

// The index is a position in the palette, so the tests lean on its order: a click on 0 is expected
// to store 3B8FD9, on 2 8A6BE0 and on 3 2FA37A. Reordering the presets means changing these
// numbers too.
void clickChip(LookSection& card, int index)
{
    QTest::mouseClick(card.colours()->swatches()[index], Qt::LeftButton);
}

void clickSwitch(SettingSwitchRow* row)
{
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
}

void chooseBadge(LookSection& card, SpaceBadge::Kind kind)
{
    // The segment ids have to equal the enum's integer values, since the button is looked up by
    // the cast kind.
    card.badgePicker()->segments()->button(static_cast<int>(kind))->click();
}

// The Space as the registry file holds it, read by a state of its own.
Space savedSpace(const Uuid& id)
{
    // The reader ends with this function, so the Space is returned by value. The id must already
    // be in the registry file, because the lookup's result is dereferenced unchecked.
    AppState reader;
    return *reader.spaceWithID(id);
}

} // namespace

// QTest runs the private slots as separate tests. A slot ending in _data fills the table for the
// slot of the same name without that ending, which then runs once for each row.
class LookSectionTest : public QObject {
    Q_OBJECT

private slots:
    void aChipIsChosenByItsColourWhateverTheCase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("chosen");
        QTest::newRow("preset as spelt") << "E5484D" << 1;
        QTest::newRow("lower case") << "3b8fd9" << 0;
        // No chip has the index -1, so this row expects all ten to be unselected.
        QTest::newRow("not a preset") << "123456" << -1;
    }
    void aChipIsChosenByItsColourWhateverTheCase()
    {
        QFETCH(QString, stored);
        QFETCH(int, chosen);
        test::CardHarness bench;
        Space work = test::sampleSpace("Work");
        work.colorHex = stored.toStdString();
        bench.state().setSpaces({work});
        LookSection* card = bench.make<LookSection>(work.id, makeLookSection);

        const auto& chips = card->colours()->swatches();
        QCOMPARE(chips.size(), 10);
        // Checking the whole palette, and not just the expected chip, also catches a second chip
        // left selected.
        for (int i = 0; i < chips.size(); ++i)
            QCOMPARE(chips[i]->isSelected(), i == chosen);
        QCOMPARE(chips[4]->toolTip(), QStringLiteral("Amber"));
        // Two rows of five.
        QCOMPARE(chips[5]->y() > chips[4]->y(), true);
        // With five to a row, the sixth chip starts the second row: it sits lower than the fifth
        // and lines up with the first.
        QCOMPARE(chips[5]->x(), chips[0]->x());
    }

    // Every control stores its one field for a rebuild, saved at once; a Space never
    // built waits for its first build instead of getting one scheduled.
    void eachControlStoresItsFieldForARebuild_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<Edit>("edit");
        // The column's type has to be the very type the rows supply. Each lambda below takes a
        // const Space& and returns bool, so std::function deduces exactly this signature.
        QTest::addColumn<std::function<bool(const Space&)>>("changed");
        QTest::newRow("colour over one of no preset")
            << "123456" << Edit([](LookSection& card) { clickChip(card, 3); })
            << std::function([](const Space& space) { return space.colorHex == "2FA37A"; });
        // The lower-case colour already selects chip 0, yet clicking it stores the preset's own
        // spelling. The check is case-sensitive, so it fails on "3b8fd9" and passes only once
        // "3B8FD9" is stored.
        QTest::newRow("the chosen colour again")
            << "3b8fd9" << Edit([](LookSection& card) { clickChip(card, 0); })
            << std::function([](const Space& space) { return space.colorHex == "3B8FD9"; });
        QTest::newRow("badge") << "3B8FD9"
                               << Edit([](LookSection& card) { chooseBadge(card, SpaceBadge::Kind::Emoji); })
                               << std::function([](const Space& space) {
                                      return space.badge == SpaceBadge::emoji("\U0001F4BC");
                                  });
        QTest::newRow("ring") << "3B8FD9" << Edit([](LookSection& card) { clickSwitch(card.ringRow()); })
                              << std::function([](const Space& space) { return space.showsRing; });
        // The test body starts with the title bar setting on and the ring off, so one click must
        // turn this one off and the ring on.
        QTest::newRow("title bars") << "3B8FD9" << Edit([](LookSection& card) {
            clickSwitch(card.titleBarRow());
        }) << std::function([](const Space& space) { return !space.options.showInTitleBar; });
    }
    void eachControlStoresItsFieldForARebuild()
    {
        QFETCH(QString, colour);
        QFETCH(Edit, edit);
        QFETCH(std::function<bool(const Space&)>, changed);
        test::CardHarness bench;
        Space work = test::sampleSpace("Work");
        work.colorHex = colour.toStdString();
        // Both switches get a known start, so that a single click has one possible outcome
        // whatever the sample Space defaults to.
        work.showsRing = false;
        work.options.showInTitleBar = true;
        bench.state().setSpaces({work});
        // The unedited Space is written first, so the later read from the file shows that the edit
        // itself was saved.
        bench.state().save();
        LookSection* card = bench.make<LookSection>(work.id, makeLookSection);

        edit(*card);

        const Space stored = *bench.state().spaceWithID(work.id);
        QVERIFY(changed(stored));
        QVERIFY(stored.needsRebuild);
        // Nothing flushes or waits between the edit and this read, so it passes only if the edit
        // was written straight away.
        QVERIFY(changed(savedSpace(work.id)));
        QVERIFY(savedSpace(work.id).needsRebuild);
        QVERIFY(!bench.state().buildCommands().hasScheduledRebuild(work.id));
        // The card shows what was stored.
        QCOMPARE(card->ringRow()->isOn(), stored.showsRing);
        QCOMPARE(card->titleBarRow()->isOn(), stored.options.showInTitleBar);
        QCOMPARE(card->badgePicker()->badge(), stored.badge);
        QCOMPARE(card->colours()->selection(), QString::fromStdString(stored.colorHex));
    }

    // Quick changes, one of them undone, give the built copy one rebuild, after the
    // pause that follows the last of them, with the look they ended at.
    void quickChangesRebuildOnce()
    {
        test::CardHarness bench;
        // Automatic updates are off so that they cannot add a build to the count.
        bench.state().prefs().setAutoUpdateSpaces(false);
        std::atomic<int> builds{0};
        // The wrapper counts a build and hands it on to the real builder. It is installed before
        // the first build, so that one counts as well.
        bench.state().buildCommands().setBuilder(
            [&builds](const BuildPlan& plan, const std::function<void(BuildStep)>& progress) {
                ++builds;
                return SpaceBuilder::build(plan, progress);
            });
        test::FixtureBundle source;
        source.bundleID = "com.example.sample";
        Space work = test::sampleSpace("Work", "Sample");
        work.source.path = source.write(bench.env().makeFolder("apps")).string();
        work.showsRing = false;
        bench.state().setSpaces({work});
        // Waits for the first build to finish. The edits further down can schedule a rebuild only
        // because the Space now has a built copy.
        QCoro::waitFor(bench.state().buildCommands().buildSpace(work.id));
        QVERIFY(bench.state().spaceWithID(work.id)->build);
        QCOMPARE(builds.load(), 1);

        LookSection* card = bench.make<LookSection>(work.id, makeLookSection);
        // Five edits without a pause: one colour, the ring on and off again, a second colour, then
        // no badge. They should end at 8A6BE0, no ring and no badge.
        clickChip(*card, 1);
        clickSwitch(card->ringRow());
        clickSwitch(card->ringRow());
        clickChip(*card, 2);
        chooseBadge(*card, SpaceBadge::Kind::None);
        QVERIFY(bench.state().buildCommands().hasScheduledRebuild(work.id));
        QVERIFY(bench.state().spaceWithID(work.id)->needsRebuild);
        QVERIFY(!bench.state().spaceWithID(work.id)->showsRing);
        // The count still stands at the first build, so the edits have only scheduled work and not
        // started any.
        QCOMPARE(builds.load(), 1);

        // Settled once nothing is building and no rebuild is scheduled: none can follow.
        QTRY_VERIFY_WITH_TIMEOUT(!bench.state().spaceWithID(work.id)->needsRebuild &&
                                     bench.state().buildCommands().buildStates().empty() &&
                                     !bench.state().buildCommands().hasScheduledRebuild(work.id),
                                 30000);
        // One first build and one for the five edits together make two; a rebuild per edit would
        // give six.
        QCOMPARE(builds.load(), 2);
        QVERIFY(bench.state().buildCommands().buildStates().empty());
        const Space built = *bench.state().spaceWithID(work.id);
        QCOMPARE(built.colorHex, std::string("8A6BE0"));
        QCOMPARE(built.badge, SpaceBadge::none());
    }

    void shots()
    {
        test::CardHarness bench;
        Space work = test::sampleSpace("Work", "Slack");
        work.colorHex = "E0569B";
        work.badge = SpaceBadge::emoji("\U0001F680");
        work.showsRing = true;
        bench.state().setSpaces({work});
        LookSection* card = bench.make<LookSection>(work.id, makeLookSection);
        // E0569B is the sixth preset, so the picture shows a selected chip.
        QVERIFY(card->colours()->swatches()[5]->isSelected());
        bench.shoot("look");
    }
};

QTEST_MAIN(LookSectionTest)
#include "LookSectionTest.moc"
