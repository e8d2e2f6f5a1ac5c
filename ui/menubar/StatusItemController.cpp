#include "ui/menubar/StatusItemController.h"

#include "builder/AppCatalog.h"
#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/Palette.h"
#include "ui/menubar/MenuBarIcon.h"
#include "ui/menubar/MenuBarPanel.h"
#include "ui/menubar/PanelPopover.h"
#include "ui/models/SpaceListModel.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QScreen>

#include <algorithm>

namespace ovl {

StatusItemController::StatusItemController(SpaceListModel& spaces, MenuBarPanel::Actions actions,
                                           platform::TrayBackend& tray, QObject* parent)
    : QObject(parent), m_state(spaces.state()), m_spaces(spaces), m_actions(std::move(actions)), m_tray(tray),
      m_popover(std::make_unique<PanelPopover>())
{
    connect(m_popover.get(), &PanelPopover::closed, this, &StatusItemController::popoverDidClose);

    refresh();
    // Exactly what the button shows besides the item itself.
    const auto changed = [this] { scheduleButtonUpdate(); };
    follow(this, changed)
        .on(m_state.running(), &RunningMonitor::runningChanged)
        .on(m_state.prefs(), &Preferences::menuBarShowsCountChanged)
        .on(m_state, &AppState::buildStatesChanged);
    // The icon is drawn in the text colour, which changes with light and dark; the
    // popover, a widget, hears of every change of the application's palette.
    m_popover->installEventFilter(this);
}

MenuBarPanel& StatusItemController::panel()
{
    // Built when first asked for, not at start-up: a row for every Space is work the
    // main window should not wait for. Built once, so that what the user typed into
    // it lasts for the run.
    if (!m_panel) {
        QPointer<StatusItemController> self(this);
        m_panel = new MenuBarPanel(m_spaces, std::move(m_actions), [self] {
            if (self)
                self->m_popover->close();
        });
        m_popover->setContent(m_panel);
    }
    return *m_panel;
}

bool StatusItemController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_popover.get() && event->type() == QEvent::PaletteChange && m_item) {
        m_button.reset();
        scheduleButtonUpdate();
    }
    return QObject::eventFilter(watched, event);
}

StatusItemController::~StatusItemController()
{
    // The popover closing on its way out is no close the state needs to hear of, but
    // the panel is no longer open.
    m_popover->removeEventFilter(this);
    disconnect(m_popover.get(), nullptr, this, nullptr);
    if (m_popover->isShown())
        s_isPanelOpen = false;
}

void StatusItemController::refresh()
{
    if (m_state.prefs().showInMenuBar()) {
        if (!m_item)
            configureItem();
        updateButton();
    } else if (m_item) {
        if (m_popover->isShown())
            m_popover->close();
        m_item.reset();
        m_button.reset();
    }
}

void StatusItemController::configureItem()
{
    QPointer<StatusItemController> self(this);
    m_item = m_tray.addItem([self] {
        if (self)
            self->toggle();
    });
}

void StatusItemController::scheduleButtonUpdate()
{
    // Several changes before the update runs are drawn by that one update.
    if (m_updatePending)
        return;
    m_updatePending = true;
    QPointer<StatusItemController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            self->m_updatePending = false;
            self->updateButton();
        },
        Qt::QueuedConnection);
}

void StatusItemController::updateButton()
{
    if (!m_item)
        return;
    const auto& states = m_state.buildCommands().buildStates();
    const bool building = std::any_of(states.begin(), states.end(),
                                      [](const auto& entry) { return entry.second.isBuilding(); });
    StatusButton button =
        StatusButton::make(m_state.running().running().size(), building, m_state.prefs().menuBarShowsCount());
    if (button == m_button)
        return;
    // A panel's colour is not Ombrivel's to know (a light theme's text colour vanishes on
    // the dark bars many desktops have): white on the accent's plate reads on both.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    QIcon icon;
    for (const int height : {16, 22, 24, 32, 48})
        icon.addPixmap(drawMenuBarIcon(button, Qt::white, height, ratio, Palette::accent()));
    m_item->setIcon(icon);
    m_item->setToolTip(button.toolTip);
    m_button = std::move(button);
}

void StatusItemController::toggle()
{
    if (m_popover->isShown())
        m_popover->close();
    else
        showPopover();
}

void StatusItemController::showPopover()
{
    if (!m_item)
        return;
    m_state.catalog().refreshIfStale();
    s_isPanelOpen = true;
    m_state.setMenuBarPanelOpen(true);
    panel();
    m_popover->showBelow(m_item->geometry());
}

void StatusItemController::popoverDidClose()
{
    s_isPanelOpen = false;
    m_state.setMenuBarPanelOpen(false);
}

} // namespace ovl
