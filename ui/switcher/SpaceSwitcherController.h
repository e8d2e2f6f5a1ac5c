#pragma once

#include "model/KeyCombo.h"
#include "model/Space.h"
#include "ui/switcher/SpaceSwitcherModel.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPropertyAnimation;

namespace ovl {

class SpaceListModel;
class SpaceSwitcherPanel;

// The keyboard Space switcher: a panel over whatever app is in front that offers
// every Space to open or quit. Opened by the switcher's hot key it works as a
// hold-and-step switcher: while Alt and Control stay held each further press of
// the hot key steps to the next Space, and letting go opens the selected one.
// Main thread only.
class SpaceSwitcherController : public QObject {
    Q_OBJECT

public:
    // What the switcher asks of the rest of Ombrivel; whoever creates the controller
    // fills it from the application state and the windows.
    struct Services {
        // Shown instead of the panel when there is no Space to offer.
        std::function<void()> showMain;
        // Open the selected Space and quit its running copy; each reports its own
        // failures.
        std::function<void(const Space&)> openSpace;
        std::function<void(const Space&)> quitSpace;
        // The bundle identifier of the app in front; by default that of the Space
        // copy whose window is active, if any.
        std::function<std::optional<std::string>()> frontmostBundleID = frontmostCopyBundleID;
    };

    static constexpr std::chrono::milliseconds kFadeInDuration{120};
    static constexpr std::chrono::milliseconds kFadeOutDuration{100};
    // A panel that loses the keyboard this soon after appearing takes it back.
    static constexpr std::chrono::milliseconds kRekeyWindow{600};

    // The single controller over SpaceListModel::shared(), created on first use; it
    // opens and quits nothing until it has been given its services.
    static SpaceSwitcherController& shared();
    // The services of the shared controller: given to it when it is made, or at once
    // when it is there already. Whoever fills them need not make the controller, which
    // is only wanted once the switcher is first asked for.
    static void setSharedServices(Services services);

    // Offers the Spaces of `spaces`, in the order its state's preferences choose.
    explicit SpaceSwitcherController(SpaceListModel& spaces, QObject* parent = nullptr);
    SpaceSwitcherController(SpaceListModel& spaces, Services services, QObject* parent = nullptr);
    ~SpaceSwitcherController() override;

    void setServices(Services services);

    // Shows the panel with a fresh list of Spaces, the one after the Space in front
    // selected; the main window instead when there are no Spaces. `byShortcut`
    // only when the switcher's hot key asks.
    void show(bool byShortcut);
    // Fades the panel out and takes it off the screen.
    void hide();
    // Opens the selected Space, or quits it in quit mode, and hides the panel.
    void commit();
    // The switcher hot key: steps in a panel it opened, closes one opened any other
    // way, else opens the panel.
    void toggle();
    // The panel lost the keyboard.
    void resignedKey();

    // Watching the modifier keys while the panel is up.
    void installFlagsMonitor();
    void removeFlagsMonitor();
    bool hasFlagsMonitor() const { return m_flagsMonitor != nullptr; }
    // The held modifiers changed to `modifiers`.
    void flagsChanged(Qt::KeyboardModifiers modifiers);

    // Animates the panel's opacity to `alpha`; `completion` runs when it gets there.
    void fade(std::chrono::milliseconds duration, double alpha, std::function<void()> completion = {});

    SpaceSwitcherPanel* panel() const;
    SpaceSwitcherModel& model() { return m_model; }
    bool openedByShortcut() const { return m_openedByShortcut; }
    bool cycled() const { return m_cycled; }
    int visibilityGeneration() const { return m_visibilityGeneration; }
    bool isHiding() const { return m_isHiding; }

    static std::optional<std::string> frontmostCopyBundleID();

private:
    class FlagsMonitor;

    void preselectAfterFrontmost();

    SpaceListModel& m_spaces;
    Services m_services;
    QPointer<SpaceSwitcherPanel> m_panel;
    SpaceSwitcherModel m_model;
    std::unique_ptr<FlagsMonitor> m_flagsMonitor;
    bool m_openedByShortcut = false;
    bool m_cycled = false;
    std::chrono::steady_clock::time_point m_shownAt{};
    int m_visibilityGeneration = 0;
    bool m_isHiding = false;
    QPointer<QPropertyAnimation> m_fade;
};

} // namespace ovl
