#pragma once

#include "FixtureBundle.h"
#include "SampleSpaces.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/foundation/Appearance.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/navigation/MainUIState.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace ovl::test {

// One inspector card alone, over a real state in a private world: the card gets the
// Space as stored each time the state changes, as the inspector's frame hands it.
class CardHarness {
public:
    using Factory = InspectorCard* (*)(const InspectorContext&);

    CardHarness() : state(std::make_unique<AppState>())
    {
        // Only the tests start builds.
        state->prefs().setAutoUpdateSpaces(false);
    }
    ~CardHarness()
    {
        host.reset();
        inspector.reset();
        state.reset();
    }

    // Stores `space` and makes the card for it, as wide as the card's content is in
    // an inspector column of `width`.
    InspectorCard& show(Factory make, const Space& space, int width = 340)
    {
        state->setSpaces({space});
        inspector = std::make_unique<SpaceInspectorState>(space.id);
        host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(host.get());
        // The column's padding and the card's around the content.
        column->setContentsMargins(28, 12, 28, 12);
        card = make(InspectorContext{ActionContext{*state, dialogs, &unlocker}, ui, *inspector});
        column->addWidget(card);
        column->addStretch(1);
        for (auto signal :
             {&AppState::spacesChanged, &AppState::storageChanged, &AppState::buildStatesChanged})
            QObject::connect(state.get(), signal, card, [this] { redraw(); });
        redraw();
        host->setFixedWidth(width);
        host->show();
        return *card;
    }

    void redraw()
    {
        if (const auto space = state->spaceWithID(inspector->spaceID()))
            card->showSpace(*space);
    }

    Space stored() const { return *state->spaceWithID(inspector->spaceID()); }

    template <class Widget = QAbstractButton> Widget* find(const QString& name) const
    {
        auto* found = card->findChild<Widget*>(name);
        if (!found)
            qWarning("no %s in the card", qPrintable(name));
        return found;
    }

    // With OVL_CARD_SHOTS naming a folder, keeps pictures of the card there to look at,
    // light and dark.
    void shoot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("OVL_CARD_SHOTS");
        if (folder.isEmpty())
            return;
        host->adjustSize();
        // A window is not fitted to the height its content needs at its width by itself.
        host->resize(host->width(), host->layout()->totalHeightForWidth(host->width()));
        QTest::qWait(20);
        host->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        applyAppearance(AppearanceMode::Dark);
        QTest::qWait(20);
        host->grab().save(QDir(folder).filePath(name + QStringLiteral("-dark.png")));
        applyAppearance(AppearanceMode::Light);
    }

    // A Space that was built from an original app that is still there, whose builds
    // the state counts instead of making them.
    Space builtSpace(const std::string& name, AppEngine engine = AppEngine::Native)
    {
        FixtureBundle original;
        original.bundleName = "Slack";
        original.bundleID = "com.example.slack";
        Space space = sampleSpace(name);
        space.engine = engine;
        space.source.path = original.write(env.makeFolder("Originals")).string();
        space.build =
            BuildInfo{(env.root() / "Copies" / "Slack.app").string(), "", "1.0", dateAt(1700000000), 7};
        state->setBuilder([this](const BuildPlan&, const std::function<void(BuildStep)>&) {
            ++builds;
            return BuildInfo{(env.root() / "Copies" / "Slack.app").string(), "", "1.0", currentDate(), 7};
        });
        return space;
    }

    // Whether the state has nothing left to build: no rebuild waits and none runs.
    bool settled() const
    {
        return !state->hasScheduledRebuild(inspector->spaceID()) && state->buildStates().empty();
    }

    TestEnvironment env; // before the state: the state's files live in it
    std::unique_ptr<AppState> state;
    ScriptedDialogs dialogs;
    ScriptedUnlocker unlocker;
    MainUIState ui;
    std::unique_ptr<SpaceInspectorState> inspector;
    std::unique_ptr<QWidget> host;
    InspectorCard* card = nullptr;
    std::atomic<int> builds{0};
};

} // namespace ovl::test
