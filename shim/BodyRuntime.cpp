// What the body takes from its static C++ runtime, made smaller where the default
// costs every copy memory for nothing it needs.

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

// An exception that escapes ends the process as it would anyway. The runtime's own
// handler first prints the exception's type by its demangled name, and so brings a
// demangler of about 37 KB into every copy that loads the body.
void __verbose_terminate_handler()
{
    std::abort();
}

} // namespace __gnu_cxx
