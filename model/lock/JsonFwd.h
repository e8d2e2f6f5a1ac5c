#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace ovl {

// The names a record's header needs to declare its JSON coding, without the JSON
// library itself: only the files that build or read JSON include model/lock/Json.h,
// so a file that merely uses a record does not parse the library.

// JSON values of the records. Objects keep their keys in the order written, so a
// record comes out in field order; documents that want sorted keys sort on output.
using Json = nlohmann::ordered_json;

// Where in a document a value sits: object keys and array indices.
using CodingPath = std::vector<std::string>;

} // namespace ovl
