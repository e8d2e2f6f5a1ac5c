#pragma once

#include "ui/navigation/MainUIState.h"
#include "ui/settings/GeneralPageModel.h"

#include "ui/settings/RebuiltPage.h"

#include <functional>

class QVBoxLayout;

namespace ovl {

class AppState;

// The page of Ombrivel's own settings: the login item, where it shows itself, its
// look, the question before deleting, and the ways to the support form and the tour.
// The switches write the preferences at once; applying them is the shell's work.
class GeneralPage : public RebuiltPage {
    Q_OBJECT

public:
    // What the page asks of the windows around it.
    struct Actions {
        std::function<void()> showMain;
        std::function<void(SupportDraft)> showSupport;
    };

    GeneralPage(AppState& state, MainUIState& ui, Actions actions,
                general_page::LoginItemControl loginItem = general_page::LoginItemControl::system(),
                QWidget* parent = nullptr);

    bool loginItem() const { return m_loginItem; }

protected:
    void build(QVBoxLayout& column) override;

private:
    QWidget* presenceCard();
    QWidget* appearanceCard();
    QWidget* helpCard();
    void setLoginItem(bool on);

    AppState& m_state;
    MainUIState& m_ui;
    Actions m_actions;
    general_page::LoginItemControl m_loginControl;
    // Read from the system once, when the page is made; then only the switch moves it.
    bool m_loginItem;
};

} // namespace ovl
