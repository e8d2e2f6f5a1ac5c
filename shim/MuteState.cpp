#include "MuteState.h"

#include "LockSettings.h"
#include "ShimState.h"
#include "ShimText.h"
#include "TimedCache.h"

#include <ctime>

namespace ovl::shim {

bool OVLIsMuted()
{
    if (!gActive && !gHelper)
        return false;
    // A helper cannot see whether the app is covered; it follows the mute alone.
    if (gLocked.load(std::memory_order_acquire) && OVLLockSetting("hideAlerts", true))
        return true;

    // Never destroyed: the app's threads may post while the process exits.
    static auto* muteFile = new TimedCache<bool>(std::chrono::seconds(2));
    return muteFile->get([] {
        if (!gMuteFile || !*gMuteFile)
            return false;
        // The file holds one number; anything past the first bytes cannot change it.
        const auto text = readFileStart(gMuteFile, 256);
        return static_cast<std::int64_t>(std::time(nullptr)) < muteEndFrom(text.value_or(""));
    });
}

} // namespace ovl::shim
