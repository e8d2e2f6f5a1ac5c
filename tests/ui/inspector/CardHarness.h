#pragma once

#include "FixtureBundle.h"
#include "SampleSpaces.h"
#include "SchemeShots.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/foundation/Palette.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/navigation/MainUIState.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <atomic>
#include <functional>
#include <memory>

namespace ovl::test {

// One inspector card on its own, as the inspector's frame makes it: in a column of the
// inspector's width on the card's background, handed the Space as stored whenever the
// frame would hand it, with the user answering dialogs from a script. Over a real state
// in a private world of its own, or over the test's. Main thread.
class CardHarness {
public:
    using Factory = std::function<InspectorCard*(const InspectorContext&)>;

    CardHarness() : m_ownEnv(std::make_unique<TestEnvironment>()), m_ownState(std::make_unique<AppState>())
    {
        m_state = m_ownState.get();
        // Only the tests start builds.
        m_state->prefs().setAutoUpdateSpaces(false);
    }
    explicit CardHarness(AppState& state) : m_state(&state) {}
    ~CardHarness()
    {
        m_host.reset();
        m_inspector.reset();
        m_ownState.reset();
    }
    CardHarness(const CardHarness&) = delete;
    CardHarness& operator=(const CardHarness&) = delete;

    // The private world; only a harness with a state of its own has one.
    TestEnvironment& env() const { return *m_ownEnv; }
    AppState& state() const { return *m_state; }
    ScriptedDialogs& dialogs() { return m_dialogs; }
    MainUIState& ui() { return m_ui; }
    SpaceInspectorState& inspector() const { return *m_inspector; }
    InspectorCard* card() const { return m_card; }
    QWidget& host() const { return *m_host; }
    int builds() const { return m_builds; }

    // Stores `space` as the one Space and makes its card.
    InspectorCard& show(const Factory& factory, const Space& space, int width = 340)
    {
        m_state->setSpaces({space});
        return *make<InspectorCard>(space.id, factory, width);
    }

    // Makes the card of the stored Space with `spaceID`, as wide as the card's content
    // is in an inspector column of `width`, and shows it.
    template <class Card = InspectorCard>
    Card* make(const Uuid& spaceID, const Factory& factory, int width = 340)
    {
        m_host.reset();
        m_inspector = std::make_unique<SpaceInspectorState>(spaceID);
        ActionContext actions{*m_state, m_dialogs, &m_unlocker};
        actions.openLoginItemSettings = [] { return true; };
        m_host = std::make_unique<Frame>();
        auto* column = new QVBoxLayout(m_host.get());
        // The column's padding and the card's around the content.
        column->setContentsMargins(28, 12, 28, 12);
        m_card = factory(InspectorContext{actions, m_ui, *m_inspector});
        column->addWidget(m_card);
        column->addStretch(1);
        followInspectedSpace(*m_state, spaceID, m_card, [this] { redraw(); });
        redraw();
        m_host->setFixedWidth(width);
        m_host->show();
        return qobject_cast<Card*>(m_card);
    }

    void redraw()
    {
        if (const auto space = m_state->spaceWithID(m_inspector->spaceID()))
            m_card->showSpace(*space);
    }

    Space stored() const { return *m_state->spaceWithID(m_inspector->spaceID()); }

    template <class Widget = QAbstractButton> Widget* find(const QString& name) const
    {
        auto* found = m_card->findChild<Widget*>(name);
        if (!found)
            qWarning("no %s in the card", qPrintable(name));
        return found;
    }

    // With OVL_INSPECTOR_SHOTS naming a folder, saves the card there in light and in
    // dark for a person to look at; does nothing otherwise.
    void shoot(const QString& name) const
    {
        if (!m_host)
            return;
        shootInBothSchemes("OVL_INSPECTOR_SHOTS", *m_host, name, [this] {
            // As tall as the card asks at its width, as in the inspector's scrolling column.
            m_host->layout()->activate();
            m_host->setFixedHeight(m_host->hasHeightForWidth() ? m_host->heightForWidth(m_host->width())
                                                               : m_host->sizeHint().height());
            for (int turn = 0; turn < 2; ++turn)
                QCoreApplication::processEvents();
        });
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
        space.source.path = original.write(env().makeFolder("Originals")).string();
        space.build =
            BuildInfo{(env().root() / "Copies" / "Slack.app").string(), "", "1.0", dateAt(1700000000), 7};
        m_state->buildCommands().setBuilder([this](const BuildPlan&, const std::function<void(BuildStep)>&) {
            ++m_builds;
            return BuildInfo{(env().root() / "Copies" / "Slack.app").string(), "", "1.0", currentDate(), 7};
        });
        return space;
    }

    // Whether the state has nothing left to build: no rebuild waits and none runs.
    bool settled() const
    {
        return !m_state->buildCommands().hasScheduledRebuild(m_inspector->spaceID()) &&
               m_state->buildCommands().buildStates().empty();
    }

private:
    // The card's background, as the inspector draws it around a card's content.
    class Frame : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), Palette::cardBackground());
        }
    };

    std::unique_ptr<TestEnvironment> m_ownEnv; // before the state: the state's files live in it
    std::unique_ptr<AppState> m_ownState;
    AppState* m_state = nullptr;
    ScriptedDialogs m_dialogs;
    ScriptedUnlocker m_unlocker;
    MainUIState m_ui;
    std::unique_ptr<SpaceInspectorState> m_inspector;
    std::unique_ptr<QWidget> m_host;
    InspectorCard* m_card = nullptr;
    std::atomic<int> m_builds{0};
};

} // namespace ovl::test
