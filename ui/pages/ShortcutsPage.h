#pragma once

#include "ui/pages/RedrawnPage.h"

#include <functional>

namespace ovl {

class AppState;

// Every global shortcut of Ombrivel in one place: the switcher's, the switch for the
// Spaces' shortcuts, one per Space in manual order with buttons that reorder and
// number them, one per Set, and a warning while a registration failed. Keeps nothing
// of its own: it is drawn anew from the state after every change.
class ShortcutsPage : public RedrawnPage {
    Q_OBJECT

public:
    // `newSpace` opens the New Space sheet, for the row shown while there are no Spaces.
    ShortcutsPage(AppState& state, std::function<void()> newSpace, QWidget* parent = nullptr);

protected:
    QWidget* makeBody() override;

private:
    // Where the session keeps the shortcuts from reaching every app: what is true, and
    // how the desktop can run them; none where they reach every app.
    QWidget* makeReachHint();

    AppState& m_state;
    std::function<void()> m_newSpace;
};

} // namespace ovl
