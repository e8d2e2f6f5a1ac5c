/*
 * Registers system-wide key combinations by grabbing keys on the X11 root window and reports
 * presses through activated(). grab() turns a keysym into the keycodes that produce it and asks
 * the server for them with every mix of Caps Lock and Num Lock; registerHotKey() keeps the outcome
 * in m_grabs under the caller's id, while tryGrab() gives it back. The native event filter then
 * matches key events against m_grabs. Both sides reduce modifiers the same way, with the lock bits
 * taken out, so a stored combination and an incoming event can be compared directly.
 */
#include "platform/GlobalHotKeys.h"

#include "X11Connection.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace ovl::platform {
namespace {

constexpr std::uint32_t kNumLockKeysym = 0xff7f;
// Caps Lock is not in this mask, so masking with it already drops that lock; Num Lock's bit varies
// and is taken out separately.
constexpr std::uint16_t kCombinationModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                                XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 |
                                                XCB_MOD_MASK_5;

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The keys that produce a keysym without Shift (or, failing that, at any level)
// in the current keyboard layout.
std::vector<std::uint8_t> keycodesFor(xcb_connection_t* connection, std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    // Both ends count: keycodes 8 to 255 make 248 keys.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(connection,
                                       xcb_get_keyboard_mapping(connection, static_cast<xcb_keycode_t>(first),
                                                                static_cast<std::uint8_t>(count)),
                                       nullptr),
        &std::free);
    if (!mapping)
        return {};
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    std::vector<std::uint8_t> unshifted, anyLevel;
    for (int key = 0; key < count; ++key) {
        for (int level = 0; level < perKey; ++level) {
            // The table is flat, perKey keysyms for one key after another: with 7 per key, level 1
            // of the third key is at 2 * 7 + 1 = 15.
            if (syms[key * perKey + level] != keysym)
                continue;
            auto code = static_cast<std::uint8_t>(first + key);
            (level == 0 ? unshifted : anyLevel).push_back(code);
            // One match is enough; going on could list the same keycode twice and grab it twice.
            break;
        }
    }
    return unshifted.empty() ? anyLevel : unshifted;
}

// The modifier bit that Num Lock sets in key events; layouts put it on Mod2 by
// custom, not by rule.
std::uint16_t numLockMask(xcb_connection_t* connection)
{
    auto numLockKeys = keycodesFor(connection, kNumLockKeysym);
    Reply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr),
        &std::free);
    if (!mapping || numLockKeys.empty())
        return XCB_MOD_MASK_2;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // The eight rows follow the modifier bits, Shift first: a Num Lock key in row 4 gives 1 << 4 =
    // 16, which is Mod2.
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            for (auto key : numLockKeys)
                if (codes[modifier * perModifier + i] == key)
                    return static_cast<std::uint16_t>(1u << modifier);
    return XCB_MOD_MASK_2;
}

} // namespace

GlobalHotKeys::GlobalHotKeys(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

GlobalHotKeys::~GlobalHotKeys()
{
    unregisterAll();
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool GlobalHotKeys::isAvailable()
{
    return x11Connection() != nullptr;
}

// Grabs match the modifier state exactly, so a combination must be grabbed once for each lock
// state. Control (4) with Num Lock on Mod2 (16) gives 4, 6, 20 and 22.
std::vector<std::uint16_t> GlobalHotKeys::Grab::maskVariants() const
{
    const std::uint16_t capsLock = XCB_MOD_MASK_LOCK;
    std::vector<std::uint16_t> masks;
    for (std::uint16_t lock : {std::uint16_t(0), capsLock, numLock, std::uint16_t(capsLock | numLock)})
        masks.push_back(static_cast<std::uint16_t>(modifiers | lock));
    return masks;
}

GlobalHotKeys::Result GlobalHotKeys::registerHotKey(std::uint32_t id, std::uint32_t keysym,
                                                    std::uint16_t modifiers)
{
    // The id's old grab goes first, or registering the same combination again would report it as
    // in use. If the new grab fails, the id is left with none.
    unregisterHotKey(id);
    Grab made;
    const Result result = grab(keysym, modifiers, made);
    if (result.status == Result::Status::Registered)
        m_grabs[id] = std::move(made);
    return result;
}

// Tests a combination by grabbing and releasing it at once; one held in m_grabs is reported as
// InUse.
GlobalHotKeys::Result GlobalHotKeys::tryGrab(std::uint32_t keysym, std::uint16_t modifiers)
{
    Grab made;
    const Result result = grab(keysym, modifiers, made);
    if (result.status == Result::Status::Registered)
        release(made);
    return result;
}

GlobalHotKeys::Result GlobalHotKeys::grab(std::uint32_t keysym, std::uint16_t modifiers, Grab& grab) const
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return {Result::Status::Failed, -1};
    grab.keycodes = keycodesFor(connection, keysym);
    grab.numLock = numLockMask(connection);
    grab.modifiers = static_cast<std::uint16_t>(modifiers & kCombinationModifiers & ~grab.numLock);
    if (grab.keycodes.empty())
        return {Result::Status::Failed, -1};
    // The server lets a client grab the same combination twice without a word; a
    // second registration would then share, and on release take away, the first.
    for (const auto& [otherId, other] : m_grabs) {
        // Two keysyms can sit on the same key, so keycodes are compared: one shared keycode is
        // enough for a clash.
        bool sameKey = std::find_first_of(other.keycodes.begin(), other.keycodes.end(), grab.keycodes.begin(),
                                          grab.keycodes.end()) != other.keycodes.end();
        if (sameKey && other.modifiers == grab.modifiers)
            return {Result::Status::InUse, XCB_ACCESS};
    }

    const xcb_window_t root = rootWindow(connection);
    // The requests are sent together and checked afterwards, so the wait for the server is not
    // repeated for each one: two keycodes with four masks make eight requests.
    std::vector<xcb_void_cookie_t> cookies;
    for (auto key : grab.keycodes)
        for (auto mask : grab.maskVariants())
            cookies.push_back(xcb_grab_key_checked(connection, 1, root, mask, key, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
    Result result{Result::Status::Registered, 0};
    // The loop goes on after a failure so that each cookie's error is fetched; the first error
    // decides the result.
    for (auto cookie : cookies) {
        Reply<xcb_generic_error_t> error(xcb_request_check(connection, cookie), &std::free);
        if (error && result.status == Result::Status::Registered)
            result = error->error_code == XCB_ACCESS ? Result{Result::Status::InUse, XCB_ACCESS}
                                                     : Result{Result::Status::Failed, error->error_code};
    }
    if (result.status != Result::Status::Registered) {
        // Some lock variants may have been granted; a combination is all or nothing.
        // Ungrabbing what another client holds does nothing, so releasing all is safe.
        release(grab);
    }
    return result;
}

void GlobalHotKeys::release(const Grab& grab) const
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_window_t root = rootWindow(connection);
    for (auto key : grab.keycodes)
        for (auto mask : grab.maskVariants())
            xcb_ungrab_key(connection, key, root, mask);
    // Ungrab requests are not waited for and could otherwise stay in the output buffer.
    xcb_flush(connection);
}

void GlobalHotKeys::unregisterHotKey(std::uint32_t id)
{
    auto it = m_grabs.find(id);
    if (it == m_grabs.end())
        return;
    release(it->second);
    m_grabs.erase(it);
}

void GlobalHotKeys::unregisterAll()
{
    for (const auto& [id, grab] : m_grabs)
        release(grab);
    m_grabs.clear();
}

bool GlobalHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || m_grabs.empty())
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client and is not part of the type.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Key press and release events share one layout. Grabs are on the root
    // window; keys typed into Ombrivel's own windows are not looked at.
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (key->event != key->root)
        return false;
    for (auto& [id, grab] : m_grabs) {
        if (std::find(grab.keycodes.begin(), grab.keycodes.end(), key->detail) == grab.keycodes.end())
            continue;
        // With both locks on, Control arrives as 4 + 2 + 16 = 22; the mask drops 2, and taking out
        // numLock drops 16, leaving 4.
        const auto modifiers = static_cast<std::uint16_t>(key->state & kCombinationModifiers & ~grab.numLock);
        if (type == XCB_KEY_PRESS && modifiers != grab.modifiers)
            continue;
        // A release is matched by key alone, since the modifiers may have been let go first;
        // `held` would otherwise stay set and swallow the next press.
        if (type == XCB_KEY_RELEASE) {
            grab.held = false;
            continue;
        }
        if (grab.held)
            return true; // the key repeating while held down
        grab.held = true;
        emit activated(id);
        // The loop must end here: a receiver may have changed m_grabs.
        return true;
    }
    return false;
}

std::optional<std::uint32_t> baseKeysym(std::uint32_t x11KeyCode)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // This range also keeps the cast to the 8-bit keycode below from losing bits.
    if (x11KeyCode < setup->min_keycode || x11KeyCode > setup->max_keycode)
        return std::nullopt;
    const auto key = static_cast<xcb_keycode_t>(x11KeyCode);
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, key, 1), nullptr),
        &std::free);
    if (!mapping || mapping->keysyms_per_keycode < 1)
        return std::nullopt;
    const xcb_keysym_t keysym = xcb_get_keyboard_mapping_keysyms(mapping.get())[0];
    if (keysym == XCB_NO_SYMBOL)
        return std::nullopt;
    return keysym;
}

} // namespace ovl::platform
