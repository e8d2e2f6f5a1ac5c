/*
 * Key presses and keymap lookups go through the xdotool and xmodmap commands, run as child
 * processes.
 */
#include "KeyPresses.h"

#include "ChildProcess.h"

#include <cstdlib>

namespace ovl::test {

std::string pressKeys(const std::string& keys)
{
    auto result = runCommand({"xdotool", "key", keys});
    return result.status == 0 ? std::string() : "xdotool key " + keys + ": " + result.output;
}

int keycodeOf(const std::string& keysymName)
{
    // A line reads like "keycode 45 = k K", so the second field is the code and the fourth the
    // unshifted keysym. With no match the output is empty and atoi gives 0.
    auto result =
        runCommand({"sh", "-c", "xmodmap -pke | awk '$4 == \"" + keysymName + "\" { print $2; exit }'"});
    return std::atoi(result.output.c_str());
}

} // namespace ovl::test
