#include "GTestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/Clone.h"
#include "platform/DetachedLaunch.h"

#include <atomic>
#include <functional>
#include <sys/wait.h>
#include <system_error>
#include <thread>

using namespace ovl::platform;

namespace {

constexpr std::string_view kScript = "#!/bin/sh\nexit 0\n";

// Runs a program as a child and returns how it ended ("exit 0", or why not).
std::string runToEnd(const std::filesystem::path& program)
{
    pid_t pid = 0;
    try {
        pid = spawnInSession(program, {}, -1, -1, {});
    } catch (const std::system_error& error) {
        return error.what();
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : "signal";
}

// Children started one after another on a thread of their own, as the launcher and
// the build tools do while the interface writes files.
class BusyStarts {
public:
    BusyStarts()
        : m_thread([this] {
              while (!m_stop)
                  runToEnd("/bin/true");
          })
    {
    }
    ~BusyStarts()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Writer {
    const char* name;
    // Enough rounds that a missing wait shows in every run.
    int rounds;
    // Puts a runnable script at the path it returns; `round` makes each one new.
    std::function<std::filesystem::path(const ovl::test::TestEnvironment&, int round)> write;
};

} // namespace

class ChildStartsTest : public ovl::test::IsolatedTest {};

// A program written while another thread starts children must start at once, never
// with "Text file busy" because a child being forked held the file open for writing.
TEST_F(ChildStartsTest, AProgramWrittenWhileOtherChildrenStartRunsAtOnce)
{
    const std::vector<Writer> writers{
        {"written in place", 100,
         [](const ovl::test::TestEnvironment& env, int) {
             const auto path = env.root() / "launcher";
             writeFileAtomicallyWithMode(path, kScript, 0755);
             return path;
         }},
        {"copied", 600,
         [](const ovl::test::TestEnvironment& env, int round) {
             const auto source = env.root() / "source";
             if (round == 0)
                 writeFileAtomicallyWithMode(source, kScript, 0755);
             const auto copy = env.root() / ("copy-" + std::to_string(round));
             cloneItem(source, copy);
             return copy;
         }},
    };
    const BusyStarts busy;
    for (const Writer& writer : writers) {
        for (int round = 0; round < writer.rounds; ++round) {
            const auto program = writer.write(m_env, round);
            ASSERT_EQ(runToEnd(program), "exit 0") << writer.name << ", start " << round;
        }
    }
}
