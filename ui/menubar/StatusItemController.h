#pragma once

#include "platform/TrayBackend.h"
#include "ui/menubar/MenuBarPanel.h"
#include "ui/menubar/StatusButton.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace ovl {

class AppState;
class PanelPopover;
class SpaceListModel;

// Ombrivel's item in the desktop's tray: its icon with the number of running
// Spaces, a tooltip that says how many are open, and the menu-bar panel in a popover
// that any click on the item opens. Created once at start-up; main thread only.
class StatusItemController : public QObject {
    Q_OBJECT

public:
    // The item in `tray` (the desktop's own for the running program); its panel lists
    // `spaces`, reads the rest from their state and opens what it offers through
    // `actions`.
    StatusItemController(SpaceListModel& spaces, MenuBarPanel::Actions actions, platform::TrayBackend& tray,
                         QObject* parent = nullptr);
    ~StatusItemController() override;

    // Whether the panel is open, process-wide; the state's memory watching follows it.
    static bool isPanelOpen() { return s_isPanelOpen; }

    // Adds the item, or takes it away, as the show-in-menu-bar preference says, and
    // draws it.
    void refresh();
    // Draws the icon, count and tooltip from the running copies, the builds and the
    // count preference.
    void updateButton();
    // The item's click: closes an open panel, else opens it.
    void toggle();
    void showPopover();
    // After every close of the popover, however it closed.
    void popoverDidClose();

    bool hasItem() const { return m_item != nullptr; }
    // The item in the tray; none while it is hidden.
    platform::TrayBackend::Item* item() const { return m_item.get(); }
    // What the item shows now; none while there is no item.
    const std::optional<StatusButton>& button() const { return m_button; }
    PanelPopover& popover() const { return *m_popover; }
    MenuBarPanel& panel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void configureItem();
    void scheduleButtonUpdate();

    static inline bool s_isPanelOpen = false;

    AppState& m_state;
    SpaceListModel& m_spaces;
    MenuBarPanel::Actions m_actions; // until the panel is built
    platform::TrayBackend& m_tray;
    std::unique_ptr<platform::TrayBackend::Item> m_item;
    std::optional<StatusButton> m_button;
    std::unique_ptr<PanelPopover> m_popover;
    MenuBarPanel* m_panel = nullptr;
    bool m_updatePending = false;
};

} // namespace ovl
