#pragma once

#include "model/Space.h"

#include <string>
#include <vector>

namespace ovl::test {

// A Space as the build driver hands it over: every field the builder reads filled.
inline Space sampleSpace(AppEngine engine = AppEngine::Native, const std::string& name = "Work")
{
    Space space;
    space.id = *Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    space.name = name;
    space.colorHex = "3B8FD9";
    space.engine = engine;
    space.source = SourceApp{"com.example.sample", "Sample", "/Applications/Sample.app", "1.0"};
    space.folderName = "Sample-" + name;
    space.cliSlug = "work";
    return space;
}

// The lines of a text split at line feeds; a final line feed gives an empty last line.
inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace ovl::test
