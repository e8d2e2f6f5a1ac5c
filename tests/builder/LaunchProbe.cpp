// A program for launcher tests: writes its arguments, its environment and whether
// the runtime library is mapped into it to the file named by OVL_PROBE_OUTPUT.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

extern char** environ;

int main(int argc, char** argv)
{
    const char* output = std::getenv("OVL_PROBE_OUTPUT");
    if (!output)
        return 2;
    std::ofstream out(output);
    for (int i = 1; i < argc; ++i)
        out << "arg\t" << argv[i] << "\n";
    for (char** entry = environ; *entry; ++entry)
        out << "env\t" << *entry << "\n";
    std::ifstream maps("/proc/self/maps");
    std::string line;
    bool mapped = false;
    while (std::getline(maps, line))
        mapped = mapped || line.find("/libOVLShim") != std::string::npos; // as kept, under its build's name
    out << "mapped\t" << (mapped ? 1 : 0) << "\n";
    return out ? 0 : 1;
}
