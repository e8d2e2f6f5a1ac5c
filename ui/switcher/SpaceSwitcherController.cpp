/*
 * Runs the switcher from the hot key to an opened or quit Space. show() refills m_model, puts a
 * new view into the panel and fades it in; commit() acts on the model's selection through
 * m_services, and hide() fades the panel out. While the panel is up, an application-wide event
 * filter reports modifier changes to flagsChanged(), which sets quit mode or commits on release.
 * Both fades share m_visibilityGeneration and m_isHiding, which keep the late end of a fade-out
 * from hiding a panel that has been shown again.
 */
#include "ui/switcher/SpaceSwitcherController.h"

#include "model/preferences/Preferences.h"
#include "platform/FrontmostProcess.h"
#include "platform/ProcessTable.h"
#include "platform/SpaceProcesses.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "ui/models/SpaceListModel.h"
#include "ui/models/SpaceListProxy.h"
#include "ui/switcher/SpaceSwitcherPanel.h"
#include "ui/switcher/SpaceSwitcherView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QTimer>

namespace ovl {

namespace {

Qt::KeyboardModifier modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    case Qt::Key_AltGr:
        return Qt::GroupSwitchModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

// Sees every press and release of a modifier key that reaches any window of the
// application, and passes it on untouched.
class SpaceSwitcherController::FlagsMonitor : public QObject {
public:
    explicit FlagsMonitor(SpaceSwitcherController& controller) : m_controller(&controller)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FlagsMonitor() override
    {
        if (auto* application = QCoreApplication::instance())
            application->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key event travels from the window to its widgets; the window sees it first.
        if (!watched->isWindowType())
            return false;
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifier changed = modifierOfKey(key->key());
        if (changed == Qt::NoModifier)
            return false;
        // The modifiers held once this event has taken effect.
        Qt::KeyboardModifiers held = key->modifiers();
        // The changed key's bit is set or cleared by hand, so it does not matter whether the event
        // already counts its own key: with Control held, pressing Alt gives both, and releasing
        // Alt leaves Control.
        if (event->type() == QEvent::KeyPress)
            held |= changed;
        else
            held &= ~Qt::KeyboardModifiers(changed);
        // Queued, because flagsChanged() can commit, and the hide() in that destroys this very
        // filter; a direct call would delete it inside its own eventFilter(). The monitor may be
        // gone by the time the call is delivered, hence the second check.
        if (m_controller)
            QMetaObject::invokeMethod(
                m_controller,
                [controller = m_controller, held] {
                    if (controller && controller->hasFlagsMonitor())
                        controller->flagsChanged(held);
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<SpaceSwitcherController> m_controller;
};

namespace {

// The shared controller once made, and the services it is to be made with until then.
SpaceSwitcherController* g_shared = nullptr;

SpaceSwitcherController::Services& servicesForShared()
{
    static SpaceSwitcherController::Services services;
    return services;
}

} // namespace

SpaceSwitcherController& SpaceSwitcherController::shared()
{
    // The waiting services are moved out once, here; from then on setSharedServices() goes
    // straight to the controller.
    if (!g_shared)
        g_shared = new SpaceSwitcherController(SpaceListModel::shared(), std::move(servicesForShared()));
    return *g_shared;
}

void SpaceSwitcherController::setSharedServices(Services services)
{
    if (g_shared)
        g_shared->setServices(std::move(services));
    else
        servicesForShared() = std::move(services);
}

SpaceSwitcherController::SpaceSwitcherController(SpaceListModel& spaces, QObject* parent)
    : SpaceSwitcherController(spaces, Services{}, parent)
{
}

SpaceSwitcherController::SpaceSwitcherController(SpaceListModel& spaces, Services services, QObject* parent)
    : QObject(parent), m_spaces(spaces), m_services(std::move(services)), m_model(spaces)
{
}

SpaceSwitcherController::~SpaceSwitcherController()
{
    removeFlagsMonitor();
    // The panel has no parent, so it is deleted by hand, and in this body because its view was
    // given m_model, which is destroyed only afterwards.
    delete m_panel;
}

SpaceSwitcherPanel* SpaceSwitcherController::panel() const
{
    return m_panel;
}

void SpaceSwitcherController::setServices(Services services)
{
    m_services = std::move(services);
}

void SpaceSwitcherController::show(bool byShortcut)
{
    const AppState& state = m_spaces.state();
    if (state.spaces().empty()) {
        if (m_services.showMain)
            m_services.showMain();
        return;
    }
    m_openedByShortcut = byShortcut;
    m_cycled = false;
    // The Space list's own order, as the user chose it, at this moment.
    SpaceListProxy ordered(m_spaces);
    ordered.setOrder(state.prefs().sort());
    m_model.reset(ordered.ids());
    preselectAfterFrontmost();

    if (!m_panel) {
        m_panel = new SpaceSwitcherPanel;
        connect(m_panel, &SpaceSwitcherPanel::resignedKey, this, &SpaceSwitcherController::resignedKey);
    }
    // Makes the queued end of an earlier fade-out stale, so it cannot hide the panel now being
    // shown.
    ++m_visibilityGeneration;
    m_isHiding = false;

    QPointer<SpaceSwitcherController> self(this);
    auto* view = new SpaceSwitcherView(
        m_model, state.prefs().switcherShortcut(),
        [self] {
            if (self)
                self->commit();
        },
        [self] {
            if (self)
                self->hide();
        });
    // The content goes in first, since place() centres the panel by the size that setContentView()
    // fixes.
    m_panel->setContentView(view);
    m_panel->place();

    // Transparent before show(), so the panel does not flash up ahead of its fade. The time is
    // also taken before, so a focus loss during showing already falls within kRekeyWindow.
    m_panel->setWindowOpacity(0);
    m_shownAt = std::chrono::steady_clock::now();
    m_panel->show();
    m_panel->makeKey();
    fade(kFadeInDuration, 1);
    installFlagsMonitor();
}

// Selects the entry after the one in front, wrapping at the end: with three Spaces and the last in
// front, (2 + 1) % 3 selects the first. When the service is unset, gives nothing or names no
// offered Space, the selection made by reset() stands.
void SpaceSwitcherController::preselectAfterFrontmost()
{
    if (!m_services.frontmostBundleID)
        return;
    const auto frontmost = m_services.frontmostBundleID();
    if (!frontmost)
        return;
    const auto& offered = m_model.offered();
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (Space::copyBundleIDOf(offered[i]) == *frontmost) {
            m_model.setSelected(static_cast<int>((i + 1) % offered.size()));
            return;
        }
    }
}

void SpaceSwitcherController::hide()
{
    removeFlagsMonitor();
    if (!m_panel)
        return;
    if (!m_panel->isVisible() || m_isHiding)
        return;
    const int generation = ++m_visibilityGeneration;
    m_isHiding = true;
    QPointer<SpaceSwitcherController> self(this);
    fade(kFadeOutDuration, 0, [self, generation] {
        QMetaObject::invokeMethod(
            self,
            [self, generation] {
                // If hide() made the generation 2 and show() then made it 3, this call still holds
                // 2 and leaves the panel and m_isHiding alone.
                if (!self || self->m_visibilityGeneration != generation)
                    return;
                self->m_isHiding = false;
                if (self->m_panel)
                    self->m_panel->hide();
            },
            Qt::QueuedConnection);
    });
}

void SpaceSwitcherController::commit()
{
    const auto selected = m_model.selectedSpace();
    if (!selected) {
        hide();
        return;
    }
    hide();
    if (m_model.quitInstead()) {
        const AppState& state = m_spaces.state();
        // Looked up again by id in the current state: a Space that has been removed or is not
        // running has nothing to quit.
        const auto current = state.spaceWithID(selected->id);
        if (!current || !state.running().isRunning(current->id))
            return;
        if (m_services.quitSpace)
            m_services.quitSpace(*current);
        return;
    }
    // Opening may build the copy first; the switcher does not wait for it.
    QTimer::singleShot(0, this, [open = m_services.openSpace, space = *selected] {
        if (open)
            open(space);
    });
}

void SpaceSwitcherController::toggle()
{
    // A panel that is fading out counts as closed, so the hot key brings it back instead of
    // stepping.
    if (m_panel && m_panel->isVisible() && !m_isHiding) {
        if (m_openedByShortcut) {
            m_cycled = true;
            m_model.moveSelection(1);
        } else {
            hide();
        }
        return;
    }
    show(true);
}

void SpaceSwitcherController::resignedKey()
{
    // Losing the keyboard while fading out is the panel's own doing (or the opened
    // Space coming forward); taking it back then would strand the focus on a
    // window about to go.
    if (m_isHiding)
        return;
    const auto elapsed = std::chrono::steady_clock::now() - m_shownAt;
    // At 599 ms the panel asks for the keyboard again, at 600 ms it hides. The request waits for
    // the event loop, so it is made after the deactivation event has been handled.
    if (elapsed < kRekeyWindow && m_panel) {
        QTimer::singleShot(0, m_panel, [panel = m_panel] {
            if (panel)
                panel->makeKey();
        });
        return;
    }
    hide();
}

void SpaceSwitcherController::installFlagsMonitor()
{
    removeFlagsMonitor();
    if (QCoreApplication::instance())
        m_flagsMonitor = std::make_unique<FlagsMonitor>(*this);
}

void SpaceSwitcherController::removeFlagsMonitor()
{
    m_flagsMonitor.reset();
}

void SpaceSwitcherController::flagsChanged(Qt::KeyboardModifiers modifiers)
{
    // Alt stands for Option and Control for Command, as in the switcher's shortcut.
    const Qt::KeyboardModifiers held = modifiers & (Qt::AltModifier | Qt::ControlModifier);
    // Quit mode needs Alt alone and a panel not opened by the hot key. Otherwise letting go of
    // Control a moment before Alt would turn a hold-and-step release into a quit.
    m_model.setQuitInstead(held == Qt::AltModifier && !m_openedByShortcut);
    // Without a step, letting go leaves the panel open, so a single tap of the hot key opens it to
    // stay.
    if (m_openedByShortcut && m_cycled && held == Qt::NoModifier)
        commit();
}

void SpaceSwitcherController::fade(std::chrono::milliseconds duration, double alpha,
                                   std::function<void()> completion)
{
    if (!m_panel)
        return;
    // An animation stopped midway does not emit finished(), so the completion of a fade cut short
    // does not run.
    if (m_fade)
        m_fade->stop();
    // No start value is set: the animation begins at the current opacity, so a fade reversed
    // halfway goes on without a jump.
    auto* animation = new QPropertyAnimation(m_panel, "windowOpacity", m_panel);
    animation->setDuration(static_cast<int>(duration.count()));
    animation->setEndValue(alpha);
    if (completion)
        connect(animation, &QPropertyAnimation::finished, this, std::move(completion));
    m_fade = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Goes from the process in front to the Space id in its environment, and from that id to the
// copy's bundle identifier. A step that yields nothing, as with an app that carries no such
// variable, gives none.
std::optional<std::string> SpaceSwitcherController::frontmostCopyBundleID()
{
    const auto pid = platform::frontmostProcess();
    if (!pid)
        return std::nullopt;
    const auto spaceID = platform::processEnvironmentValue(*pid, platform::kSpaceIdVariable);
    if (!spaceID)
        return std::nullopt;
    const auto id = Uuid::parse(*spaceID);
    if (!id)
        return std::nullopt;
    return Space::copyBundleIDOf(*id);
}

} // namespace ovl
