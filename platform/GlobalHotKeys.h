#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ovl::platform {

// System-wide keyboard shortcuts: key combinations that reach Ombrivel whichever
// window has the focus. They are passive key grabs on the X11 root window, made on
// the X-only jobs' connection (Qt's on X11, else Ombrivel's own to Xwayland); presses
// arrive through a native event filter. On a Wayland desktop the X server sees only
// the keys typed into X11 windows, so there they work while an X11 app is in front.
//
// A combination is an X keysym (which key) and a mask of X modifiers
// (ShiftMask, ControlMask, Mod1Mask = Alt, Mod4Mask = Super). Caps Lock and
// Num Lock do not change a combination: each is grabbed in every lock state.
// Lives on the main thread, next to the QGuiApplication.
class GlobalHotKeys : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    struct Result {
        enum class Status {
            Registered,
            InUse,  // another client, or another id here, holds the combination (X BadAccess)
            Failed, // anything else; see errorCode
        };
        Status status = Status::Failed;
        // The X error code of a failed grab; -1 when the display has no key for the
        // keysym or there is no X11 display at all.
        int errorCode = 0;

        bool operator==(const Result&) const = default;
    };

    explicit GlobalHotKeys(QObject* parent = nullptr);
    ~GlobalHotKeys() override;

    // Whether hot keys can work here at all (an X server to reach).
    static bool isAvailable();

    // Grabs the combination under `id`. An id already in use is released first.
    Result registerHotKey(std::uint32_t id, std::uint32_t keysym, std::uint16_t modifiers);
    // Whether the combination could be registered now: grabbed and at once released.
    Result tryGrab(std::uint32_t keysym, std::uint16_t modifiers);
    void unregisterHotKey(std::uint32_t id);
    void unregisterAll();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // A press of a registered combination; holding the key down does not repeat it.
    void activated(std::uint32_t id);

private:
    struct Grab {
        std::vector<std::uint8_t> keycodes;
        std::uint16_t modifiers = 0;
        std::uint16_t numLock = 0; // the Num Lock modifier when the grab was made
        bool held = false;

        std::vector<std::uint16_t> maskVariants() const;
    };

    Result grab(std::uint32_t keysym, std::uint16_t modifiers, Grab& grab) const;
    void release(const Grab& grab) const;

    std::map<std::uint32_t, Grab> m_grabs;
};

// The keysym a key of the X display gives with no modifier in the current layout;
// none without an X11 display or for a key that gives none.
std::optional<std::uint32_t> baseKeysym(std::uint32_t x11KeyCode);

} // namespace ovl::platform
