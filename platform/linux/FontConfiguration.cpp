#include "platform/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace ovl::platform {

void loadFontConfigurationInBackground()
{
    // The toolkit takes the same default configuration once it is in place; should it
    // ask first, the library settles which of the two loads stays.
    std::thread([] { FcInit(); }).detach();
}

} // namespace ovl::platform
