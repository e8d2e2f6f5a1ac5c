#pragma once

#include "model/Space.h"

#include <string>

namespace ovl::test {

// A Space record as the application would keep it, with folder name and slug made
// from the app and Space names.
Space makeSpace(const std::string& appName, const std::string& name,
                const std::string& bundleID = "com.example.sample", AppEngine engine = AppEngine::Chromium);

} // namespace ovl::test
