#include "platform/MemoryFootprint.h"

#include "FileReading.h"

namespace ovl::platform {
namespace {

// Adds up the "Pss:" lines of an smaps file (one line in smaps_rollup, one per
// mapping in smaps). The values are in kB.
std::optional<std::uint64_t> sumPssLines(const std::string& text)
{
    constexpr std::string_view kLabel = "Pss:";
    std::optional<std::uint64_t> total;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::string_view line(text.data() + lineStart, lineEnd - lineStart);
        if (line.starts_with(kLabel)) {
            line.remove_prefix(kLabel.size());
            auto digits = line.find_first_not_of(' ');
            auto digitsEnd = line.find(' ', digits);
            if (digits != std::string_view::npos) {
                if (auto kilobytes = parseUnsigned(line.substr(digits, digitsEnd - digits)))
                    total = total.value_or(0) + *kilobytes * 1024;
            }
        }
        lineStart = lineEnd + 1;
    }
    return total;
}

} // namespace

std::optional<std::uint64_t> proportionalSetSize(pid_t pid)
{
    if (auto rollup = readProcFile(pid, "smaps_rollup"))
        return sumPssLines(*rollup);
    // Kernels before 4.14 have no summary; the per-mapping file holds the same.
    if (auto maps = readProcFile(pid, "smaps"))
        return sumPssLines(*maps);
    return std::nullopt;
}

std::optional<std::uint64_t> processFamilyFootprint(const ProcessTable& table, const ProcessIdentity& root)
{
    std::optional<std::uint64_t> total;
    for (pid_t member : table.family(root)) {
        if (auto size = proportionalSetSize(member))
            total = total.value_or(0) + *size;
    }
    return total;
}

} // namespace ovl::platform
