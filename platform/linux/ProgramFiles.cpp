/*
 * Finds the program's own folder and the runtime library under the same prefix: a program in
 * /opt/x/bin looks in OVL_LIBEXEC_SUBDIR under /opt/x.
 */
#include "platform/ProgramFiles.h"

#ifndef OVL_LIBEXEC_SUBDIR
#error "OVL_LIBEXEC_SUBDIR must name the runtime library's folder under the prefix"
#endif

namespace ovl::platform {

std::filesystem::path programFolder()
{
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // The working folder stands in when the link cannot be read.
    return error ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path programLibraryFolder()
{
    return (programFolder().parent_path() / OVL_LIBEXEC_SUBDIR).lexically_normal();
}

std::filesystem::path runtimeLibraryFile()
{
    return programLibraryFolder() / "libOVLShim.so";
}

} // namespace ovl::platform
