#pragma once

#include "ui/foundation/SchemeAware.h"
#include "ui/inspector/InspectorCard.h"

class QLabel;

namespace ovl {

class BadgePicker;
class ColorSwatchPicker;
class SettingSwitchRow;

// How a Space is told apart from its siblings: its colour, the badge and the ring of
// its Dock icon, and the strip in its windows' title bars. All of them are baked into
// the copy, so every change is stored with a rebuild, which waits for a pause in the
// user's changes (or for the running copy to quit).
class LookSection : public SchemeColored<InspectorCard> {
    Q_OBJECT

public:
    explicit LookSection(const InspectorContext& context, QWidget* parent = nullptr);

    void showSpace(const Space& space) override;

    ColorSwatchPicker* colours() const { return m_colours; }
    BadgePicker* badgePicker() const { return m_badge; }
    SettingSwitchRow* ringRow() const { return m_ring; }
    SettingSwitchRow* titleBarRow() const { return m_titleBar; }

private:
    // Changes one field of the Space as stored now and stores it for a rebuild.
    void store(const std::function<void(Space&)>& change);
    void applyColors() override;

    AppState& m_state;
    Uuid m_spaceID;
    QLabel* m_colourCaption;
    ColorSwatchPicker* m_colours;
    QLabel* m_badgeCaption;
    BadgePicker* m_badge;
    SettingSwitchRow* m_ring;
    SettingSwitchRow* m_titleBar;
};

} // namespace ovl
