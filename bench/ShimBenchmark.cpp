// What the runtime library costs a copy: the start-up time of a small program with and
// without the library, the time of a Secret Service lookup through the library against
// the plain call, and the resident memory the library adds. Each figure is compared
// with the plain run of the same program in the same run. Runs in a session bus and
// keyring of its own.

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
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
    std::FILE* mute = std::fopen((space / "muted-until").c_str(), "w");
    if (mute)
        std::fclose(mute);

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
        {"LD_PRELOAD", "libOVLShim.so"},
        {"LD_LIBRARY_PATH", frameworks.string()},
    };

    // Start-up, in rotation so every way sees the same machine: plain; the library
    // alone, preloaded by its path; and the whole start as the launcher makes it, whose
    // library path also sends every library the program loads through the copy's
    // Frameworks folder first.
    std::map<std::string, std::string> libraryAlone = copy;
    libraryAlone.erase("LD_LIBRARY_PATH");
    libraryAlone["LD_PRELOAD"] = (frameworks / "libOVLShim.so").string();
    struct Way {
        const char* name;
        const std::map<std::string, std::string>* environment;
        std::vector<double> wall, cpu;
    };
    std::vector<Way> ways = {
        {"plain", &plain, {}, {}}, {"library alone", &libraryAlone, {}, {}}, {"as launched", &copy, {}, {}}};
    constexpr int starts = 300;
    for (int i = 0; i < starts; ++i) {
        for (std::size_t k = 0; k < ways.size(); ++k) {
            Way& way = ways[(i + k) % ways.size()];
            const Run started = run({app.string(), "start"}, *way.environment);
            way.wall.push_back(started.seconds);
            way.cpu.push_back(started.cpuSeconds);
        }
    }
    const double plainWall = median(ways[0].wall), plainCpu = median(ways[0].cpu);
    std::printf("start-up, plain: %.3f ms wall, %.3f ms cpu\n", plainWall * 1e3, plainCpu * 1e3);
    for (std::size_t k = 1; k < ways.size(); ++k) {
        const double wall = median(ways[k].wall), cpu = median(ways[k].cpu);
        std::printf(
            "start-up, %s: %.3f ms wall (ratio %.3f), %.3f ms cpu (ratio %.3f); aim: overhead < 5 %%\n",
            ways[k].name, wall * 1e3, wall / plainWall, cpu * 1e3, cpu / plainCpu);
    }

    // Secret Service lookups. The plain program looks up the very item the copy finds
    // through the library, so both cost the keyring the same and the ratio shows what
    // the library adds. Rounds alternate between the two; the medians are compared.
    if (!check(run({app.string(), "store", "Bench Service", "copy"}, copy), "storing in the copy"))
        return 1;
    const std::string count = "100";
    std::vector<double> plainCalls, copyCalls, anyCalls;
    for (int round = 0; round < 9; ++round) {
        const Run plainLookup = run({app.string(), "lookup", "Bench Service#ovl-3f2504e0", count}, plain);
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

    // Resident memory of a running program.
    std::vector<double> plainRss, copyRss;
    for (int i = 0; i < 9; ++i) {
        plainRss.push_back(std::atof(run({app.string(), "rss"}, plain).output.c_str()));
        copyRss.push_back(std::atof(run({app.string(), "rss"}, copy).output.c_str()));
    }
    const double added = median(copyRss) - median(plainRss);
    std::printf("resident memory: plain %.0f KiB, with library %.0f KiB, added %.0f KiB (aim < 2048 KiB)\n",
                median(plainRss), median(copyRss), added);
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
