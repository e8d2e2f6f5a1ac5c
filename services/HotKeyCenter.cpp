#include "services/HotKeyCenter.h"

#include "model/KeyCodeTable.h"
#include "platform/GlobalHotKeys.h"

#include <QObject>

#include <unordered_set>

namespace ovl {
namespace {

// What a refusal carries when the key cannot be grabbed at all: the combination's
// key has no place on this keyboard, or there is no X11 display.
constexpr std::int32_t noSuchKey = -1;

} // namespace

std::string HotKeyCenter::RegistrationError::text() const
{
    if (m_kind == Kind::InUse)
        return "Another app is already using this shortcut.";
    return "macOS couldn\u2019t register this shortcut (error " + std::to_string(m_status) + ").";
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
    }
    return *m_keys;
}

void HotKeyCenter::registerHotKeys(const std::vector<HotKeyEntry>& entries)
{
    unregisterAll();
    keys();

    std::unordered_set<KeyCombo> used;
    for (const auto& entry : entries) {
        if (!used.insert(entry.combo).second) {
            m_failures.insert_or_assign(entry.name, RegistrationError::inUse());
            continue;
        }
        const std::uint32_t id = m_nextID++;
        auto key = linuxKeyForMacKeyCode(entry.combo.keyCode);
        if (!key) {
            m_failures.insert_or_assign(entry.name, RegistrationError::failed(noSuchKey));
            continue;
        }
        using Status = platform::GlobalHotKeys::Result::Status;
        auto result = m_keys->registerHotKey(id, key->keysym, x11ModifierMask(entry.combo.carbonModifiers));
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
}

std::optional<HotKeyCenter::RegistrationError> HotKeyCenter::testRegistration(const KeyCombo& combo)
{
    auto key = linuxKeyForMacKeyCode(combo.keyCode);
    if (!key)
        return RegistrationError::failed(noSuchKey);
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
