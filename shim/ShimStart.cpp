// Start of the library's body, loaded by its preloaded part (Preload.cpp) when the
// copy first needs it. The body lives in foreign processes: nothing but the entry
// points it names in body.map is visible, and no exception may leave it.

#include "LockSettings.h"
#include "LockState.h"
#include "PreloadFacts.h"
#include "RealFunction.h"
#include "ShimState.h"
#include "ShimText.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace ovl::shim {

namespace {

// A variable of the copy as text; nothing when unset or not UTF-8.
const char* text(const char* value)
{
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

void readSpace(const PreloadFacts& facts)
{
    const std::string shortID = shortIDFrom(facts.spaceID);
    gShortID = keep(shortID);
    gSuffix = keep(suffixFor(shortID));
    const char* name = text(facts.spaceName);
    gSpaceName = keep(name ? name : "Space");
    const char* appName = text(facts.appName);
    gAppName = keep(appName ? appName : "");
    gColor = colorFrom(text(facts.color));
    gHome = keepOptional(text(facts.home));
    gMuteFile = keepOptional(text(facts.muteFile));
    gIconFile = keepOptional(text(facts.icon));
    gSpaceID = keep(facts.spaceID);
    if (const char* root = text(facts.spaceRoot); root && *root) {
        std::string lockFile(root);
        if (lockFile.back() != '/')
            lockFile.push_back('/');
        gLockFile = keep(lockFile + "lock.json");
    }
    gTitlebar = isSwitchOn(facts.titlebar);
    gNative = isSwitchOn(facts.groups);
    gKeychain = isSwitchOn(facts.keychain);
}

void start(const PreloadFacts& facts)
{
    setRealFunctionResolver(facts.resolveReal);
    // The preloaded part checked the Space's id and decided the role.
    readSpace(facts);
    if (facts.role == PreloadRole::Helper) {
        gHelper = true;
        return;
    }
    gActive = true;
    // The Keychain, the notification muting and the single-instance identity need no
    // set-up: their entry points consult the globals.
    gLocked.store(OVLLockSetting("enabled", false), std::memory_order_release);
}

} // namespace

} // namespace ovl::shim

extern "C" __attribute__((visibility("default"))) bool OVLShimBodyStart2(const ovl::shim::PreloadFacts* facts)
{
    if (!facts || facts->interface != ovl::shim::kPreloadInterface)
        return false;
    try {
        ovl::shim::start(*facts);
    } catch (...) {
        // Set-up ends quietly; what was set stays set.
    }
    return true;
}

// The windows (strip, title tag, lock covers) and the lock's messages are watched from
// the library's own thread: at once in a locked copy, otherwise from the app's first
// event that shows a window on (see KeyFilter.cpp).
extern "C" __attribute__((visibility("default"))) void OVLShimBodyRun(void)
{
    if (!ovl::shim::gActive)
        return;
    try {
        ovl::shim::Lock::start();
    } catch (...) {
    }
}
