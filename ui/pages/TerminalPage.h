#pragma once

#include "platform/TerminalLauncher.h"
#include "ui/actions/ActionContext.h"
#include "ui/pages/RedrawnPage.h"

#include <vector>

namespace ovl {

class OmbrixSetup;

// The ombrix command: installs and removes it, puts ~/.local/bin on the login shell's
// PATH when it is missing, picks the terminal app, shows examples and gives every
// Space a way into a terminal. Asks the login shell about its PATH, and looks for the
// installed terminals, each time it is shown rather than at every redraw.
class TerminalPage : public RedrawnPage {
    Q_OBJECT

public:
    explicit TerminalPage(ActionContext context, QWidget* parent = nullptr);

    OmbrixSetup& setup() const { return *m_setup; }

protected:
    QWidget* makeBody() override;
    void showEvent(QShowEvent* event) override;

private:
    ActionContext m_context;
    OmbrixSetup* m_setup;
    std::vector<platform::TerminalEmulator> m_terminals;
};

} // namespace ovl
