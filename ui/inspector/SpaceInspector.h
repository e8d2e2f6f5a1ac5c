#pragma once

#include "model/lock/Uuid.h"
#include "model/Space.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/StatusCardView.h"
#include "ui/spaces/SpaceActions.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace ovl {

class InspectorSection;
class RefreshScheduler;
class RunningDot;
class SpaceIcon;

// The details of one Space: a scrolling column with a header (the icon tile, the
// name field, what the copy is and whether it runs, Open/Quit, Terminal and the
// Space's action menu), at most one status card about the copy, then the settings
// cards in their titled sections. It keeps no copy of the Space: every redraw looks
// it up by id, and while no Space has the id it shows nothing and does nothing.
class SpaceInspector : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    // `cards` are the settings cards, top to bottom; any number.
    SpaceInspector(SpaceActions actions, MainUIState& ui, std::function<void(SupportDraft)> showSupport,
                   const Uuid& spaceID, const std::vector<InspectorCardSpec>& cards,
                   QWidget* parent = nullptr);

    const Uuid& spaceID() const { return m_inspector->spaceID(); }
    SpaceInspectorState& inspectorState() const { return *m_inspector; }

    // Draws from the state now; every change of what it shows asks for one at the next turn.
    void refresh();

    QScrollArea* scrollArea() const { return m_scroll; }
    QLineEdit* nameField() const { return m_name; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLabel* runStateLabel() const { return m_runState; }
    QPushButton* openQuitButton() const { return m_openQuit; }
    QPushButton* terminalButton() const { return m_terminal; }
    QToolButton* moreButton() const { return m_more; }
    // None while no status card applies.
    StatusCardView* statusCard() const { return m_status; }
    const std::vector<InspectorSection*>& sections() const { return m_sections; }
    const std::vector<InspectorCard*>& cards() const { return m_cards; }

    // Return in the name field: stores a changed name and rebuilds the copy, or shows
    // the stored name again.
    void commitName();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyColors() override;
    QWidget* makeHeader();
    void appear();
    void refreshHeader(const Space& space);
    void refreshStatus(const Space& space);
    void openOrQuit();
    void fillMoreMenu();

    SpaceActions m_actions;
    MainUIState& m_ui;
    StatusActions m_statusActions;
    SpaceInspectorState* m_inspector;
    RefreshScheduler* m_refresh;
    bool m_drawnRunning = false;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_tile = nullptr;
    SpaceIcon* m_icon = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_subtitle = nullptr;
    RunningDot* m_dot = nullptr;
    QLabel* m_runState = nullptr;
    QPushButton* m_openQuit = nullptr;
    QPushButton* m_terminal = nullptr;
    QToolButton* m_more = nullptr;
    QVBoxLayout* m_statusSlot = nullptr;
    StatusCardView* m_status = nullptr;
    std::vector<InspectorSection*> m_sections;
    std::vector<InspectorCard*> m_cards;
};

} // namespace ovl
