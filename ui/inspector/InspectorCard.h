#pragma once

#include "model/lock/Uuid.h"
#include "model/Space.h"
#include "ui/actions/ActionContext.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace ovl {

class MainUIState;

// What one Space's inspector remembers while that Space stays selected, shared by its
// cards. Selecting another Space makes a new inspector, so every field starts afresh.
class SpaceInspectorState : public QObject {
    Q_OBJECT

public:
    explicit SpaceInspectorState(const Uuid& spaceID, QObject* parent = nullptr);

    const Uuid& spaceID() const { return m_spaceID; }

    // The name field's text; reaches the registry only when the user presses Return.
    const QString& name() const { return m_name; }
    void setName(const QString& name);

    // Whether the advanced part of the separation options is open.
    bool showsAdvanced() const { return m_showsAdvanced; }
    void setShowsAdvanced(bool shows);

    // The extra launch arguments as typed; saved on Return only.
    const QString& argumentsText() const { return m_argumentsText; }
    void setArgumentsText(const QString& text);

    // Whether a fingerprint reader can be used now, and whether the enrolled fingers
    // differ from those the Space's lock trusts; written by the lock card's check.
    bool touchIDAvailable() const { return m_touchIDAvailable; }
    bool fingersChanged() const { return m_fingersChanged; }
    void setFingerprintState(bool available, bool changed);

signals:
    void changed();

private:
    Uuid m_spaceID;
    QString m_name;
    bool m_showsAdvanced = false;
    QString m_argumentsText;
    bool m_touchIDAvailable = true;
    bool m_fingersChanged = false;
};

// What every card of the inspector acts through. The inspector outlives its cards.
struct InspectorContext {
    ActionContext actions;
    MainUIState& ui;
    SpaceInspectorState& inspector;

    AppState& state() const { return actions.state; }
};

// The content of one settings card of the inspector. The frame draws the caption and
// the card around it, and hands it the Space as stored now each time anything it shows
// may have changed: the Space list, build states, storage reports, the catalogue or the
// running copies. A card keeps no copy of the Space between calls.
class InspectorCard : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void showSpace(const Space& space) = 0;
};

// One card of the inspector, in the order the inspector shows them.
struct InspectorCardSpec {
    QString title;
    // Between the rows of the card's content.
    int spacing = 10;
    std::function<InspectorCard*(const InspectorContext&)> make;
};

// Every settings card, top to bottom.
std::vector<InspectorCardSpec> inspectorCards();

// Calls `redraw` whenever something the cards show of the Space with `id` may have
// changed: its record, its build, storage and source, the locks, the copies' problems,
// the Sets and the focus, the installed apps and the running copies. The inspector's
// frame follows these for its cards; anything standing in for the frame does the same.
void followInspectedSpace(AppState& state, const Uuid& id, QObject* receiver,
                          const std::function<void()>& redraw);

} // namespace ovl
