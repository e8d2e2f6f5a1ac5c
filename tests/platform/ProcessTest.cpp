/*
 * Runs real child processes to check how Space copies are scanned, identified, signalled, launched
 * and measured. A process is named by its pid together with its start time, and the tests pass
 * that identity to the handle, signal and footprint functions. Since children start and end on
 * their own schedule, waitUntil polls for a state before the tests assert on it. ProcessTable
 * snapshots supply the parent links that childrenOf reads.
 */
#include "ChildProcess.h"
#include "GTestSupport.h"
#include "platform/DetachedLaunch.h"
#include "platform/MemoryFootprint.h"
#include "platform/ProcessHandle.h"
#include "platform/SpaceProcesses.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace ovl::platform;
using ovl::test::ChildProcess;
using namespace std::chrono_literals;

namespace {

// Tests the predicate before the clock, so it runs at least once even with a timeout of zero. The
// 15 s default is only spent in full when the state never comes about; otherwise the wait ends
// within about 20 ms of it.
template <class Predicate> bool waitUntil(Predicate done, std::chrono::milliseconds timeout = 15s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Narrows a fresh scan to one Space, which keeps copies belonging to other tests or to the user
// out of the counts. Erasing preserves the scan's order, and the oldest-first check relies on
// that.
std::vector<SpaceProcess> copiesOf(const std::string& spaceId)
{
    auto all = scanSpaceProcesses();
    std::erase_if(all, [&](const SpaceProcess& p) { return p.spaceId != spaceId; });
    return all;
}

// VmRSS of a process in bytes, read independently of the code under test.
std::uint64_t residentSize(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:"))
            return std::stoull(line.substr(6)) * 1024;
    // Reached when the process is gone or its status has no VmRSS line, as for one that has ended
    // but is not yet collected.
    return 0;
}

// Lists direct children only, from one snapshot; a grandchild is left out.
std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    const auto table = ProcessTable::current();
    for (const auto& entry : table.entries())
        if (entry.parent == parent)
            children.push_back(entry.identity.pid);
    return children;
}

using ProcessTest = ovl::test::IsolatedTest;

} // namespace

TEST_F(ProcessTest, ScanFindsTheTopProcessOfEachCopyOnly)
{
    const std::string spaceA = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    const std::string spaceB = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
    // A copy whose helper inherits the id, a second copy, and an unrelated process.
    ChildProcess withHelper({"sh", "-c", "sleep 60 & wait"}, {{"OVL_SPACE_ID", spaceA}});
    // This shell-free copy has no helper, so its single entry is the process itself.
    ChildProcess single({"sleep", "60"}, {{"OVL_SPACE_ID", spaceB}});
    ChildProcess unrelated({"sleep", "60"});

    ASSERT_TRUE(waitUntil([&] { return copiesOf(spaceA).size() == 1 && copiesOf(spaceB).size() == 1; }));
    // The helper must exist before the count is checked again, or the scan could show one entry
    // merely because the shell had not forked yet.
    ASSERT_TRUE(waitUntil([&] { return childrenOf(withHelper.pid()).size() == 1; }));
    auto a = copiesOf(spaceA);
    ASSERT_EQ(a.size(), 1u) << "the helper must not count as a copy of its own";
    EXPECT_EQ(a[0].identity.pid, withHelper.pid());
    EXPECT_EQ(a[0].identity, processIdentity(withHelper.pid()));
    // The scan reports the resolved program, not the name it was started by: this expects a system
    // whose sh is dash.
    EXPECT_EQ(a[0].executable.filename(), "dash");
    auto b = copiesOf(spaceB);
    EXPECT_EQ(b[0].identity.pid, single.pid());
    EXPECT_EQ(b[0].executable.filename(), "sleep");
    for (const auto& p : scanSpaceProcesses())
        EXPECT_NE(p.identity.pid, unrelated.pid());

    // Two launches of one copy are two entries, oldest first.
    ChildProcess again({"sleep", "60"}, {{"OVL_SPACE_ID", spaceB}});
    ASSERT_TRUE(waitUntil([&] { return copiesOf(spaceB).size() == 2; }));
    EXPECT_EQ(copiesOf(spaceB)[0].identity.pid, single.pid());
    EXPECT_EQ(copiesOf(spaceB)[1].identity.pid, again.pid());

    single.terminate();
    EXPECT_TRUE(waitUntil([&] { return copiesOf(spaceB).size() == 1; })) << "an ended copy leaves the scan";
}

TEST_F(ProcessTest, AnIdentityFromAnEarlierProcessWithTheSameIdIsNotMistakenForTheCurrentOne)
{
    ChildProcess child({"sleep", "60"});
    auto identity = processIdentity(child.pid());
    ASSERT_TRUE(identity);
    EXPECT_TRUE(isAlive(*identity));
    // Same pid, start time one lower: this stands for a process that ended before its number was
    // given to the child.
    ProcessIdentity earlier{identity->pid, identity->startTime - 1};

    EXPECT_FALSE(isAlive(earlier));
    EXPECT_FALSE(ProcessHandle::open(earlier));
    EXPECT_FALSE(terminateProcess(earlier));
    EXPECT_FALSE(forceTerminateProcess(earlier));
    // The two signal calls above must compare start times before they act; matching by pid alone
    // would have ended the child.
    EXPECT_TRUE(child.running()) << "a signal meant for an ended process reached its successor";
}

TEST_F(ProcessTest, TheHandleBecomesReadableWhenTheProcessEnds)
{
    ChildProcess child({"sleep", "60"});
    auto handle = ProcessHandle::open(*processIdentity(child.pid()));
    ASSERT_TRUE(handle);
    EXPECT_FALSE(handle->hasEnded());

    ::kill(child.pid(), SIGKILL);
    // The handle's descriptor works with poll, so an exit can be awaited without repeated checks;
    // 5000 ms is the limit.
    pollfd item{handle->descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&item, 1, 5000), 1);
    EXPECT_TRUE(handle->hasEnded());
    EXPECT_FALSE(isAlive(handle->identity())) << "an ended process not yet collected by its parent has ended";
    // A process that has ended but is still uncollected could accept a signal at system level, yet
    // the call has to answer false.
    EXPECT_FALSE(terminateProcess(handle->identity()));
}

TEST_F(ProcessTest, TerminateAsksAndForceTerminateEnds)
{
    ChildProcess polite({"sleep", "60"});
    ChildProcess stubborn({"sh", "-c", "trap '' TERM; while :; do sleep 0.05; done"});
    // The shell sets its trap before it enters the loop, so the first sleep among its children
    // proves that TERM is already ignored. Signalling sooner could end it and fail the test.
    ASSERT_TRUE(waitUntil([&] { return !childrenOf(stubborn.pid()).empty(); }));
    auto politeId = *processIdentity(polite.pid());
    auto stubbornId = *processIdentity(stubborn.pid());

    EXPECT_TRUE(terminateProcess(politeId));
    // A death by signal is reported the shell's way, as 128 plus the signal number: 143 for
    // SIGTERM, and 137 for SIGKILL below.
    EXPECT_EQ(polite.wait(5s), 128 + SIGTERM);
    EXPECT_FALSE(terminateProcess(politeId)) << "an ended process cannot be asked again";

    EXPECT_TRUE(terminateProcess(stubbornId));
    // An empty result means the process was still running when the 300 ms were over.
    EXPECT_FALSE(stubborn.wait(300ms)) << "a process may decline to quit";
    EXPECT_TRUE(forceTerminateProcess(stubbornId));
    EXPECT_EQ(stubborn.wait(5s), 128 + SIGKILL);
}

TEST_F(ProcessTest, ALaunchedProgramRunsDetachedInASessionOfItsOwn)
{
    auto report = m_env.root() / "launched.txt";
    // The script records its own pid, its parent and its argument, then uses exec so that the
    // sleeping program keeps the recorded pid.
    auto script = m_env.writeFile("bin/launcher with blank",
                                  "#!/bin/sh\necho \"$$ $PPID $1\" > \"$OUT\"\nexec sleep 60\n");
    ::chmod(script.c_str(), 0755);
    m_env.setVariable("OUT", report.string());

    // The blank in the path and the quote and dollar sign in the argument would be split or
    // expanded if the launch went through a shell without quoting.
    pid_t pid = launchDetached(script, {"it's $HOME"});
    // The shell creates the report before echo fills it, so existence alone is not enough.
    ASSERT_TRUE(
        waitUntil([&] { return std::filesystem::exists(report) && std::filesystem::file_size(report) > 0; }));
    std::ifstream in(report);
    pid_t reportedPid = 0, parent = 0;
    std::string argument;
    in >> reportedPid >> parent;
    // Takes the rest of the line because the argument contains a blank; reading with >> would stop
    // at "it's".
    std::getline(in >> std::ws, argument);
    EXPECT_EQ(reportedPid, pid);
    EXPECT_NE(parent, ::getpid()) << "the program must not be our child";
    EXPECT_NE(::getsid(pid), ::getsid(0));
    // Any intermediate process used for the launch must have been collected by the time the call
    // returns.
    EXPECT_TRUE(childrenOf(::getpid()).empty()) << "the launch left a process of ours behind";
    EXPECT_EQ(argument, "it's $HOME");
    // No ChildProcess owns the launched program, so it is ended here instead of sleeping on after
    // the test.
    EXPECT_TRUE(forceTerminateProcess(*processIdentity(pid)));
}

TEST_F(ProcessTest, ALaunchThatCannotStartSaysWhy)
{
    // The file is never given execute permission, so starting it fails with EACCES, while the
    // absent path gives ENOENT.
    auto plain = m_env.writeFile("bin/not-executable", "#!/bin/sh\n");
    struct Case {
        std::filesystem::path program;
        int error;
    };
    for (const auto& [program, error] : {Case{m_env.root() / "missing", ENOENT}, Case{plain, EACCES}}) {
        try {
            launchDetached(program);
            ADD_FAILURE() << program << " was reported as started";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), error) << program;
            // The message has to name the program, so that a failed launch can be traced to its
            // path.
            EXPECT_NE(std::string(e.what()).find(program.string()), std::string::npos) << e.what();
        }
    }
}

TEST_F(ProcessTest, TheFootprintOfACopyIsTheProportionalSetSizeOfItsWholeFamily)
{
    ChildProcess fixture({OVL_MEMORY_FIXTURE, "64", "32"});
    // The first and last "ready" differ only once the word has been printed twice. With no
    // occurrence both searches give npos, and with one they give the same position, so the wait
    // goes on in either case.
    ASSERT_TRUE(waitUntil([&] {
        auto out = fixture.output();
        return out.find("ready") != out.rfind("ready");
    }));
    auto children = childrenOf(fixture.pid());
    ASSERT_EQ(children.size(), 1u);
    const auto root = *processIdentity(fixture.pid());

    auto footprint = processFamilyFootprint(ProcessTable::current(), root);
    ASSERT_TRUE(footprint);
    // The family holds 96 MB of its own pages; the resident sizes of its two
    // members count the few shared library pages twice, so they bound it from above.
    const double resident = static_cast<double>(residentSize(fixture.pid()) + residentSize(children[0]));
    // The shift turns 96 MB into 100,663,296 bytes.
    EXPECT_GE(*footprint, 96ull << 20);
    // Allows a tenth of the resident total either way, for the shared pages counted twice and for
    // changes between the readings.
    EXPECT_NEAR(static_cast<double>(*footprint), resident, resident * 0.10);
    // One MB of leeway below the child's 32 MB; a footprint of the parent alone would miss this by
    // far.
    EXPECT_GE(*footprint, *proportionalSetSize(fixture.pid()) + (31ull << 20)) << "the child was not counted";

    ProcessIdentity earlier{root.pid, root.startTime - 1};
    // A root whose start time does not match yields no footprint, rather than that of whichever
    // process has the pid now.
    EXPECT_FALSE(processFamilyFootprint(ProcessTable::current(), earlier));
}
