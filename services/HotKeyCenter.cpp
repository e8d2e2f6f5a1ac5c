#include "services/HotKeyCenter.h"

#include "model/KeyCodeTable.h"
#include "platform/GlobalHotKeys.h"
#include "platform/ShortcutPortal.h"
#include "platform/WindowSystem.h"

#include <QObject>

#include <unordered_set>

namespace ovl {
namespace {

// What a refusal carries when the key cannot be grabbed at all: the combination's
// key has no place on this keyboard, or there is no X11 display.
constexpr std::int32_t kNoSuchKey = -1;

} // namespace

std::string HotKeyCenter::RegistrationError::text() const
{
    if (m_kind == Kind::InUse)
        return "Another app is already using this shortcut.";
    return "The desktop couldn\u2019t register this shortcut (error " + std::to_string(m_status) + ").";
}

HotKeyCenter& HotKeyCenter::shared()
{
    static HotKeyCenter center;
    return center;
}

HotKeyCenter::HotKeyCenter() = default;
HotKeyCenter::~HotKeyCenter() = default;

platform::GlobalHotKeys& HotKeyCenter::keys()
{
    if (!m_keys) {
        m_keys = std::make_unique<platform::GlobalHotKeys>();
        QObject::connect(m_keys.get(), &platform::GlobalHotKeys::activated, m_keys.get(),
                         [this](std::uint32_t id) { fire(id); });
        // On a Wayland desktop X grabs hear only the keys typed into X11 windows; where
        // the desktop offers its shortcut portal, the compositor hears them instead.
        if (platform::DesktopSession::current().wayland) {
            m_portal = std::make_unique<platform::ShortcutPortal>();
            QObject::connect(m_portal.get(), &platform::ShortcutPortal::stateChanged, m_keys.get(),
                             [this] { portalStateChanged(); });
            QObject::connect(m_portal.get(), &platform::ShortcutPortal::activated, m_keys.get(),
                             [this](const QString& name) {
                                 for (const auto& [id, registration] : m_registrations)
                                     if (registration.name == name.toStdString())
                                         return fire(id);
                             });
            QObject::connect(m_portal.get(), &platform::ShortcutPortal::bound, m_keys.get(),
                             [this](std::uint32_t response, const std::map<QString, QString>&) {
                                 if (response == 0 || !usesPortal())
                                     return;
                                 for (const auto& [id, registration] : m_registrations)
                                     m_failures.insert_or_assign(
                                         registration.name,
                                         RegistrationError::failed(static_cast<std::int32_t>(response)));
                             });
        }
    }
    return *m_keys;
}

bool HotKeyCenter::usesPortal() const
{
    return m_portal && m_portal->isReady();
}

void HotKeyCenter::portalStateChanged()
{
    using State = platform::ShortcutPortal::State;
    const State state = m_portal->state();
    if (state == State::Ready) {
        // The same list, now heard by the desktop; the X grabs are given back.
        const std::vector<HotKeyEntry> entries = m_entries;
        registerHotKeys(entries);
    }
    if ((state == State::Ready || state == State::Unavailable) && m_reachObserver)
        m_reachObserver();
}

HotKeyCenter::Reach HotKeyCenter::reach() const
{
    // In an X11 session the grabs hear every app.
    if (usesPortal() || !platform::DesktopSession::current().wayland)
        return Reach::AnyApp;
    return platform::GlobalHotKeys::isAvailable() ? Reach::X11AppsOnly : Reach::Nowhere;
}

void HotKeyCenter::registerHotKeys(const std::vector<HotKeyEntry>& entries)
{
    unregisterAll();
    keys();
    m_entries = entries;
    const bool portal = usesPortal();
    std::vector<platform::ShortcutPortal::Shortcut> shortcuts;

    std::unordered_set<KeyCombo> used;
    for (const auto& entry : entries) {
        if (!used.insert(entry.combo).second) {
            m_failures.insert_or_assign(entry.name, RegistrationError::inUse());
            continue;
        }
        const std::uint32_t id = m_nextID++;
        auto key = linuxKeyForMacKeyCode(entry.combo.keyCode);
        if (!key) {
            m_failures.insert_or_assign(entry.name, RegistrationError::failed(kNoSuchKey));
            continue;
        }
        const std::uint16_t modifiers = x11ModifierMask(entry.combo.carbonModifiers);
        if (portal) {
            // The desktop hears the keys; a refusal comes with its answer.
            m_registrations.insert_or_assign(id, Registration{entry.name, entry.action});
            shortcuts.push_back({QString::fromStdString(entry.name),
                                 QString::fromStdString(entry.description),
                                 platform::ShortcutPortal::trigger(key->keysym, modifiers)});
            continue;
        }
        using Status = platform::GlobalHotKeys::Result::Status;
        auto result = m_keys->registerHotKey(id, key->keysym, modifiers);
        switch (result.status) {
        case Status::Registered:
            m_registrations.insert_or_assign(id, Registration{entry.name, entry.action});
            break;
        case Status::InUse:
            m_failures.insert_or_assign(entry.name, RegistrationError::inUse());
            break;
        case Status::Failed:
            m_failures.insert_or_assign(entry.name, RegistrationError::failed(result.errorCode));
            break;
        }
    }
    if (portal)
        m_portal->bind(shortcuts);
}

std::optional<HotKeyCenter::RegistrationError> HotKeyCenter::testRegistration(const KeyCombo& combo)
{
    auto key = linuxKeyForMacKeyCode(combo.keyCode);
    if (!key)
        return RegistrationError::failed(kNoSuchKey);
    // Where the desktop hears the keys, or nothing can be asked, only the desktop can
    // tell; no app is said to hold the combination on a guess.
    keys();
    if (usesPortal() || reach() == Reach::Nowhere)
        return std::nullopt;
    using Status = platform::GlobalHotKeys::Result::Status;
    const auto result = keys().tryGrab(key->keysym, x11ModifierMask(combo.carbonModifiers));
    switch (result.status) {
    case Status::Registered:
        return std::nullopt;
    case Status::InUse:
        return RegistrationError::inUse();
    case Status::Failed:
        break;
    }
    return RegistrationError::failed(result.errorCode);
}

void HotKeyCenter::unregisterAll()
{
    if (m_keys)
        m_keys->unregisterAll();
    m_registrations.clear();
    m_failures.clear();
    m_entries.clear();
}

void HotKeyCenter::fire(std::uint32_t id)
{
    auto it = m_registrations.find(id);
    if (it == m_registrations.end())
        return;
    // The action may replace the list, and with it this registration.
    auto action = it->second.action;
    if (action)
        action();
}

} // namespace ovl
