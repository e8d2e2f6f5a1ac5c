#pragma once

#include <filesystem>

namespace ovl::platform {

// Shows an item selected in a window of the desktop's file manager; without a file
// manager that can select items, opens the folder that holds it. Returns at once;
// nothing is reported when neither works. Main thread.
void revealInFileManager(const std::filesystem::path& item);

} // namespace ovl::platform
