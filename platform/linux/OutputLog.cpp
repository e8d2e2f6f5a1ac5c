/*
 * Gives the relay program's path, beside the runtime library, and reads the end of a log. A log
 * that cannot be read gives no lines.
 */
#include "platform/OutputLog.h"

#include "platform/FileContents.h"
#include "platform/ProgramFiles.h"

#include <deque>
#include <sstream>

namespace ovl::platform::OutputLog {

std::filesystem::path relayProgram()
{
    return runtimeLibraryFile().parent_path() / "ombrivel-output-log";
}

std::vector<std::string> lastLines(const std::filesystem::path& log, std::size_t count)
{
    std::deque<std::string> lines;
    std::istringstream text(readFileContents(log).value_or(""));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(std::move(line));
        // Dropping the oldest line at once keeps at most `count` in memory; 0 gives none.
        if (lines.size() > count)
            lines.pop_front();
    }
    return {lines.begin(), lines.end()};
}

} // namespace ovl::platform::OutputLog
