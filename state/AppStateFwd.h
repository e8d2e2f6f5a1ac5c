#pragma once

// The state and its command groups by name only, for a header that hands them on by
// reference without calling them.
namespace ovl {

class AppState;
class BuildCommands;
class DataCommands;
class SetCommands;

} // namespace ovl
