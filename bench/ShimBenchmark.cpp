// What the runtime library costs a copy: the start-up time of `true`, of an X client that
// opens the display and makes one round trip, and of a GLib program, each with and
// without the library (wall and processor time, in rounds: the medians of each round,
// then the median and the spread of the rounds); the time of a Secret Service lookup
// through the library against the plain call; and the resident memory the library
// adds to a small program and to a GTK and an Xt window. Each figure is compared with
// the plain run of the same program in the same run. Runs in a session bus and keyring
// of its own; needs a display (bench/run.sh brings one). OVL_BENCH_RUNS sets the rounds.

#include "Figures.h"

#include "model/lock/SpaceLock.h"
#include "platform/ProgramFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Run {
    int status = -1;
    std::string output;
    double seconds = 0;    // wall time
    double cpuSeconds = 0; // user and system time of the program, less sensitive to a busy machine
};

// Runs a program with extra variables; its status, first output line and wall time.
Run run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra)
{
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (!extra.count(entry.substr(0, entry.find('='))))
            envText.push_back(entry);
    }
    for (const auto& [name, value] : extra)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (auto& a : argvCopy)
        args.push_back(a.data());
    args.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    Run result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(count));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

// The median of a list and the spread around it (the lowest and the highest).
struct Summary {
    double median = 0, low = 0, high = 0;
};

Summary summary(std::vector<double> values)
{
    if (values.empty())
        return {};
    return {ovl::bench::median(values), *std::min_element(values.begin(), values.end()),
            *std::max_element(values.begin(), values.end())};
}

double median(const std::vector<double>& values)
{
    return ovl::bench::median(values);
}

bool check(const Run& r, const char* what)
{
    if (r.status == 0)
        return true;
    std::fprintf(stderr, "%s failed (status %d): %s\n", what, r.status, r.output.c_str());
    return false;
}

int benchmark(const fs::path& app, const fs::path& root)
{
    const fs::path frameworks = root / "Bench.app/Contents/Frameworks";
    const fs::path space = root / "Space";
    fs::create_directories(frameworks);
    fs::create_directories(space / "Home");
    fs::copy_file(ovl::platform::runtimeLibraryFile(), frameworks / "libOVLShim.so");
    fs::copy_file(ovl::platform::runtimeLibraryFile().parent_path() / "libOVLShimBody.so",
                  frameworks / "libOVLShimBody.so");
    std::FILE* mute = std::fopen((space / "muted-until").c_str(), "w");
    if (mute)
        std::fclose(mute);
    // Every copy has a lock file, written by Ombrivel before the copy starts; the app's
    // start reads it. Here the lock is off, as in most copies.
    std::FILE* lock = std::fopen((space / "lock.json").c_str(), "w");
    if (lock) {
        ovl::SpaceLock off;
        off.enabled = false;
        const std::string open = ovl::SpaceLock::lockFileData(off);
        std::fwrite(open.data(), 1, open.size(), lock);
        std::fclose(lock);
    }

    const std::map<std::string, std::string> plain;
    const std::map<std::string, std::string> copy = {
        {"OVL_SPACE_ID", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"},
        {"OVL_SPACE_NAME", "Bench"},
        {"OVL_SPACE_COLOR", "3B8FD9"},
        {"OVL_SPACE_ROOT", space.string()},
        {"OVL_MUTE_FILE", (space / "muted-until").string()},
        {"OVL_TITLEBAR", "0"},
        {"OVL_SPACE_HOME", (space / "Home").string()},
        {"OVL_GROUPS", "1"},
        {"OVL_KEYCHAIN", "1"},
        {"OVL_EXEC", app.string()},
        {"LD_PRELOAD", (frameworks / "libOVLShim.so").string()},
    };

    // Start-up, in rotation so every way sees the same machine: plain; the library
    // preloaded by its path, as the launcher does; preloaded by its bare name through the
    // library path, as the launcher does where the kept library's path has a blank or a
    // colon (the loader then looks for every library the program loads in that folder
    // first); and a library that does nothing preloaded in the copy's environment, the
    // floor any preloaded library costs. Each program is the app of its copy (OVL_EXEC
    // names it), the case in which the library does the most.
    std::map<std::string, std::string> byName = copy;
    byName["LD_PRELOAD"] = "libOVLShim.so";
    byName["LD_LIBRARY_PATH"] = frameworks.string();
    const fs::path trueProgram = fs::exists("/usr/bin/true") ? "/usr/bin/true" : "/bin/true";
    const fs::path xClient = app.parent_path() / "x_round_trip_app";
    struct Program {
        const char* name;
        std::vector<std::string> argv;
    };
    const std::vector<Program> programs = {
        {"true", {trueProgram.string()}},
        {"an X client (display, one round trip)", {xClient.string()}},
        {"a GLib program using libsecret", {app.string(), "start"}},
    };
    struct Way {
        const char* name;
        std::map<std::string, std::string> environment;
    };
    const int rounds = ovl::bench::runCount(7);
    // A start of `true` differs from the next by more than the library adds: a round's
    // median needs this many starts of each way to tell a few hundredths apart.
    constexpr int kStartsPerRound = 150;
    for (const Program& program : programs) {
        std::map<std::string, std::string> empty = copy;
        empty["LD_PRELOAD"] = OVL_EMPTY_PRELOAD;
        std::vector<Way> ways = {{"plain", plain},
                                 {"as launched (by its path)", copy},
                                 {"by name through the library path", byName},
                                 {"an empty preloaded library (the floor)", empty}};
        for (std::size_t k = 1; k < ways.size(); ++k)
            ways[k].environment["OVL_EXEC"] = program.argv[0];
        if (!check(run(program.argv, ways[1].environment), program.name))
            return 1;
        // Per round: the median of each way; per way, the ratio of its median to plain's.
        std::vector<std::vector<double>> wall(ways.size()), cpu(ways.size()), wallRatio(ways.size()),
            cpuRatio(ways.size());
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::vector<double>> roundWall(ways.size()), roundCpu(ways.size());
            for (int i = 0; i < kStartsPerRound; ++i) {
                for (std::size_t k = 0; k < ways.size(); ++k) {
                    const std::size_t way = (std::size_t(i) + k) % ways.size();
                    const Run started = run(program.argv, ways[way].environment);
                    roundWall[way].push_back(started.seconds);
                    roundCpu[way].push_back(started.cpuSeconds);
                }
            }
            for (std::size_t k = 0; k < ways.size(); ++k) {
                wall[k].push_back(median(roundWall[k]));
                cpu[k].push_back(median(roundCpu[k]));
                wallRatio[k].push_back(wall[k].back() / wall[0].back());
                cpuRatio[k].push_back(cpu[k].back() / cpu[0].back());
            }
        }
        std::printf("start-up of %s, %d rounds of %d starts; medians of the rounds (lowest-highest round):\n",
                    program.name, rounds, kStartsPerRound);
        const Summary plainWall = summary(wall[0]), plainCpu = summary(cpu[0]);
        std::printf("  plain: %.3f ms wall (%.3f-%.3f), %.3f ms cpu (%.3f-%.3f)\n", plainWall.median * 1e3,
                    plainWall.low * 1e3, plainWall.high * 1e3, plainCpu.median * 1e3, plainCpu.low * 1e3,
                    plainCpu.high * 1e3);
        const std::size_t floor = ways.size() - 1;
        for (std::size_t k = 1; k < ways.size(); ++k) {
            const Summary w = summary(wall[k]), c = summary(cpu[k]);
            const Summary wr = summary(wallRatio[k]), cr = summary(cpuRatio[k]);
            std::printf("  %s: %.3f ms wall, ratio %.3f (%.3f-%.3f); %.3f ms cpu, ratio %.3f (%.3f-%.3f)%s\n",
                        ways[k].name, w.median * 1e3, wr.median, wr.low, wr.high, c.median * 1e3, cr.median,
                        cr.low, cr.high, k == floor ? "" : "; aim: ratios <= 1.05");
        }
        // What the library adds over any preloaded library, round by round.
        std::vector<double> overFloor;
        for (std::size_t round = 0; round < cpu[1].size(); ++round)
            overFloor.push_back(cpu[1][round] / cpu[floor][round]);
        const Summary over = summary(overFloor);
        std::printf("  as launched over the floor: cpu ratio %.3f (%.3f-%.3f)\n", over.median, over.low,
                    over.high);
    }

    // Secret Service lookups. The plain program looks up the very item the copy finds
    // through the library, so both cost the keyring the same and the ratio shows what
    // the library adds. Rounds alternate between the two; the medians are compared.
    if (!check(run({app.string(), "store", "Bench Service", "copy"}, copy), "storing in the copy"))
        return 1;
    const std::string count = "100";
    std::vector<double> plainCalls, copyCalls, anyCalls;
    for (int round = 0; round < 9; ++round) {
        const Run plainLookup =
            run({app.string(), "lookup", "Bench Service#ovl-3f2504e0", count, "#ovl-3f2504e0"}, plain);
        const Run copyLookup = run({app.string(), "lookup", "Bench Service", count}, copy);
        const Run copyAny = run({app.string(), "lookup-any", count}, copy);
        if (!check(plainLookup, "plain lookups") || !check(copyLookup, "lookups in the copy") ||
            !check(copyAny, "lookups without a service in the copy"))
            return 1;
        plainCalls.push_back(std::atof(plainLookup.output.c_str()));
        copyCalls.push_back(std::atof(copyLookup.output.c_str()));
        anyCalls.push_back(std::atof(copyAny.output.c_str()));
    }
    const double plainCall = median(plainCalls), copyCall = median(copyCalls), anyCall = median(anyCalls);
    std::printf("lookup with a service: plain %.1f us, through the library %.1f us, ratio %.3f\n", plainCall,
                copyCall, copyCall / plainCall);
    std::printf("lookup without a service (search, then lookup): %.1f us, ratio %.3f\n", anyCall,
                anyCall / plainCall);

    // Resident memory: of the small program at rest, and of the window programs once
    // their window has been shown for a while (the library watches windows from then on).
    struct Resident {
        const char* name;
        fs::path program;
        std::vector<std::string> argv;
        double aimKiB;
    };
    const std::vector<Resident> residents = {
        {"a GLib program", app, {app.string(), "rss"}, 2048},
        {"a GTK window",
         app.parent_path() / "gtk_window_app",
         {(app.parent_path() / "gtk_window_app").string()},
         512},
        {"an Xt window",
         app.parent_path() / "xt_window_app",
         {(app.parent_path() / "xt_window_app").string()},
         512},
    };
    const int memoryRounds = ovl::bench::runCount(9);
    for (const Resident& resident : residents) {
        std::map<std::string, std::string> asCopy = copy;
        asCopy["OVL_EXEC"] = resident.program.string();
        // Once unmeasured: the first window of a session also starts the desktop's
        // services it asks for (the accessibility bus), which weigh on that run alone.
        if (!check(run(resident.argv, plain), resident.name))
            return 1;
        std::vector<double> plainRss, copyRss, added;
        for (int i = 0; i < memoryRounds; ++i) {
            const Run plainRun = run(resident.argv, plain), copyRun = run(resident.argv, asCopy);
            if (!check(plainRun, resident.name) || !check(copyRun, resident.name))
                return 1;
            plainRss.push_back(std::atof(plainRun.output.c_str()));
            copyRss.push_back(std::atof(copyRun.output.c_str()));
            added.push_back(copyRss.back() - plainRss.back());
        }
        const Summary more = summary(added);
        std::printf("resident memory of %s: plain %.0f KiB, with library %.0f KiB, added %.0f KiB "
                    "(%.0f-%.0f over %d pairs; aim <= %.0f KiB)\n",
                    resident.name, median(plainRss), median(copyRss), more.median, more.low, more.high,
                    memoryRounds, resident.aimKiB);
    }
    return 0;
}

// A Secret Service with an unlocked login keyring under `root`, on the current bus.
bool startKeyring(const fs::path& root)
{
    const fs::path data = root / "keyring", runtime = root / "runtime";
    fs::create_directories(data);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const Run started = run({"/bin/sh", "-c",
                             "printf %s ombrivel-bench | gnome-keyring-daemon --unlock --components=secrets "
                             "--daemonize >/dev/null"},
                            {{"XDG_DATA_HOME", data.string()}, {"XDG_RUNTIME_DIR", runtime.string()}});
    if (started.status != 0)
        return false;
    for (int i = 0; i < 200 && !fs::exists(data / "keyrings/login.keyring"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return fs::exists(data / "keyrings/login.keyring");
}

} // namespace

int main(int argc, char** argv)
{
    // The benchmark brings its own session bus, so nothing reaches the user's keyring.
    if (!std::getenv("OVL_BENCH_SESSION")) {
        setenv("OVL_BENCH_SESSION", "1", 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::vector<char*> args = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp(args[0], args.data());
        std::perror("dbus-run-session");
        return 1;
    }
    const fs::path app = fs::path(argv[0]).parent_path() / "shim_bench_app";
    std::string pattern = (fs::temp_directory_path() / "ovl-bench-shim-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    int status = 1;
    if (startKeyring(root))
        status = benchmark(fs::canonical(app), root);
    else
        std::fprintf(stderr, "gnome-keyring-daemon did not start\n");
    fs::remove_all(root);
    return status;
}
