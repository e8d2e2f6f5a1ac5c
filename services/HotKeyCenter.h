#pragma once

#include "model/KeyCombo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ovl {

namespace platform {
class GlobalHotKeys;
class ShortcutPortal;
} // namespace platform

// One shortcut to register: its combination and what it does. Not nested in
// HotKeyCenter, so that a header can declare a list of them without this one.
struct HotKeyEntry {
    std::string name; // the key of its failure; chosen by the caller
    KeyCombo combo;
    std::function<void()> action;
    std::string description; // what it does, where the desktop lists the shortcut
};

// Ombrivel's global keyboard shortcuts: combinations that open a Space, focus on a
// Set or show the switcher whichever app is in front. The application state hands
// over the whole list whenever it may have changed; why the system refused an entry
// is kept per entry name for the shortcuts page. Main thread only, next to the
// QGuiApplication.
class HotKeyCenter {
public:
    class RegistrationError {
    public:
        enum class Kind { Failed, InUse };

        static RegistrationError failed(std::int32_t status) { return {Kind::Failed, status}; }
        static RegistrationError inUse() { return {Kind::InUse, 0}; }

        Kind kind() const { return m_kind; }
        std::int32_t status() const { return m_status; }
        // The user-facing text.
        std::string text() const;

        bool operator==(const RegistrationError&) const = default;

    private:
        RegistrationError(Kind kind, std::int32_t status) : m_kind(kind), m_status(status) {}

        Kind m_kind;
        std::int32_t m_status;
    };

    struct Registration {
        std::string name;
        std::function<void()> action;
    };

    // How far the shortcuts reach in this session: what the windows may promise.
    enum class Reach {
        AnyApp,      // an X11 session, or the desktop's shortcut portal hears them
        X11AppsOnly, // a Wayland session without the portal: X grabs see only Xwayland's keys
        Nowhere,     // a Wayland session with neither an X server nor the portal
    };

    static HotKeyCenter& shared();

    HotKeyCenter();
    ~HotKeyCenter();
    HotKeyCenter(const HotKeyCenter&) = delete;
    HotKeyCenter& operator=(const HotKeyCenter&) = delete;

    // Replaces every registration by the list's. Within the list the first entry
    // keeps a combination; later ones with the same combination fail as in use.
    // Failures are kept in failures(), never thrown.
    void registerHotKeys(const std::vector<HotKeyEntry>& entries);
    // Removes every registration and forgets all failures.
    void unregisterAll();
    // Whether the combination could be registered now, as the shortcut recorder asks
    // before it takes one: grabbed through the same keys as a registration and at
    // once released. None when it could; otherwise why not. Combinations registered
    // here count as taken too.
    std::optional<RegistrationError> testRegistration(const KeyCombo& combo);
    // Runs the action registered under the id; an id no longer registered does nothing.
    void fire(std::uint32_t id);

    const std::map<std::uint32_t, Registration>& registrations() const { return m_registrations; }
    const std::map<std::string, RegistrationError>& failures() const { return m_failures; }
    // Ids count up for the whole run and are never reused.
    std::uint32_t nextID() const { return m_nextID; }
    // The key presses are listened to from the first registration on.
    bool isHandlerInstalled() const { return m_keys != nullptr; }

    Reach reach() const;
    // Runs whenever reach() may have changed: the desktop's portal answered.
    void setReachObserver(std::function<void()> observer) { m_reachObserver = std::move(observer); }

private:
    platform::GlobalHotKeys& keys();
    // Where the portal is ready, it hears the keys instead of the X grabs.
    bool usesPortal() const;
    void portalStateChanged();

    std::map<std::uint32_t, Registration> m_registrations;
    std::uint32_t m_nextID = 1;
    std::unique_ptr<platform::GlobalHotKeys> m_keys;
    std::map<std::string, RegistrationError> m_failures;
    std::unique_ptr<platform::ShortcutPortal> m_portal;
    std::vector<HotKeyEntry> m_entries; // the last list, registered again when the portal comes
    std::function<void()> m_reachObserver;
};

} // namespace ovl
