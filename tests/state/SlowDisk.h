#pragma once

#include "state/RegistryWriter.h"

#include <chrono>
#include <thread>

namespace ovl::test {

// The registry written as usual, on a disk that takes `time` over every write: what
// runs beside a write gets its chance to go wrong.
inline RegistryWriter::Sink slowDisk(std::chrono::milliseconds time)
{
    return [time](const std::filesystem::path& file, const std::string& text) {
        std::this_thread::sleep_for(time);
        RegistryWriter::writeDurably(file, text);
    };
}

} // namespace ovl::test
