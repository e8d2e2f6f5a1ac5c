// Entry point of the runtime library that every copy loads. The library lives in
// foreign processes: nothing but the entry points it names in exports.map is
// visible, and no exception may leave it.

#include "LockSettings.h"
#include "LockState.h"
#include "ProcessGate.h"
#include "ShimState.h"
#include "ShimText.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ovl::shim {

namespace {

// The value of an environment variable as text; nothing when unset or not UTF-8.
const char* OVLEnv(const char* name)
{
    const char* value = getenv(name);
    if (!value || !isValidUtf8(value))
        return nullptr;
    return value;
}

// A copy of the text that lives as long as the process: the environment may change
// under the app's hands, the globals must not.
const char* keep(std::string_view text)
{
    char* copy = static_cast<char*>(malloc(text.size() + 1));
    if (!copy)
        return "";
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

const char* keepOptional(const char* value)
{
    return value ? keep(value) : nullptr;
}

void readSpace(const char* spaceID)
{
    const std::string shortID = shortIDFrom(spaceID);
    gShortID = keep(shortID);
    gSuffix = keep(suffixFor(shortID));
    const char* name = OVLEnv("OVL_SPACE_NAME");
    gSpaceName = keep(name ? name : "Space");
    const char* appName = OVLEnv("OVL_APP_NAME");
    gAppName = keep(appName ? appName : "");
    gColor = colorFrom(OVLEnv("OVL_SPACE_COLOR"));
    gHome = keepOptional(OVLEnv("OVL_SPACE_HOME"));
    gMuteFile = keepOptional(OVLEnv("OVL_MUTE_FILE"));
    gIconFile = keepOptional(OVLEnv("OVL_ICON"));
    gSpaceID = keep(spaceID);
    if (const char* root = OVLEnv("OVL_SPACE_ROOT"); root && *root) {
        std::string lockFile(root);
        if (lockFile.back() != '/')
            lockFile.push_back('/');
        gLockFile = keep(lockFile + "lock.json");
    }
    gTitlebar = isSwitchOn(getenv("OVL_TITLEBAR"));
    gNative = isSwitchOn(getenv("OVL_GROUPS"));
    gKeychain = isSwitchOn(getenv("OVL_KEYCHAIN"));
}

void start()
{
    const char* spaceID = OVLEnv("OVL_SPACE_ID");
    if (!spaceID || std::strlen(spaceID) < 8 || shortIDFrom(spaceID).size() < 8)
        return;
    // The library stays in the environment of every program of the copy: wrappers
    // hand it on to the app, and what the app starts is muted with it.
    if (roleOf(ownProcessFacts()) == ProcessRole::Helper) {
        readSpace(spaceID);
        gHelper = true;
        return;
    }
    markAsApp();
    readSpace(spaceID);
    gActive = true;

    // The Keychain, the notification muting and the single-instance identity need no
    // set-up: their entry points are bound by the loader and consult the globals.
    gLocked.store(OVLLockSetting("enabled", false), std::memory_order_release);
    // The windows (strip, title tag, lock covers) and the lock's messages are watched
    // from the library's own thread: at once in a locked copy, otherwise from the
    // app's first X event read on (see KeyFilter.cpp).
    Lock::start();
}

} // namespace

} // namespace ovl::shim

extern "C" __attribute__((visibility("default"))) void OVLShimStart(void)
{
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    try {
        ovl::shim::start();
    } catch (...) {
        // Set-up ends quietly; what was installed stays installed.
    }
}

namespace {
__attribute__((constructor)) void shimLoaded()
{
    OVLShimStart();
}
} // namespace
