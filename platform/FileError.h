#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ovl::platform {

// The system's text for an error number, always in English: texts that end up in
// build logs and alerts must not change with the user's locale.
std::string errorText(int errnum);

// A failed file-system operation. what() is a user-facing sentence that names the
// path and ends with the system's text for the error.
class FileError : public std::runtime_error {
public:
    FileError(int errnum, const std::string& action, const std::filesystem::path& path);

    int code() const noexcept { return m_code; }

private:
    int m_code;
};

} // namespace ovl::platform
