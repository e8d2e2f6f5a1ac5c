/*
 * Calls the inspector's decision functions with hand-made Spaces and inputs and compares what they
 * return, without building any widget. The status card takes up most of it: a data-driven test
 * fixes which condition wins, and a second test fixes the words and buttons of each card. A Space
 * supplies its name, its build record and its pending edits, while StatusInputs carries the rest,
 * such as the build under way and whether the copy runs. The remaining tests cover the report
 * draft, the header, renaming and the numbers behind the fan.
 */
#include "QtTestSupport.h"
#include "SampleSpaces.h"

#include "state/BuildState.h"
#include "ui/inspector/InspectorRules.h"

#include <QTest>

using namespace ovl;
using namespace ovl::InspectorRules;

namespace {

using BuildState = BuildState;

// The source is at 4.41 while the build record says 4.36, so a text that takes the wrong one of
// the two is noticed.
Space builtSample(const std::string& name)
{
    Space space = test::sampleSpace(name, "Slack");
    space.source.version = "4.41";
    space.build = BuildInfo{"/nowhere/Slack.app", "stamp", "4.36", test::dateAt(1'700'000'000), 7};
    return space;
}

// Keeps the buttons in their order, so one comparison checks order and number as well as the
// words.
QStringList titles(const StatusCard& card)
{
    QStringList titles;
    for (const StatusButton& button : card.buttons)
        titles << button.title;
    return titles;
}

} // namespace

// Makes the type usable as a data column for addColumn and QFETCH. The macro has to stand outside
// any namespace, hence the full name.
Q_DECLARE_METATYPE(std::optional<ovl::BuildState>)

// What the inspector decides without drawing: the status card in its priority order
// with its texts and buttons, the header's texts, the rename and the column's choices.
class InspectorRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row with a winner leaves the lower conditions switched on, so a wrong order would give
    // another kind. From the top the order is failed build, build under way, missing original,
    // pending edits, update.
    void theStatusCardFollowsThePriorityOrder_data()
    {
        QTest::addColumn<std::optional<BuildState>>("build");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("needsRebuild");
        QTest::addColumn<bool>("outdated");
        QTest::addColumn<bool>("everBuilt");
        // -1: no card.
        QTest::addColumn<int>("kind");

        const std::optional<BuildState> none;
        const auto failed = std::optional(BuildState::failed("boom", "log"));
        const auto building = std::optional(BuildState::building(BuildStep::sign));
        const int noCard = -1;
        // Kinds are turned into int so that one column can hold either a kind or the -1 for no
        // card.
        const auto k = [](StatusKind kind) { return static_cast<int>(kind); };
        QTest::newRow("nothing") << none << false << false << false << true << noCard;
        QTest::newRow("failure wins over everything")
            << failed << true << true << true << true << k(StatusKind::failure);
        QTest::newRow("building wins over the rest")
            << building << true << true << true << true << k(StatusKind::progress);
        QTest::newRow("missing original over pending edits")
            << none << true << true << true << true << k(StatusKind::missingSource);
        QTest::newRow("pending edits over an update")
            << none << false << true << true << true << k(StatusKind::pendingChanges);
        QTest::newRow("outdated and built")
            << none << false << false << true << true << k(StatusKind::update);
        // An update is offered for a copy that exists; without a build record the outdated flag
        // gives no card.
        QTest::newRow("outdated but never built") << none << false << false << true << false << noCard;
    }
    void theStatusCardFollowsThePriorityOrder()
    {
        QFETCH(std::optional<BuildState>, build);
        QFETCH(bool, missing);
        QFETCH(bool, needsRebuild);
        QFETCH(bool, outdated);
        QFETCH(bool, everBuilt);
        QFETCH(int, kind);
        Space space = builtSample("Work");
        // Pending edits and the build record are part of the Space itself, so these two columns
        // are applied here and the others go in through StatusInputs.
        space.needsRebuild = needsRebuild;
        if (!everBuilt)
            space.build.reset();
        // The last three inputs stay off: running, the failure to open and the missing protection
        // are tried out in the next test.
        const auto card = statusCard(space, StatusInputs{build, missing, outdated, false, {}, false});
        QCOMPARE(card ? static_cast<int>(card->kind) : -1, kind);
    }

    void eachCardHasItsTextsSymbolTintAndButtons()
    {
        const Space space = builtSample("Work");
        // Insists on a card: without one there is nothing to return, so qFatal ends the run
        // instead of letting an empty optional be dereferenced. The flag is set on a copy of the
        // Space, so one call does not affect the next.
        const auto card = [&](StatusInputs inputs, bool needsRebuild = false) {
            Space shown = space;
            shown.needsRebuild = needsRebuild;
            auto chosen = statusCard(shown, inputs);
            if (!chosen)
                qFatal("no card");
            return *chosen;
        };

        const StatusCard progress =
            card({BuildState::building(BuildStep::copy), false, false, false, {}, false});
        QCOMPARE(progress.symbol, std::nullopt);
        QCOMPARE(progress.tint, Note::Tint::blue);
        QCOMPARE(progress.headline, QStringLiteral("Building the copy"));
        // The detail is the text of the step under way, here the copy step.
        QCOMPARE(progress.detail, QStringLiteral("Copying the app (it takes no extra space)"));
        QVERIFY(progress.buttons.empty());

        const StatusCard failure =
            card({BuildState::failed("Disk full", "step 3 failed"), false, false, false, {}, false});
        QCOMPARE(failure.symbol, QStringLiteral("exclamationmark.triangle.fill"));
        QCOMPARE(failure.tint, Note::Tint::orange);
        QCOMPARE(failure.headline, QStringLiteral("The copy couldn\u2019t be built"));
        QCOMPARE(failure.detail, QStringLiteral("Disk full"));
        QCOMPARE(titles(failure), (QStringList{"Try Again", "Copy Details", "Report Problem\u2026"}));
        // No log: nothing to copy. The original missing too: Locate just before Report.
        const StatusCard bare = card({BuildState::failed("Gone", ""), true, false, false, {}, false});
        QCOMPARE(bare.kind, StatusKind::failure);
        QCOMPARE(titles(bare), (QStringList{"Try Again", "Locate Slack\u2026", "Report Problem\u2026"}));

        const StatusCard missing = card({std::nullopt, true, false, false, {}, false});
        QCOMPARE(missing.symbol, QStringLiteral("questionmark.app.dashed"));
        QCOMPARE(missing.tint, Note::Tint::orange);
        QCOMPARE(missing.headline, QStringLiteral("Slack isn\u2019t installed"));
        QCOMPARE(missing.detail,
                 QStringLiteral(
                     "This Space\u2019s data is safe. Install Slack again, or show Ombrivel where it is."));
        QCOMPARE(titles(missing), QStringList{"Locate Slack\u2026"});

        // The inputs also say outdated and running. The pending edits still win over the update,
        // and because the copy runs, the headline says they wait for it to quit.
        const StatusCard pending = card({std::nullopt, false, true, true, {}, false}, true);
        QCOMPARE(pending.symbol, QStringLiteral("clock.arrow.circlepath"));
        QCOMPARE(pending.tint, Note::Tint::blue);
        QCOMPARE(pending.headline, QStringLiteral("Changes apply when Slack \u00B7 Work quits"));
        QVERIFY(pending.detail.isEmpty());
        QCOMPARE(titles(pending), QStringList{"Quit and Apply Now"});

        const StatusCard update = card({std::nullopt, false, true, false, {}, false});
        QCOMPARE(update.symbol, QStringLiteral("arrow.triangle.2.circlepath"));
        QCOMPARE(update.headline, QStringLiteral("Slack was updated"));
        // The version the copy was built from, not the one installed now.
        QCOMPARE(update.detail,
                 QStringLiteral("This copy still runs 4.36. Updating keeps its logins and data."));
        QCOMPARE(titles(update), QStringList{"Update Now"});
        // Differs from the card above in the fourth input alone: the copy runs, so the button has
        // to quit it before updating.
        QCOMPARE(titles(card({std::nullopt, false, true, true, {}, false})), QStringList{"Quit and Update"});

        // A copy that ended as soon as it opened says what happened until it runs again.
        StatusInputs closed;
        closed.openFailure = "Slack \u00b7 Work closed as soon as it opened, without a window.";
        // With the original missing as well, the first card shows that a copy which closed at once
        // ranks higher. Once running is set, the failure to open no longer counts and the missing
        // original comes through.
        closed.sourceMissing = true;
        const StatusCard closedCard = card(closed);
        // Shares its kind with a failed build; the headline and the single Open Again button tell
        // the two apart.
        QCOMPARE(closedCard.kind, StatusKind::failure);
        QCOMPARE(closedCard.tint, Note::Tint::orange);
        QCOMPARE(closedCard.headline, QStringLiteral("The copy closed right after opening"));
        QCOMPARE(closedCard.detail, QString::fromStdString(*closed.openFailure));
        QCOMPARE(titles(closedCard), QStringList{"Open Again"});
        closed.running = true;
        QCOMPARE(card(closed).kind, StatusKind::missingSource);

        // A running copy its library does not reach says it cannot be labelled or locked.
        StatusInputs unprotected;
        unprotected.running = true;
        unprotected.unprotected = true;
        // The missing original is set to show that, for a running copy, the lack of protection
        // comes first.
        unprotected.sourceMissing = true;
        const StatusCard bareCopy = card(unprotected);
        QCOMPARE(bareCopy.kind, StatusKind::unprotected);
        QCOMPARE(bareCopy.headline, QStringLiteral("This copy can\u2019t be labelled or locked"));
        QVERIFY(bareCopy.detail.contains(QStringLiteral("copy of Slack")));
        QVERIFY(bareCopy.buttons.empty());
    }

    void aReportedProblemCarriesTheMessageThenTheLog()
    {
        const Space space = builtSample("Work");
        // With no log the separator stays, so the text ends in two newlines; "m" and "l" give "m",
        // a blank line and "l". The error goes into the log field, and the draft's own message is
        // left empty.
        const SupportDraft draft = problemDraft(space, "Disk full", "");
        QCOMPARE(draft.kind, SupportRequest::Kind::problem);
        QCOMPARE(draft.subject, std::string("Couldn\u2019t build Slack \u00B7 Work"));
        QCOMPARE(draft.message, std::string());
        QCOMPARE(draft.spaceID, std::optional(space.id));
        QCOMPARE(draft.log, std::optional<std::string>("Disk full\n\n"));
        QCOMPARE(problemDraft(space, "m", "l").log, std::optional<std::string>("m\n\nl"));

        const FilePanel panel = locatePanel(space);
        QCOMPARE(panel.title, QStringLiteral("Where is Slack?"));
        QCOMPARE(panel.kind, FilePanel::Kind::openFolder);
        // A starting folder must be given, but which one is left open.
        QVERIFY(panel.directory.has_value());
    }

    void theHeaderSaysWhatTheCopyIsAndWhetherItRuns()
    {
        Space space = test::sampleSpace("Work", "Slack");
        space.source.version = "4.41";
        // One Space goes through the engines, which shows that the engine changes the last part of
        // the subtitle and nothing else.
        for (const auto& [engine, label] : {std::pair{AppEngine::Electron, "Electron app"},
                                            std::pair{AppEngine::Chromium, "Chromium browser"},
                                            std::pair{AppEngine::Native, "Native Linux app"}}) {
            space.engine = engine;
            QCOMPARE(subtitle(space), QStringLiteral("Slack 4.41 \u00B7 ") + QString::fromUtf8(label));
        }

        // The 5000 bytes are ignored because the copy does not run.
        QCOMPARE(runState(false, 5000), (RunState{QStringLiteral("Not running"), false}));
        QCOMPARE(runState(true, std::nullopt), (RunState{QStringLiteral("Running"), true}));
        // 150 × 1024 × 1024 is 157,286,400 bytes and reads as "150 MB", so a megabyte here is 1024
        // × 1024 bytes.
        QCOMPARE(runState(true, 150 * 1024 * 1024),
                 (RunState{QStringLiteral("Running \u00B7 150 MB"), true}));
        // A sample beyond the signed range is shown at its ceiling, not wrapped around.
        const RunState huge = runState(true, std::numeric_limits<std::uint64_t>::max());
        // The largest unsigned value is 2^64 − 1, which a plain conversion to signed would turn
        // into −1. Held at 2^63 − 1 instead, it gives the same text as that value, and the next
        // check finds no minus sign.
        QCOMPARE(huge.text, runState(true, std::uint64_t(std::numeric_limits<std::int64_t>::max())).text);
        QVERIFY(!huge.text.contains('-'));

        // A build under way blocks the button and a failed one does not. A true second argument
        // blocks it too, with a failed build as well as with none.
        QVERIFY(canOpenOrQuit(std::nullopt, false));
        QVERIFY(!canOpenOrQuit(BuildState::building(BuildStep::prepare), false));
        QVERIFY(canOpenOrQuit(BuildState::failed("x", "y"), false));
        QVERIFY(!canOpenOrQuit(BuildState::failed("x", "y"), true));
        QVERIFY(!canOpenOrQuit(std::nullopt, true));
    }

    void renamingTrimsAndSkipsEmptyOrUnchangedNames()
    {
        const Space space = test::sampleSpace("Work");
        // Trimmed, this equals the stored name, so there is nothing to rename. Text made of blanks
        // alone trims to nothing and gives nullopt as well.
        QCOMPARE(renamedTo(QStringLiteral("  Work \n"), space), std::nullopt);
        QCOMPARE(renamedTo(QStringLiteral(" \t\n"), space), std::nullopt);
        QCOMPARE(renamedTo(QString(), space), std::nullopt);
        // The comparison minds upper and lower case, so "work" counts as a new name for "Work".
        QCOMPARE(renamedTo(QStringLiteral("work"), space), std::optional<std::string>("work"));
        // Only the ends are trimmed; the blank between the words stays.
        QCOMPARE(renamedTo(QStringLiteral("  Side project "), space),
                 std::optional<std::string>("Side project"));
    }

    void theColumnsPlaceholderAndFan()
    {
        QCOMPARE(placeholderDescription(false), QStringLiteral("Your Spaces appear here once you make one."));
        QCOMPARE(placeholderDescription(true),
                 QStringLiteral("Select a Space to see its settings and what it keeps separate."));
        // The fan stops at four, so five Spaces give 4, while two give 2.
        QCOMPARE(fanCount(5), std::size_t(4));
        QCOMPARE(fanCount(2), std::size_t(2));
        QCOMPARE(selectionCountText(5), QStringLiteral("5 Spaces selected"));
        // Each step adds 8 to the first number and 26 to the second, with index 1 at zero. Index 3
        // therefore gives 2 × 8 = 16 and 2 × 26 = 52, and index 0 lies one step the other way.
        // Four entries cover the whole fan.
        const std::vector<FanPlacement> expected{{-8, -26}, {0, 0}, {8, 26}, {16, 52}};
        for (std::size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(fanPlacement(i), expected[i]);
    }
};

// This main sets up a QCoreApplication without a GUI, so a test added here must not create
// widgets.
QTEST_GUILESS_MAIN(InspectorRulesTest)
#include "InspectorRulesTest.moc"
