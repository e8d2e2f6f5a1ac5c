#pragma once

#include "SchemeShots.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"

#include "state/AppState.h"
#include "ui/foundation/Palette.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/navigation/MainUIState.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace ovl::test {

// One Space's inspector card made on its own, as the frame makes it: a real state over
// a private HOME and support root, the program's view state, and the user answering
// dialogs from a script. Main thread.
class StandaloneCard {
public:
    StandaloneCard() : m_env(std::make_unique<TestEnvironment>()), m_state(std::make_unique<AppState>()) {}
    ~StandaloneCard()
    {
        delete m_frame;
        m_inspector.reset();
        m_state.reset();
    }

    TestEnvironment& env() { return *m_env; }
    AppState& state() { return *m_state; }
    ScriptedDialogs& dialogs() { return m_dialogs; }
    MainUIState& ui() { return m_ui; }

    // Makes the card for the Space with `spaceID` in a card-like frame 300 wide and
    // shows it; the frame owns it.
    template <class Card> Card* make(const Uuid& spaceID, InspectorCard* (*factory)(const InspectorContext&))
    {
        delete m_frame;
        m_inspector = std::make_unique<SpaceInspectorState>(spaceID);
        ActionContext actions{*m_state, m_dialogs};
        actions.openLoginItemSettings = [] { return true; };
        InspectorCard* card = factory(InspectorContext{actions, m_ui, *m_inspector});
        m_frame = new Frame;
        m_frame->setFixedWidth(300);
        auto* column = new QVBoxLayout(m_frame);
        column->setContentsMargins(12, 12, 12, 12);
        column->addWidget(card);
        m_frame->show();
        auto* typed = qobject_cast<Card*>(card);
        if (const auto space = m_state->spaceWithID(spaceID))
            typed->showSpace(*space);
        return typed;
    }

    // Saves the framed card in light and dark as <name>-light.png and <name>-dark.png
    // in $OVL_INSPECTOR_SHOTS, when that is set.
    void shoot(const QString& name) const
    {
        if (!m_frame)
            return;
        shootInBothSchemes("OVL_INSPECTOR_SHOTS", *m_frame, name, [this] {
            // As tall as the card asks at its width, as in the inspector's scrolling column.
            m_frame->layout()->activate();
            m_frame->setFixedHeight(m_frame->hasHeightForWidth() ? m_frame->heightForWidth(m_frame->width())
                                                                 : m_frame->sizeHint().height());
            for (int turn = 0; turn < 2; ++turn)
                QCoreApplication::processEvents();
        });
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

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppState> m_state;
    ScriptedDialogs m_dialogs;
    MainUIState m_ui;
    std::unique_ptr<SpaceInspectorState> m_inspector;
    QWidget* m_frame = nullptr;
};

} // namespace ovl::test
