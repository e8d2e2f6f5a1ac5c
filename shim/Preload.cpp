// The part of the runtime library that every program of a copy loads. It stays small
// and needs nothing beyond libc: it decides at start whether the process is the copy's
// app or a helper, keeps the copy's variables, and stands in front of every wrapped
// entry point. The body (everything else) is loaded the first time a copy's program
// calls an entry point whose work needs it, and at once in a copy with a lock; a
// program that never does (a shell, `true`, an X client that opens no window) never
// maps it.

#include "BareCalls.h"
#include "LockGlance.h"
#include "PreloadBody.h"
#include "ProcessGate.h"
#include "ShimText.h"
#include "SocketAddress.h"
#include "WindowEvents.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <span>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ovl::shim::preload {

namespace {

constinit PreloadFacts gFacts{};

// What the part sets at start, and room for what it keeps then: the environment with
// the app's mark, and the copy's variables, which the app may change (or write over, as
// programs that set their process title do). Fixed, so that a program that allocates
// nothing does not start the allocator for the library; together, and the room last,
// so that a program's start writes as few pages as it can (usually the one that holds
// the part's other data too). Last of all, room for the paths the start may ask the
// kernel for, which only the rarer starts write: on the start's stack, its 8 KiB
// reached a page below any a small program touches, a page fault in every program.
struct Started {
    bool inCopy = false;
    bool movesSockets = false;
    std::size_t roomUsed = 0;
    alignas(alignof(char*)) char room[24576]{};
    ProcessTexts texts{};
};
constinit Started gStarted;

std::span<char> freeRoom()
{
    return std::span<char>(gStarted.room).subspan(gStarted.roomUsed);
}

const char* keep(const char* value)
{
    if (!value)
        return nullptr;
    const std::size_t size = bare::length(value) + 1;
    if (size > freeRoom().size())
        return strdup(value);
    char* kept = freeRoom().data();
    bare::copy(kept, value, size);
    gStarted.roomUsed += size;
    return kept;
}

// `first` and `second` joined, kept alike; null when they do not fit.
const char* keepJoined(const char* first, const char* second)
{
    const std::size_t firstSize = bare::length(first), secondSize = bare::length(second) + 1;
    if (firstSize + secondSize > freeRoom().size())
        return nullptr;
    char* kept = freeRoom().data();
    bare::copy(kept, first, firstSize);
    bare::copy(kept + firstSize, second, secondSize);
    gStarted.roomUsed += firstSize + secondSize;
    return kept;
}

// Which thread runs something once: its thread pointer (no thread-local variable, which
// would give every program a block of the library's own in each of its threads).
void* thisThread()
{
    return __builtin_thread_pointer();
}

enum BodyState : int { kNotLoaded, kLoaded, kMissing };
constinit std::atomic<int> gBodyState{kNotLoaded};
constinit std::atomic<void*> gBody{nullptr};
constinit std::atomic<BodyKeepsEvent> gKeepsEvent{nullptr};
pthread_mutex_t gBodyLock = PTHREAD_MUTEX_INITIALIZER;
constinit std::atomic<void*> gLoadingThread{nullptr};
constinit std::atomic<bool> gForkHandled{false};

// A child forked while another thread loaded the body holds the lock taken by a thread
// it does not have: it starts afresh. (The thread that forked may be the loader itself.)
void afterForkInChild()
{
    if (gLoadingThread.load(std::memory_order_relaxed) == thisThread())
        return;
    gBodyLock = PTHREAD_MUTEX_INITIALIZER;
    gLoadingThread.store(nullptr, std::memory_order_relaxed);
}

// The file `name` in the folder of `file`, in `path`; false when it does not fit.
bool fileBeside(const char* file, const char* name, char (&path)[PATH_MAX])
{
    const char* slash = std::strrchr(file, '/');
    if (!slash)
        return false;
    const auto folder = static_cast<std::size_t>(slash - file + 1);
    if (folder + std::strlen(name) >= sizeof path)
        return false;
    std::memcpy(path, file, folder);
    std::strcpy(path + folder, name);
    return true;
}

// The body lies beside this file: beside the path the loader opened, or beside the file
// that path links to (a copy's Frameworks folder links to the kept library). Ombrivel
// keeps each build's body for its copies under a name of that build: this part loads
// the body it was built with, also when an update has kept a newer one beside it since
// the program started. A build or an installation holds its one body under the plain
// name.
void* openBody()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&openBody), &info) || !info.dli_fname)
        return nullptr;
    char resolved[PATH_MAX];
    const char* const files[] = {info.dli_fname, realpath(info.dli_fname, resolved)};
    for (const char* name : {static_cast<const char*>(kOwnBodyFileName), kBodyFileName})
        for (const char* file : files) {
            char path[PATH_MAX];
            if (file && fileBeside(file, name, path) && access(path, R_OK) == 0)
                return dlopen(path, RTLD_LAZY | RTLD_LOCAL);
        }
    return nullptr;
}

// Opens the body and starts it; null when it is missing or does not match this part.
void* startBody()
{
    void* body = openBody();
    if (!body)
        return nullptr;
    const auto start = reinterpret_cast<BodyStart>(dlsym(body, kBodyStartSymbol));
    if (start && start(&gFacts))
        return body;
    dlclose(body);
    return nullptr;
}

// The copy's app does not run without its body: its keyring, its single-instance names
// and its lock would be the original's. (A program with a window has loaded the body by
// its first one, so this comes before the app holds anything of the user's.)
[[noreturn]] void endWithoutBody()
{
    static constexpr char kMessage[] =
        "ombrivel: this copy's runtime library is incomplete; rebuild the Space in Ombrivel\n";
    bare::systemCall(SYS_write, 2, reinterpret_cast<long>(kMessage), sizeof kMessage - 1);
    _exit(1);
}

// Loads the body once; whether it is loaded. The thread that loads it reaches the real
// functions meanwhile; others wait for it.
bool loadBody()
{
    const int state = gBodyState.load(std::memory_order_acquire);
    if (state != kNotLoaded)
        return state == kLoaded;
    if (gLoadingThread.load(std::memory_order_acquire) == thisThread())
        return false;
    if (!gForkHandled.exchange(true))
        pthread_atfork(nullptr, nullptr, &afterForkInChild);
    pthread_mutex_lock(&gBodyLock);
    BodyRun run = nullptr;
    if (gBodyState.load(std::memory_order_relaxed) == kNotLoaded) {
        gLoadingThread.store(thisThread(), std::memory_order_release);
        void* body = startBody();
        if (body) {
            gBody.store(body, std::memory_order_release);
            gKeepsEvent.store(reinterpret_cast<BodyKeepsEvent>(dlsym(body, kBodyKeepsEventSymbol)),
                              std::memory_order_release);
            run = reinterpret_cast<BodyRun>(dlsym(body, kBodyRunSymbol));
        }
        gLoadingThread.store(nullptr, std::memory_order_release);
        gBodyState.store(body ? kLoaded : kMissing, std::memory_order_release);
    }
    pthread_mutex_unlock(&gBodyLock);
    if (gBodyState.load(std::memory_order_acquire) != kLoaded) {
        if (gFacts.role == PreloadRole::App)
            endWithoutBody();
        return false;
    }
    // Outside the lock: what the body starts may call entry points from other threads.
    if (run)
        run();
    return true;
}

// Whether the copy may be locked: its lock file is there and does not certainly leave
// it open.
bool mayBeLocked()
{
    if (!gFacts.spaceRoot || !*gFacts.spaceRoot)
        return false;
    const char* file = keepJoined(gFacts.spaceRoot, "/lock.json");
    if (!file)
        return true;
    const int fd = bare::openToRead(file);
    if (fd < 0)
        return fd != -ENOENT;
    // An open copy's file is a short line; a longer one is left to the body.
    char text[1024];
    std::size_t size = 0;
    for (long got; size < sizeof text && (got = bare::readSome(fd, text + size, sizeof text - size)) != 0;) {
        if (got == -EINTR)
            continue;
        if (got < 0)
            break;
        size += std::size_t(got);
    }
    bare::closeFile(fd);
    return size == sizeof text || !lockFileLeavesOpen(std::string_view(text, size));
}

bool namesASpace(const char* spaceID)
{
    if (!spaceID)
        return false;
    const std::size_t size = bare::length(spaceID);
    if (!isValidUtf8(std::string_view(spaceID, size)))
        return false;
    std::size_t characters = 0;
    for (const char* c = spaceID; *c; ++c)
        characters += *c != '-';
    return size >= 8 && characters >= 8;
}

// `arguments`: the program's own, when the start is the library's constructor's.
void start(const char* const* arguments)
{
    const char* spaceID = bare::environmentValue("OVL_SPACE_ID");
    if (!namesASpace(spaceID))
        return;
    // The library stays in the environment of every program of the copy: wrappers
    // hand it on to the app, and what the app starts is muted with it.
    const ProcessFacts facts = ownProcessFacts(gStarted.texts, arguments);
    const bool app = roleOf(facts) == ProcessRole::App;
    if (app)
        gStarted.roomUsed += markAsApp(facts.pid, freeRoom());
    gFacts.role = app ? PreloadRole::App : PreloadRole::Helper;
    gFacts.resolveReal = &resolveRealFunction;
    gFacts.spaceID = keep(spaceID);
    gFacts.spaceName = keep(bare::environmentValue("OVL_SPACE_NAME"));
    gFacts.appName = keep(bare::environmentValue("OVL_APP_NAME"));
    gFacts.color = keep(bare::environmentValue("OVL_SPACE_COLOR"));
    gFacts.home = keep(bare::environmentValue("OVL_SPACE_HOME"));
    gFacts.muteFile = keep(bare::environmentValue("OVL_MUTE_FILE"));
    gFacts.icon = keep(bare::environmentValue("OVL_ICON"));
    gFacts.spaceRoot = keep(bare::environmentValue("OVL_SPACE_ROOT"));
    gFacts.titlebar = keep(bare::environmentValue("OVL_TITLEBAR"));
    gFacts.groups = keep(bare::environmentValue("OVL_GROUPS"));
    gFacts.keychain = keep(bare::environmentValue("OVL_KEYCHAIN"));
    gStarted.movesSockets = isSwitchOn(gFacts.groups);
    gStarted.inCopy = true;
    // A locked copy is covered from its first window on, and keys are kept from it
    // from its first event: the body comes at once (an app without it does not run).
    if (app && mayBeLocked())
        loadBody();
}

// The part starts once, from its constructor, or earlier from an entry point that the
// constructor of another library calls first: an answer given before the start would
// take the copy's program for one outside any copy, and be kept.
enum StartState : int { kNotStarted, kStarting, kStarted };
constinit std::atomic<int> gStartState{kNotStarted};
constinit std::atomic<void*> gStartingThread{nullptr};

void ensureStarted(const char* const* arguments = nullptr)
{
    if (gStartState.load(std::memory_order_acquire) == kStarted)
        return;
    int expected = kNotStarted;
    if (gStartState.compare_exchange_strong(expected, kStarting, std::memory_order_acq_rel)) {
        gStartingThread.store(thisThread(), std::memory_order_release);
        start(arguments);
        gStartState.store(kStarted, std::memory_order_release);
        return;
    }
    // The start's own calls (the body it loads) go on with what is known so far;
    // another thread waits for it.
    if (gStartingThread.load(std::memory_order_acquire) == thisThread())
        return;
    while (gStartState.load(std::memory_order_acquire) != kStarted)
        sched_yield();
}

} // namespace

bool started()
{
    return gStartState.load(std::memory_order_acquire) == kStarted;
}

bool inCopy()
{
    ensureStarted();
    return gStarted.inCopy;
}

bool isApp()
{
    ensureStarted();
    return gStarted.inCopy && gFacts.role == PreloadRole::App;
}

bool movesSockets()
{
    ensureStarted();
    return gStarted.movesSockets;
}

void* bodySymbol(const char* name)
{
    return loadBody() ? dlsym(gBody.load(std::memory_order_acquire), name) : nullptr;
}

bool bodySettled()
{
    return gBodyState.load(std::memory_order_acquire) != kNotLoaded;
}

BodyKeepsEvent loadedEventFilter()
{
    return gKeepsEvent.load(std::memory_order_acquire);
}

BodyKeepsEvent eventFilter()
{
    return loadBody() ? gKeepsEvent.load(std::memory_order_acquire) : nullptr;
}

} // namespace ovl::shim::preload

extern "C" __attribute__((visibility("default"))) void OVLShimStart(void)
{
    ovl::shim::preload::ensureStarted();
}

namespace {
// The loader hands constructors the program's arguments, which tell the start whether
// the kernel ran the program it was asked to (see ownProcessFacts).
__attribute__((constructor)) void shimLoaded(int, char** arguments, char**)
{
    ovl::shim::preload::ensureStarted(arguments);
}
} // namespace
