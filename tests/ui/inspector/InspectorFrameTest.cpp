/*
 * Drives the inspector column against an AppState and checks it through its widgets. A case stores
 * Spaces in the state and selects them through MainUIState; the container then picks the
 * placeholder, the single inspector or the view for several, and later changes to builds, missing
 * originals and running copies must reach what is already shown. Dialogs are scripted and support
 * drafts are collected, so a click can be followed to its effect without a user. Where a check
 * polls, the change may come through the event loop; where it does not, the change must show at
 * once.
 */
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SampleSpaces.h"
#include "SchemeShots.h"
#include "ScriptedDialogs.h"
#include "StateTestCase.h"

#include "builder/SpaceBuilder.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/Palette.h"
#include "ui/inspector/InspectorContainer.h"
#include "ui/inspector/InspectorSection.h"
#include "ui/inspector/MultiSelectionInspector.h"
#include "ui/inspector/Note.h"
#include "ui/inspector/SpaceInspector.h"
#include "ui/inspector/StatusCardView.h"
#include "ui/navigation/MainUIState.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace ovl;
using InspectorRules::StatusAction;
using InspectorRules::StatusKind;

namespace {

// The build record makes the Space count as built without running a builder, and its path need not
// exist. It carries the current recipe, so the recipe gives no reason to call the copy outdated.
// The two arguments come back later as the text "--one --two".
Space builtSample(const std::string& name, std::int64_t sortIndex = 0)
{
    Space space = test::sampleSpace(name, "Slack", sortIndex);
    space.options.extraArguments = {"--one", "--two"};
    space.build = BuildInfo{"/nowhere/" + name + ".app", "stamp-1", "1.0", test::dateAt(1'700'000'000),
                            SpaceBuilder::kCurrentRecipe};
    return space;
}

// A settings card that notes every Space it was shown.
class ProbeCard : public InspectorCard {
public:
    explicit ProbeCard(const InspectorContext& context) : m_context(context)
    {
        // This has to be a box layout: the frame sets the spacing from the card's spec on it, and
        // a test reads that back through QBoxLayout.
        auto* rows = new QVBoxLayout(this);
        rows->addWidget(new QLabel(QStringLiteral("probe")));
    }
    // Appends instead of overwriting, so a test can read the latest draw with back and can tell
    // from the size that a redraw took place.
    void showSpace(const Space& space) override { shown.push_back(space); }

    std::vector<Space> shown;
    InspectorContext m_context;
};

// A single spec: the section title, the spacing expected on the card's layout, and a factory. The
// factory makes the card without a parent, so the caller has to give it one.
std::vector<InspectorCardSpec> probeCards()
{
    return {
        {QStringLiteral("Probe"), 7, [](const InspectorContext& context) { return new ProbeCard(context); }}};
}

} // namespace

// The inspector column over a real state in a temporary home: which view the
// selection gets, the one Space's frame (header, rename, status card, cards) and the
// bulk actions for several.
class InspectorFrameTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<MainUIState> m_ui;
    std::unique_ptr<test::ScriptedDialogs> m_dialogs;
    // Filled by the callback that the inspectors are given for reports. That callback captures
    // this, so the drafts outlast the inspector that sent them.
    std::vector<SupportDraft> m_drafts;

    // Reads the state and dialogs of the moment, so it must not be called before setUpCase has
    // made them.
    SpaceActions actions() { return SpaceActions{ActionContext{*m_state, *m_dialogs}, {}, {}}; }

    // Shows the column as well as making it, because isVisible is false for the widgets inside a
    // window that was not shown. The container is given *m_ui and is a local of the test that asks
    // for it, so it is destroyed before tearDownCase frees that object.
    std::unique_ptr<InspectorContainer> makeContainer(std::vector<InspectorCardSpec> cards = probeCards())
    {
        auto container = std::make_unique<InspectorContainer>(
            actions(), *m_ui, [this](SupportDraft draft) { m_drafts.push_back(std::move(draft)); },
            std::move(cards));
        container->resize(340, 760);
        container->show();
        return container;
    }

    // Looks the Space up anew, so a check sees what the state holds and not the test's own copy.
    // The tests dereference the result for Spaces they have stored themselves.
    std::optional<Space> stored(const Uuid& id) const { return m_state->spaceWithID(id); }

protected:
    void setUpCase() override
    {
        // Fresh objects drop any selection, scripted answer and recorded panel of an earlier case,
        // so counts such as "one alert" start from zero.
        m_ui = std::make_unique<MainUIState>();
        m_dialogs = std::make_unique<test::ScriptedDialogs>();
        m_drafts.clear();
    }
    void tearDownCase() override
    {
        // Lets queued events run while the objects they may use still exist; after the reset they
        // would find m_ui gone.
        QTest::qWait(0);
        m_ui.reset();
    }

private slots:
    void sectionsAndNotesSpanTheColumnWithTheContentAtTheLeadingEdge()
    {
        // A plain widget with a vertical layout takes the place of the column, so the widths
        // measured below come from the section and the notes themselves. The layout makes it the
        // parent of the views, which are deleted with it.
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        auto* narrow = new QLabel(QStringLiteral("x"));
        auto* section = new InspectorSection(QStringLiteral("Look"), narrow);
        // One note without a symbol and one with: the first fixes where the content starts, the
        // second shows that a symbol moves it.
        auto* plain = new Note(std::nullopt, Note::Tint::blue, new QLabel(QStringLiteral("y")));
        auto* marked = new Note(QStringLiteral("clock.arrow.circlepath"), Note::Tint::orange,
                                new QLabel(QStringLiteral("z")));
        for (QWidget* view :
             {static_cast<QWidget*>(section), static_cast<QWidget*>(plain), static_cast<QWidget*>(marked)})
            layout->addWidget(view);
        column.resize(320, 400);
        column.show();
        // Not every platform reports a window as exposed, so being visible is accepted too.
        QVERIFY(QTest::qWaitForWindowExposed(&column) || column.isVisible());

        const QMargins margins = layout->contentsMargins();
        // The margins come from the style and are therefore read, not assumed. With 9 on each
        // side, for example, 320 would leave 302.
        const int width = column.width() - margins.left() - margins.right();
        QCOMPARE(section->width(), width);
        QCOMPARE(section->card()->width(), width);
        QCOMPARE(plain->width(), width);
        QCOMPARE(marked->width(), width);
        // Content keeps to the padded leading edge; a symbol comes before it.
        QCOMPARE(narrow->mapTo(section->card(), QPoint()).x(), InspectorSection::kPadding);
        QCOMPARE(plain->content()->x(), Note::kPadding);
        // A lower bound: the content must start more than 10 pixels past the padding, which leaves
        // the symbol's exact size open.
        QVERIFY(marked->content()->x() > Note::kPadding + 10);
        QCOMPARE(Note::colors(Note::Tint::orange).fill, Palette::orangeSoft());
        QCOMPARE(Note::colors(Note::Tint::blue).symbol, Palette::blue());
    }

    void aStatusDetailQuotingAnAppsOutputWrapsWithinTheColumn()
    {
        // The long path has no blanks, so word wrap alone would find no place to break it, and the
        // label would ask for the width of the whole run.
        const QString output = QStringLiteral(
            "It quit as soon as it started (exit status 1).\n[24651:24651:1218/042010.936693:ERROR:content/"
            "browser/zygote_host/zygote_host_impl_linux.cc:103] /home/someone/.local/share/Ombrivel/Spaces/"
            "Chromium-Web-Browser-Work/Data/Default/Local_Storage/leveldb");
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        // The fields are filled by position: kind, symbol, tint, headline, detail and buttons, of
        // which there are none here.
        auto* card = new StatusCardView({StatusKind::failure,
                                         QStringLiteral("exclamationmark.triangle.fill"),
                                         Note::Tint::orange,
                                         QStringLiteral("The copy closed right after opening"),
                                         output,
                                         {}},
                                        {});
        layout->addWidget(card);
        column.resize(300, 400);
        column.show();
        // Uses the 300 that was asked for, not the column's width afterwards. A card with too
        // large a minimum would stretch the column, and measuring against the stretched width
        // would hide that.
        const int inside = 300 - layout->contentsMargins().left() - layout->contentsMargins().right();
        QVERIFY2(card->minimumSizeHint().width() <= inside,
                 qPrintable(QString::number(card->minimumSizeHint().width())));
        QCOMPARE(card->width(), inside);
        // What is read out is the text as the app wrote it.
        const auto* detail = card->findChild<QLabel*>(QStringLiteral("statusDetail"));
        QVERIFY(detail);
        QCOMPARE(detail->accessibleName(), output);
        // Zero-width spaces (U+200B) may be put into the drawn text as places to break. Without
        // them the text must equal the output character for character, newline included.
        QCOMPARE(detail->text().remove(QChar(0x200B)), output);
    }

    void theColumnShowsWhatTheSelectionNames()
    {
        // Made while no Space is stored, so the first text is the one for an empty state. From
        // here on the container has to follow each change by itself.
        const auto container = makeContainer();
        QVERIFY(container->placeholder()->isVisible());
        QCOMPARE(container->placeholderDescription()->text(),
                 QStringLiteral("Your Spaces appear here once you make one."));

        std::vector<Space> spaces;
        for (const char* name : {"Work", "Home", "Client", "Family", "Side"})
            spaces.push_back(builtSample(name, static_cast<std::int64_t>(spaces.size())));
        m_state->setSpaces(spaces);
        // Read without a wait, so the text has to change during setSpaces.
        QCOMPARE(container->placeholderDescription()->text(),
                 QStringLiteral("Select a Space to see its settings and what it keeps separate."));

        // An id whose Space is gone is dropped: one Space left gets the details.
        m_ui->setSelection({spaces[0].id, Uuid::random()});
        // The pointer is null while another view is shown, so it is checked before it is used.
        QVERIFY(container->spaceInspector());
        QCOMPARE(container->spaceInspector()->spaceID(), spaces[0].id);
        QVERIFY(container->spaceInspector()->isVisible());
        QVERIFY(!container->placeholder()->isVisible());

        // Another Space gets a fresh inspector, with nothing of the last one's state.
        container->spaceInspector()->inspectorState().setShowsAdvanced(true);
        m_ui->setSelection({spaces[1].id});
        // The inspector is asked for again after the switch, because a pointer kept from before
        // would refer to the one that was replaced.
        QCOMPARE(container->spaceInspector()->spaceID(), spaces[1].id);
        QVERIFY(!container->spaceInspector()->inspectorState().showsAdvanced());

        std::set<Uuid> all;
        for (const Space& space : spaces)
            all.insert(space.id);
        // All five ids belong to stored Spaces, so the single inspector gives way. The earlier
        // pair of ids had one stored Space and kept the details.
        m_ui->setSelection(all);
        QVERIFY(!container->spaceInspector());
        QVERIFY(container->multiSelection());
        QCOMPARE(container->multiSelection()->countLabel()->text(), QStringLiteral("5 Spaces selected"));
        QCOMPARE(container->multiSelection()->spaces().size(), std::size_t(5));

        // Deleting the one selected Space leaves the placeholder.
        m_ui->setSelection({spaces[2].id});
        QVERIFY(container->spaceInspector());
        // The selection still names the removed Space; it is the change of Spaces that makes the
        // container let its inspector go. Two Spaces remain, so the text asks for a selection
        // instead of speaking of a first Space.
        m_state->setSpaces({spaces[0], spaces[1]});
        QVERIFY(!container->spaceInspector());
        QVERIFY(container->placeholder()->isVisible());
        QCOMPARE(container->placeholderDescription()->text(),
                 QStringLiteral("Select a Space to see its settings and what it keeps separate."));
    }

    void theFrameFramesEveryCardAndRedrawsItWithTheStoredSpace()
    {
        const Space work = builtSample("Work");
        m_state->setSpaces({work});
        m_ui->setSelection({work.id});
        // The selection is already in place when the container is made, so this also covers
        // picking it up on construction.
        const auto container = makeContainer();
        SpaceInspector* inspector = container->spaceInspector();
        QVERIFY(inspector);
        QCOMPARE(inspector->sections().size(), std::size_t(1));
        QCOMPARE(inspector->sections().front()->title(), QStringLiteral("Probe"));
        // The cast holds because probeCards makes nothing but ProbeCard objects.
        auto* card = static_cast<ProbeCard*>(inspector->cards().front());
        QCOMPARE(qobject_cast<QBoxLayout*>(card->layout())->spacing(), 7);
        QVERIFY(card->isVisible());
        QCOMPARE(card->shown.back(), work);

        // Each change the card may show comes back as the Space stored now.
        Space renamed = work;
        renamed.colorHex = "E5484D";
        m_state->replaceSpace(renamed);
        // The signal is sent by hand after replaceSpace. The check after it polls, so a redraw
        // that is put off to the event loop counts as well.
        emit m_state->spacesChanged();
        QTRY_COMPARE(card->shown.back().colorHex, std::string("E5484D"));
        // A build state leaves the stored Space as it is, so the redraw can be seen only in the
        // number of calls. The count is taken beforehand, and more is asked for, not exactly one
        // more.
        const std::size_t before = card->shown.size();
        m_state->buildCommands().setBuildStates({{work.id, BuildState::building(BuildStep::icon)}});
        QTRY_VERIFY(card->shown.size() > before);

        // Without its Space the frame draws nothing.
        SpaceInspector orphan(actions(), *m_ui, {}, Uuid::random(), probeCards());
        // The random id belongs to no stored Space. The card is made all the same, but it is never
        // handed a Space to show.
        orphan.show();
        QVERIFY(orphan.scrollArea()->isHidden());
        QVERIFY(static_cast<ProbeCard*>(orphan.cards().front())->shown.empty());
        // And with no cards at all the header still shows.
        SpaceInspector bare(actions(), *m_ui, {}, work.id, {});
        bare.show();
        QVERIFY(bare.cards().empty());
        QVERIFY(bare.nameField()->isVisible());
    }

    void appearingFillsTheFieldsAndMeasuresTheSpace()
    {
        const Space work = builtSample("Work");
        m_state->setSpaces({work});
        SpaceInspector inspector(actions(), *m_ui, {}, work.id, probeCards());
        // The fields stay empty between construction and show; filling them is part of appearing.
        QVERIFY(inspector.nameField()->text().isEmpty());
        inspector.show();
        QCOMPARE(inspector.nameField()->text(), QStringLiteral("Work"));
        QCOMPARE(inspector.inspectorState().argumentsText(), QStringLiteral("--one --two"));
        // The measuring finishes later, so its entry is awaited. Its presence is what counts here,
        // not the size it gives.
        QTRY_VERIFY(m_state->storage().count(work.id) == 1);
        QCOMPARE(inspector.subtitleLabel()->text(), QStringLiteral("Slack 1.0 \u00B7 Native Linux app"));
        QCOMPARE(inspector.runStateLabel()->text(), QStringLiteral("Not running"));
        QCOMPARE(inspector.openQuitButton()->text(), QStringLiteral("Open"));
        QCOMPARE(inspector.moreButton()->accessibleName(), QStringLiteral("More actions"));
        // A built Space with nothing to report has no status card, and the pointer is then null.
        QVERIFY(!inspector.statusCard());
    }

    void returnStoresOnlyAChangedName()
    {
        const Space work = builtSample("Work");
        m_state->setSpaces({work});
        SpaceInspector inspector(actions(), *m_ui, {}, work.id, {});
        inspector.show();
        QLineEdit* field = inspector.nameField();

        // Leaving the field stores nothing.
        field->setFocus();
        // Selecting everything makes the typed text replace the name instead of joining it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Elsewhere"));
        field->clearFocus();
        QCOMPARE(stored(work.id)->name, std::string("Work"));

        field->selectAll();
        // Trimmed, this is the stored name and so no change. The field goes back to "Work", and
        // comparing the whole Space shows that it was not marked for a rebuild either.
        QTest::keyClicks(field, QStringLiteral("  Work  "));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("Work"));
        QCOMPARE(*stored(work.id), work);

        field->selectAll();
        // Differs from the stored name in case alone, which does count as a change. It is stored
        // without the trailing blank, and the Space is marked for a rebuild.
        QTest::keyClicks(field, QStringLiteral("work "));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(stored(work.id)->name, std::string("work"));
        QVERIFY(stored(work.id)->needsRebuild);
        QCOMPARE(field->text(), QStringLiteral("work ")); // kept as typed
        // Saved: a state reading the registry afresh has the new name.
        AppState reloaded;
        QCOMPARE(reloaded.spaceWithID(work.id)->name, std::string("work"));
    }

    void theStatusCardAndOpenButtonFollowTheBuild()
    {
        const Space work = builtSample("Work");
        m_state->setSpaces({work});
        SpaceInspector inspector(actions(), *m_ui, [this](SupportDraft draft) { m_drafts.push_back(draft); },
                                 work.id, {});
        inspector.show();

        m_state->buildCommands().setBuildStates({{work.id, BuildState::building(BuildStep::sign)}});
        QTRY_VERIFY(inspector.statusCard());
        QCOMPARE(inspector.statusCard()->card().kind, StatusKind::progress);
        QVERIFY(!inspector.openQuitButton()->isEnabled());

        // The first text is the message, the second the log. Copy Details puts the log alone on
        // the clipboard, while the report carries both with a blank line between them.
        m_state->buildCommands().setBuildStates(
            {{work.id, BuildState::failed("Disk full", "copy failed at 10:00")}});
        QTRY_COMPARE(inspector.statusCard()->card().kind, StatusKind::failure);
        QVERIFY(inspector.openQuitButton()->isEnabled());
        inspector.statusCard()->button(StatusAction::copyDetails)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copy failed at 10:00"));
        inspector.statusCard()->button(StatusAction::reportProblem)->click();
        QCOMPARE(m_drafts.size(), std::size_t(1));
        QCOMPARE(m_drafts.front().log, std::optional<std::string>("Disk full\n\ncopy failed at 10:00"));
        QCOMPARE(m_drafts.front().spaceID, std::optional(work.id));

        // An empty log leaves nothing to copy, so the lookup of that button gives null. The card
        // is fetched through the inspector again because a new state may have replaced it.
        m_state->buildCommands().setBuildStates({{work.id, BuildState::failed("Gone", "")}});
        QTRY_VERIFY(!inspector.statusCard()->button(StatusAction::copyDetails));

        // The original is missing: cancelling the Locate panel changes nothing.
        m_state->buildCommands().setBuildStates({});
        // This reaches the card only because the failed build was cleared first: a failure
        // outranks a missing original.
        m_state->setMissingSources({work.id});
        QTRY_COMPARE(inspector.statusCard()->card().kind, StatusKind::missingSource);
        // The answer must be scripted before the click that opens the panel; nullopt stands for
        // cancelling.
        m_dialogs->willChoose(std::nullopt);
        inspector.statusCard()->button(StatusAction::locate)->click();
        QTRY_COMPARE(m_dialogs->panels.size(), std::size_t(1));
        QCOMPARE(m_dialogs->panels.front().title, QStringLiteral("Where is Slack?"));
        QCOMPARE(*stored(work.id), work);
        QCOMPARE(m_state->missingSources(), std::set<Uuid>{work.id});

        m_state->setMissingSources({});
        QTRY_VERIFY(!inspector.statusCard());
    }

    void theRunStateAndQuitFollowTheCopy()
    {
        const Space work = builtSample("Work");
        m_state->setSpaces({work});
        SpaceInspector inspector(actions(), *m_ui, {}, work.id, {});
        inspector.show();
        // The handle is kept to the end, because the last check waits on it for the copy to exit.
        const auto copy = test::startRunningCopy(*m_state, work);
        QVERIFY(copy);
        QTRY_COMPARE(inspector.runStateLabel()->text(), QStringLiteral("Running"));
        QCOMPARE(inspector.openQuitButton()->text(), QStringLiteral("Quit"));

        // Stands in for the real measuring, so the text does not depend on the process: 3 × 1024 ×
        // 1024 bytes read as "3 MB". The id is captured by value because the monitor calls the
        // function after this statement has ended.
        m_state->running().setMeasure([id = work.copyBundleID()](const RunningMonitor::BundlePaths&) {
            return RunningMonitor::MemoryMap{{id, std::uint64_t(3) * 1024 * 1024}};
        });
        m_state->running().sampleMemory();
        QTRY_COMPARE(inspector.runStateLabel()->text(), QStringLiteral("Running \u00B7 3 MB"));

        inspector.openQuitButton()->click();
        // A result within 5 seconds shows that the click on Quit reached the process and ended it.
        QVERIFY(copy->wait(std::chrono::seconds(5)).has_value());
    }

    void oneSpaceAndSeveralAsDrawn()
    {
        std::vector<Space> spaces;
        for (const char* name : {"Work", "Home", "Client", "Family", "Side"})
            spaces.push_back(builtSample(name, static_cast<std::int64_t>(spaces.size())));
        spaces[1].colorHex = "2FA37A";
        spaces[2].colorHex = "8A6BE0";
        m_state->setSpaces(spaces);
        // The selected Space gets a failed build so that a status card is there and the order of
        // all three blocks can be compared.
        m_state->buildCommands().setBuildStates(
            {{spaces[0].id, BuildState::failed("The copy couldn’t be signed.", "codesign: no identity")}});
        m_ui->setSelection({spaces[0].id});
        const auto container = makeContainer();
        SpaceInspector* inspector = container->spaceInspector();
        QVERIFY(inspector);
        QTRY_VERIFY(inspector->statusCard());
        // Header, then the status card, then the settings, all inside the column's width.
        QWidget* body = inspector->scrollArea()->widget();
        // Maps into the scrolled body, not the window, so the scroll position has no effect. The y
        // value grows downwards, so the smaller one is higher up.
        const auto top = [body](QWidget* view) { return view->mapTo(body, QPoint()).y(); };
        QVERIFY(top(inspector->openQuitButton()) < top(inspector->statusCard()));
        QVERIFY(top(inspector->statusCard()) < top(inspector->sections().front()));
        // Nothing wider than the column: it scrolls only up and down.
        QTRY_VERIFY(body->width() <= inspector->scrollArea()->viewport()->width());
        test::shootInBothSchemes("OVL_INSPECTOR_SHOTS", *container, QStringLiteral("inspector-one"));

        std::set<Uuid> all;
        for (const Space& space : spaces)
            all.insert(space.id);
        m_ui->setSelection(all);
        QVERIFY(container->multiSelection());
        // Lets waiting layout and paint events through before the fan is grabbed.
        QCoreApplication::processEvents();
        // The fan is drawn: its middle is not the bare background.
        const QImage fan = container->multiSelection()->fan()->grab().toImage();
        QVERIFY(fan.pixelColor(fan.width() / 2, fan.height() / 2) != fan.pixelColor(2, 2));
        test::shootInBothSchemes("OVL_INSPECTOR_SHOTS", *container, QStringLiteral("inspector-several"));
    }

    void bulkActionsSkipWhatTheyCannotActOn()
    {
        const Space running = builtSample("Running", 0);
        const Space idle = builtSample("Idle", 1);
        m_state->setSpaces({running, idle});
        const auto copy = test::startRunningCopy(*m_state, running);
        QVERIFY(copy);
        // Made directly from the two Spaces, so neither the container nor the selection plays a
        // part.
        MultiSelectionInspector multi(ActionContext{*m_state, *m_dialogs}, {running, idle});
        multi.show();

        // Rebuild leaves the running copy alone.
        multi.button(QStringLiteral("Rebuild"))->click();
        // The rebuild may leave one of three traces on the idle Space: a build state, a mark for
        // later, or a missing original. Which one does not matter, only that the Space was acted
        // on.
        QTRY_VERIFY(m_state->buildCommands().buildStates().count(idle.id) == 1 ||
                    stored(idle.id)->needsRebuild || m_state->missingSources().count(idle.id) == 1);
        // Checked after the idle Space was dealt with, so that finding no state here means the
        // running one was passed over, not that its turn was still to come.
        QCOMPARE(m_state->buildCommands().buildStates().count(running.id), std::size_t(0));
        QVERIFY(!stored(running.id)->needsRebuild);

        // Quit All asks the running copy to quit and passes over the idle one.
        multi.button(QStringLiteral("Quit All"))->click();
        // Waiting for the exit also means that no copy is running when the Spaces are deleted
        // next.
        QVERIFY(copy->wait(std::chrono::seconds(5)).has_value());

        // Delete… asks once for both.
        m_dialogs->willAnswer(0);
        // The scripted answer 0 is the one that confirms. Both Spaces go although a single alert
        // was shown.
        multi.button(QStringLiteral("Delete\u2026"))->click();
        QTRY_VERIFY(m_state->spaces().empty());
        QCOMPARE(m_dialogs->alerts.size(), std::size_t(1));
    }
};

QTEST_MAIN(InspectorFrameTest)
#include "InspectorFrameTest.moc"
