#pragma once

#include <functional>
#include <string>

namespace ovl::test {

// Runs `body` in a child process that cannot bypass file permissions: as root, the
// child first becomes the unprivileged user "nobody". Returns what `body` returned,
// or -1 when the child could not run it. Paths the child must reach have to be
// open to others (see openToOthers).
int runWithoutPrivileges(const std::function<int()>& body);

// Lets other users traverse and read the folder `path` and everything below it, so
// an unprivileged child can reach what a test prepared there. The folder's own
// ancestors must already be open to others (the system's temporary folder is).
void openToOthers(const std::string& path);

} // namespace ovl::test
