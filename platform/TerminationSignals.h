#pragma once

namespace ovl::platform {

// Makes SIGTERM and SIGINT (the session ending, a terminal's Ctrl-C) quit the Qt
// application in an orderly way, so that what runs at quit still runs. Call once,
// after the application object exists.
void quitOnTerminationSignals();

} // namespace ovl::platform
