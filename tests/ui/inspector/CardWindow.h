#pragma once

#include "SchemeShots.h"
#include "ScriptedDialogs.h"

#include "state/AppState.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/navigation/MainUIState.h"

#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace ovl::test {

// One settings card of a Space's inspector on its own in a window as wide as the
// inspector column, redrawn with the Space as stored whenever the Spaces change, as
// the inspector frame does.
class CardWindow {
public:
    using Factory = std::function<InspectorCard*(const InspectorContext&)>;

    CardWindow(AppState& state, const Uuid& spaceID, const Factory& make)
        : m_state(state), m_inspector(spaceID), m_context{ActionContext{state, m_dialogs}, m_ui, m_inspector},
          m_window(std::make_unique<QWidget>())
    {
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(12, 12, 12, 12);
        m_card = make(m_context);
        layout->addWidget(m_card);
        layout->addStretch(1);
        QObject::connect(&state, &AppState::spacesChanged, m_card, [this] { redraw(); });
        redraw();
        m_window->resize(320, m_window->sizeHint().height());
        m_window->show();
    }

    InspectorCard& card() const { return *m_card; }
    ScriptedDialogs& dialogs() { return m_dialogs; }

    template <class T> T* find(const char* name) const
    {
        return m_card->findChild<T*>(QString::fromLatin1(name));
    }

    void redraw()
    {
        if (const auto space = m_state.spaceWithID(m_inspector.spaceID()))
            m_card->showSpace(*space);
    }

    // With OVL_INSPECTOR_SHOTS naming a folder, saves the card there in light and in dark
    // for a person to look at; does nothing otherwise.
    void shoot(const QString& name) const { shootInBothSchemes("OVL_INSPECTOR_SHOTS", *m_window, name); }

private:
    AppState& m_state;
    ScriptedDialogs m_dialogs;
    MainUIState m_ui;
    SpaceInspectorState m_inspector;
    InspectorContext m_context;
    std::unique_ptr<QWidget> m_window;
    InspectorCard* m_card = nullptr;
};

} // namespace ovl::test
