#include "platform/ProgramModule.h"

#include "platform/ProgramFiles.h"

#include <dlfcn.h>

namespace ovl::platform {
namespace {

std::string loaderError(const std::string& otherwise)
{
    const char* text = ::dlerror();
    return text ? std::string(text) : otherwise;
}

} // namespace

ModuleFunction programModuleFunction(const std::string& fileName, const char* symbol)
{
    const std::string file = (programLibraryFolder() / fileName).string();
    // Local: the module's own dependencies must not take the place of the program's
    // symbols for anything loaded after it.
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return {nullptr, loaderError(file + ": cannot be opened")};
    ::dlerror();
    void* address = ::dlsym(module, symbol);
    if (!address)
        return {nullptr, loaderError(file + ": no " + symbol)};
    return {address, {}};
}

} // namespace ovl::platform
