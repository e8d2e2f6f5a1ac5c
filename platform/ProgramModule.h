#pragma once

#include <string>

namespace ovl::platform {

// A function of one of the program's own modules, which sit in programLibraryFolder().
// What start-up has no use for, and what would bring libraries of its own to every
// start if linked, is built as such a module and opened the first time it is needed.
struct ModuleFunction {
    void* address = nullptr;
    // Why there is none, in the loader's words.
    std::string error;
};

// The function `symbol` of the module `fileName`, which is opened first when it is not
// yet. Never closed: what the module made may be in use until the process ends.
ModuleFunction programModuleFunction(const std::string& fileName, const char* symbol);

} // namespace ovl::platform
