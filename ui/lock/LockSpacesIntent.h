#pragma once

namespace ovl {

// The "Lock Spaces" action other programs can run (the desktop entry's action and the
// application's D-Bus interface): covers every running copy whose lock is on. It
// needs no window and brings none forward.
struct LockSpacesIntent {
    static constexpr const char* kTitle = "Lock Spaces";
    static constexpr const char* kDescription =
        "Covers every open Space that locks with a fingerprint, until "
        "you unlock it with your fingerprint or your login password.";

    // Makes sure the application state exists (it asks the copies for their state when
    // made), then tells every copy to lock. Never fails.
    static void perform();
};

} // namespace ovl
