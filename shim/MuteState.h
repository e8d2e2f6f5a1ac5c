#pragma once

// Whether the copy's notifications are to be dropped now: while the Space is locked
// with the lock's hideAlerts rule on, or while its `muted-until` file names a time
// still ahead. The file is read at most every two seconds, by whichever thread posts.

namespace ovl::shim {

bool OVLIsMuted();

} // namespace ovl::shim
