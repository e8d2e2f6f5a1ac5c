#pragma once

#include "model/lock/Uuid.h"
#include "ui/pages/RedrawnPage.h"

#include <functional>
#include <optional>

namespace ovl {

class AppState;

// A reference card of the ombrivel:// links other tools can open: for one Space the
// user picks and for the first Set, each with Copy and Try it, then where to use them
// and a way to the Terminal page. Keeps the picked Space and the link copied last
// while it is shown.
class AutomationPage : public RedrawnPage {
    Q_OBJECT

public:
    // `showTerminalPage` shows the main window at its Terminal page; `openLink` runs an
    // ombrivel:// link as Ombrivel answers it when another program opens it.
    AutomationPage(AppState& state, std::function<void()> showTerminalPage,
                   std::function<void(const QString&)> openLink, QWidget* parent = nullptr);

protected:
    QWidget* makeBody() override;

private:
    AppState& m_state;
    std::function<void()> m_showTerminalPage;
    std::function<void(const QString&)> m_openLink;
    std::optional<Uuid> m_spaceID;
    std::optional<QString> m_copied;
};

} // namespace ovl
