#pragma once

#include "model/lock/JsonFwd.h"

#include <functional>
#include <string>
#include <vector>

namespace ovl {

// The separation switches of a Space. Member defaults are those of a newly made
// value; reading a stored value takes the absent-key defaults instead, where
// bringOverSettings is false, so older records never bring settings over.
struct IsolationOptions {
    bool showInTitleBar = true;
    bool skipKeychainPrompts = true;
    bool separateKeychain = true;
    bool separateCommandLineTools = true;
    bool privateHomeFolder = false;
    bool shareUserFolders = true;
    std::vector<std::string> extraArguments;
    bool bringOverSettings = true;

    bool operator==(const IsolationOptions&) const = default;

    Json toJson() const;
    static IsolationOptions fromJson(const Json& value, const CodingPath& path = {});
};

std::size_t hashValue(const IsolationOptions& options);

} // namespace ovl

template <> struct std::hash<ovl::IsolationOptions> {
    std::size_t operator()(const ovl::IsolationOptions& o) const noexcept { return ovl::hashValue(o); }
};
