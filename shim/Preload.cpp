// The part of the runtime library that every program of a copy loads. It stays small
// and needs nothing beyond libc: it decides at start whether the process is the copy's
// app or a helper, keeps the copy's variables, and stands in front of every wrapped
// entry point. The body (everything else) is loaded the first time a copy's program
// calls an entry point whose work needs it, and at once in a copy with a lock; a
// program that never does (a shell, `true`, an X client that opens no window) never
// maps it.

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
#include <sys/stat.h>
#include <unistd.h>

namespace ovl::shim::preload {

namespace {

constinit bool gInCopy = false;
constinit bool gMovesSockets = false;
constinit PreloadFacts gFacts{};

// The copy's variables, copied at start: the app may change the environment (or write
// over it, as programs that set their process title do). A fixed room, so that a
// program that allocates nothing does not start the allocator for the library.
constinit char gTexts[16384]{};
constinit std::size_t gTextsUsed = 0;

const char* keep(const char* value)
{
    if (!value)
        return nullptr;
    const std::size_t size = std::strlen(value) + 1;
    if (size > sizeof gTexts - gTextsUsed)
        return strdup(value);
    char* kept = gTexts + gTextsUsed;
    std::memcpy(kept, value, size);
    gTextsUsed += size;
    return kept;
}

// `first` and `second` joined, kept alike; null when they do not fit.
const char* keepJoined(const char* first, const char* second)
{
    const std::size_t firstSize = std::strlen(first), secondSize = std::strlen(second) + 1;
    if (firstSize + secondSize > sizeof gTexts - gTextsUsed)
        return nullptr;
    char* kept = gTexts + gTextsUsed;
    std::memcpy(kept, first, firstSize);
    std::memcpy(kept + firstSize, second, secondSize);
    gTextsUsed += firstSize + secondSize;
    return kept;
}

enum BodyState : int { kNotLoaded, kLoaded, kMissing };
constinit std::atomic<int> gBodyState{kNotLoaded};
constinit std::atomic<void*> gBody{nullptr};
constinit std::atomic<BodyKeepsEvent> gKeepsEvent{nullptr};
pthread_mutex_t gBodyLock = PTHREAD_MUTEX_INITIALIZER;
constinit thread_local bool tLoadingBody = false;

// `folder`'s file of the body, in `path`; false when it does not fit.
bool bodyBeside(const char* file, char (&path)[PATH_MAX])
{
    const char* slash = std::strrchr(file, '/');
    if (!slash)
        return false;
    const auto folder = static_cast<std::size_t>(slash - file + 1);
    if (folder + std::strlen(kBodyFileName) >= sizeof path)
        return false;
    std::memcpy(path, file, folder);
    std::strcpy(path + folder, kBodyFileName);
    return true;
}

// The body lies beside this file: beside the path the loader opened, or beside the file
// that path links to (a copy's Frameworks folder links to the kept library).
void* openBody()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&openBody), &info) || !info.dli_fname)
        return nullptr;
    char path[PATH_MAX];
    if (bodyBeside(info.dli_fname, path) && access(path, R_OK) == 0)
        return dlopen(path, RTLD_LAZY | RTLD_LOCAL);
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) && bodyBeside(resolved, path))
        return dlopen(path, RTLD_LAZY | RTLD_LOCAL);
    return nullptr;
}

// Loads the body once; whether it is loaded. The thread that loads it reaches the real
// functions meanwhile; others wait for it.
bool loadBody()
{
    const int state = gBodyState.load(std::memory_order_acquire);
    if (state != kNotLoaded)
        return state == kLoaded;
    if (tLoadingBody)
        return false;
    pthread_mutex_lock(&gBodyLock);
    BodyRun run = nullptr;
    if (gBodyState.load(std::memory_order_relaxed) == kNotLoaded) {
        tLoadingBody = true;
        void* body = openBody();
        const auto start = body ? reinterpret_cast<BodyStart>(dlsym(body, kBodyStartSymbol)) : nullptr;
        if (start) {
            start(&gFacts);
            gBody.store(body, std::memory_order_release);
            gKeepsEvent.store(reinterpret_cast<BodyKeepsEvent>(dlsym(body, kBodyKeepsEventSymbol)),
                              std::memory_order_release);
            run = reinterpret_cast<BodyRun>(dlsym(body, kBodyRunSymbol));
        }
        tLoadingBody = false;
        gBodyState.store(start ? kLoaded : kMissing, std::memory_order_release);
    }
    pthread_mutex_unlock(&gBodyLock);
    // Outside the lock: what the body starts may call entry points from other threads.
    if (run)
        run();
    return gBodyState.load(std::memory_order_acquire) == kLoaded;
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
    const int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT;
    // An open copy's file is a short line; a longer one is left to the body.
    char text[1024];
    std::size_t size = 0;
    for (ssize_t got; size < sizeof text && (got = read(fd, text + size, sizeof text - size)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        size += std::size_t(got);
    }
    close(fd);
    return size == sizeof text || !lockFileLeavesOpen(std::string_view(text, size));
}

bool namesASpace(const char* spaceID)
{
    if (!spaceID || !isValidUtf8(spaceID))
        return false;
    int characters = 0;
    for (const char* c = spaceID; *c; ++c)
        characters += *c != '-';
    return std::strlen(spaceID) >= 8 && characters >= 8;
}

void start()
{
    const char* spaceID = getenv("OVL_SPACE_ID");
    if (!namesASpace(spaceID))
        return;
    // The library stays in the environment of every program of the copy: wrappers
    // hand it on to the app, and what the app starts is muted with it.
    ProcessTexts texts;
    const bool app = roleOf(ownProcessFacts(texts)) == ProcessRole::App;
    if (app)
        markAsApp();
    gFacts.role = app ? PreloadRole::App : PreloadRole::Helper;
    gFacts.resolveReal = &resolveRealFunction;
    gFacts.spaceID = keep(spaceID);
    gFacts.spaceName = keep(getenv("OVL_SPACE_NAME"));
    gFacts.appName = keep(getenv("OVL_APP_NAME"));
    gFacts.color = keep(getenv("OVL_SPACE_COLOR"));
    gFacts.home = keep(getenv("OVL_SPACE_HOME"));
    gFacts.muteFile = keep(getenv("OVL_MUTE_FILE"));
    gFacts.icon = keep(getenv("OVL_ICON"));
    gFacts.spaceRoot = keep(getenv("OVL_SPACE_ROOT"));
    gFacts.titlebar = keep(getenv("OVL_TITLEBAR"));
    gFacts.groups = keep(getenv("OVL_GROUPS"));
    gFacts.keychain = keep(getenv("OVL_KEYCHAIN"));
    gMovesSockets = isSwitchOn(gFacts.groups);
    gInCopy = true;
    // A locked copy is covered from its first window on, and keys are kept from it
    // from its first event: the body comes at once. A locked copy that cannot be
    // covered does not run.
    if (app && mayBeLocked() && !loadBody())
        _exit(1);
}

} // namespace

bool inCopy()
{
    return gInCopy;
}

bool isApp()
{
    return gInCopy && gFacts.role == PreloadRole::App;
}

bool movesSockets()
{
    return gMovesSockets;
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
    static constinit std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    ovl::shim::preload::start();
}

namespace {
__attribute__((constructor)) void shimLoaded()
{
    OVLShimStart();
}
} // namespace
