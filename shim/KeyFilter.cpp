// The key monitor of a locked copy: the app reads its X events through libxcb, so the
// library stands in front of libxcb's three event functions (Preload.cpp, which hands
// each event here once the body is loaded, or when the event shows a window). While
// the copy is locked, keys, clicks, pointer motion and touches never reach the app;
// key presses go to the lock cover instead. Control+Q alone still reaches the app, so a locked copy can be
// quit. Everything else passes untouched, and nothing is held back while unlocked.
// The first event the app reads that only a window on the screen brings is also what
// tells the library that the app shows windows: an open copy starts watching them
// there, and a program that only asks the server something and exits never pays for
// the watch (its connection, thread and buses).

#include "LockCover.h"
#include "LockState.h"
#include "ShimLoop.h"
#include "ShimState.h"
#include "WindowEvents.h"
#include "WindowWatch.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace ovl::shim {

namespace {

constexpr std::uint16_t kShift = 1, kControl = 4, kAlt = 8, kSuper = 64;
constexpr std::uint32_t kLowerQ = 'q';

// X input extension (XI2) event types that carry input: key, button, motion, touch
// and their raw forms.
bool isInputEventType(std::uint16_t type)
{
    return (type >= 2 && type <= 6) || (type >= 13 && type <= 24);
}

// Control and Q, with no other modifier: the app's quit key passes the lock.
bool isQuitKey(std::uint8_t keycode, std::uint16_t state)
{
    return (state & (kShift | kControl | kAlt | kSuper)) == kControl &&
           WindowWatch::keysymOf(keycode, 0) == kLowerQ;
}

void handToCover(std::uint8_t keycode, std::uint16_t state)
{
    ShimLoop::post([keycode, state] {
        const std::uint32_t keysym = WindowWatch::keysymOf(keycode, (state & kShift) ? 1 : 0);
        const std::uint32_t plain = WindowWatch::keysymOf(keycode, 0);
        LockCover::key(keysym ? keysym : plain, state);
    });
}

// XI2 events as libxcb hands them over: the first 32 bytes as sent, then libxcb's
// full sequence number, then the rest of the event.
std::uint32_t readWord(const xcb_generic_event_t* event, std::size_t wireOffset)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(event);
    const std::size_t offset = wireOffset < 32 ? wireOffset : wireOffset + 4;
    std::uint32_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Whether a locked copy keeps the event from the app.
bool keepFromApp(xcb_generic_event_t* event)
{
    if (!gActive || !gLocked.load(std::memory_order_acquire))
        return false;
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (isQuitKey(key->detail, key->state))
            return false;
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
            handToCover(key->detail, key->state);
        return true;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
        return true;
    case XCB_GE_GENERIC: {
        const auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        const std::uint8_t opcode = WindowWatch::inputExtensionOpcode();
        if (!opcode || generic->extension != opcode || !isInputEventType(generic->event_type))
            return false;
        if (generic->event_type == 2 || generic->event_type == 3) {
            // Device key events: detail (the key code) at byte 16, effective modifiers at 72.
            const auto keycode = std::uint8_t(readWord(event, 16));
            const auto state = std::uint16_t(readWord(event, 72));
            if (isQuitKey(keycode, state))
                return false;
            if (generic->event_type == 2)
                handToCover(keycode, state);
        }
        return true;
    }
    default:
        return false;
    }
}

void watchFrom(const xcb_generic_event_t* event)
{
    if (!gActive || !showsAWindow(event))
        return;
    try {
        Lock::watch();
    } catch (...) {
        // Without a watch the copy runs unlabelled, as it does without X.
    }
}

} // namespace

} // namespace ovl::shim

// Whether the app must not see `event`; the first event that shows a window starts
// the watch.
extern "C" __attribute__((visibility("default"))) bool OVLShimBodyKeepsEvent(void* event)
{
    using namespace ovl::shim;
    auto* generic = static_cast<xcb_generic_event_t*>(event);
    watchFrom(generic);
    try {
        return keepFromApp(generic);
    } catch (...) {
        return false;
    }
}
