#pragma once

#include <QFuture>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ovl {

// Runs a command-line tool as a child process, waits for it and hands back its exit
// status and everything it wrote. No shell is involved: the arguments reach the
// tool as they are. Neither entry point throws; a caller that treats a non-zero
// status as an error throws Shell::Failure.
class Shell {
public:
    Shell() = delete;

    using Environment = std::map<std::string, std::string>;

    struct Result {
        // The child's exit status, the number of the signal that ended it, or -1 when
        // the tool failed to start.
        std::int32_t status = -1;
        // Standard output and standard error, as UTF-8 with every invalid byte
        // sequence replaced by U+FFFD. When the tool failed to start, `error` says why.
        std::string output;
        std::string error;

        // `output` and `error`, each only when not empty, joined by a line feed.
        std::string combinedOutput() const;

        // The result of a tool that could not be started: status -1 and the reason.
        static Result notStarted(int errnum, const std::string& tool);

        bool operator==(const Result&) const = default;
    };

    // A run that the caller counts as failed. what() is the user-facing text: the
    // tool's name, " failed: " and the last line of its standard error, or the exit
    // status when standard error is empty.
    class Failure : public std::exception {
    public:
        Failure(std::string tool, Result result);
        // A failure of a tool that runs inside Ombrivel, told in plain words: what()
        // is `description` as it stands.
        Failure(std::string tool, Result result, std::string description);

        const std::string& tool() const { return m_tool; }
        const Result& result() const { return m_result; }
        const std::string& errorDescription() const { return m_description; }
        const char* what() const noexcept override { return m_description.c_str(); }

    private:
        std::string m_tool;
        Result m_result;
        std::string m_description;
    };

    // A tool that runs longer than this is stopped, with everything it started, so a
    // hung tool cannot hold a build for ever. The run then has the status of a
    // killed process (9) and its error ends in a line saying it was stopped.
    static constexpr std::chrono::seconds kDefaultTimeout{300};

    // Runs `tool` (an absolute path) with `arguments`. With `environment`, that is the
    // child's whole environment; without, the child inherits this process's. Standard
    // input is the null device. Blocks until the child has exited and both of its
    // output streams have ended; never call it on the main thread.
    static Result runSynchronously(const std::string& tool, const std::vector<std::string>& arguments,
                                   const std::optional<Environment>& environment = std::nullopt,
                                   std::chrono::milliseconds timeout = kDefaultTimeout);

    // The same on a thread of its own; the future finishes with the result. Any number
    // of runs may be under way at once.
    static QFuture<Result> run(const std::string& tool, const std::vector<std::string>& arguments,
                               const std::optional<Environment>& environment = std::nullopt,
                               std::chrono::milliseconds timeout = kDefaultTimeout);

    // Runs `work` (a built-in stand-in of a tool) the way run() runs a child.
    static QFuture<Result> runInBackground(std::function<Result()> work);
};

} // namespace ovl
