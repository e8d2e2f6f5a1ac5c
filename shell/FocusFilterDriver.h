#pragma once

#include <QObject>

namespace ovl {

class AppState;
namespace platform {
class DoNotDisturb;
}

// Lets the desktop's do-not-disturb act as a focus mode: turning it on focuses on the
// Set chosen for it, turning it off ends that focus (a focus the user started stays).
// Nothing happens while no Set is chosen and none was focused on.
class FocusFilterDriver : public QObject {
    Q_OBJECT

public:
    FocusFilterDriver(AppState& state, platform::DoNotDisturb& doNotDisturb, QObject* parent = nullptr);

    void doNotDisturbChanged(bool on);

private:
    AppState& m_state;
    // Whether do-not-disturb focused on a Set since it last ended.
    bool m_applied = false;
};

} // namespace ovl
