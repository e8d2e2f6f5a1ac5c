#pragma once

#include <string_view>

namespace ovl {

// How an app is built, which decides the launcher's arguments and environment.
// The raw names are the ones records store.
enum class AppEngine { electron, chromium, native };

constexpr std::string_view appEngineName(AppEngine engine)
{
    switch (engine) {
    case AppEngine::electron:
        return "electron";
    case AppEngine::chromium:
        return "chromium";
    case AppEngine::native:
        return "native";
    }
    return "native";
}

} // namespace ovl
