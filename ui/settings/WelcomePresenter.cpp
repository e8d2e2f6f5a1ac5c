/*
 * Keeps the welcome sheet in step with the navigation state's flag, opening one when it is set,
 * rejecting it when it is cleared, and recording every finish.
 */
#include "ui/settings/WelcomePresenter.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/foundation/SheetPresentation.h"
#include "ui/navigation/MainUIState.h"
#include "ui/settings/WelcomeView.h"

namespace ovl {

WelcomePresenter::WelcomePresenter(AppState& state, MainUIState& ui, QWidget* host,
                                   std::function<void()> newSpace, QObject* parent)
    : QObject(parent), m_state(state), m_ui(ui), m_host(host), m_newSpace(std::move(newSpace))
{
    connect(&m_ui, &MainUIState::showsWelcomeChanged, this, [this] { present(); });
    // Covers a flag that was already set before the connection existed.
    present();
}

WelcomePresenter::~WelcomePresenter()
{
    // The sheet's parent is the host's window, not this object, so it is deleted here; m_sheet is
    // null if the window went first.
    delete m_sheet;
}

void WelcomePresenter::present()
{
    if (!m_ui.showsWelcome()) {
        // Asked away (the New Space sheet takes its place): it closes as if dismissed.
        if (m_sheet)
            m_sheet->reject();
        return;
    }
    if (m_sheet)
        return;
    auto* sheet = new WelcomeView(m_state, m_newSpace, m_host ? m_host->window() : nullptr);
    presentAsSheet(*sheet, m_host);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // Cleared before closed(), which resets the flag and can lead back into present(); that
        // must not find the finished sheet.
        if (m_sheet == sheet)
            m_sheet.clear();
        sheet->deleteLater();
        closed();
    });
    m_sheet = sheet;
    sheet->open();
}

void WelcomePresenter::closed()
{
    m_ui.setShowsWelcome(false);
    m_state.prefs().setHasSeenWelcome(true);
}

} // namespace ovl
