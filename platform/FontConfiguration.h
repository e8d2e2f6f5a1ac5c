#pragma once

namespace ovl::platform {

// Loads the system's font configuration and its caches on a thread of its own. The
// first text the window lays out would otherwise read them then, on the interface's
// thread; started before the toolkit, the load runs beside its start instead.
void loadFontConfigurationInBackground();

} // namespace ovl::platform
