#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// The log that keeps a copy's standard output and error. The copy writes into a pipe;
// a small program of Ombrivel's own at the other end keeps the latest part of it in
// the file.
namespace ovl::platform::OutputLog {

// The file never grows past kSizeLimit bytes: when it would, it keeps about the last
// kKeptAfterTrim bytes, from a line break on.
inline constexpr std::size_t kSizeLimit = 1024 * 1024;
inline constexpr std::size_t kKeptAfterTrim = 256 * 1024;

// The program that keeps such a log (ombrivel-output-log FILE, reading its standard
// input), beside the runtime library.
std::filesystem::path relayProgram();

// The last `count` lines of a log, without their line feeds; empty when it cannot be
// read.
std::vector<std::string> lastLines(const std::filesystem::path& log, std::size_t count);

} // namespace ovl::platform::OutputLog
