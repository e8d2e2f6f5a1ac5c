#include "platform/ChildStarts.h"

#include <pthread.h>

namespace ovl::platform {
namespace {

// Writers share the lock, a start owns it alone. Preferring the start keeps a build
// that copies many programs on several threads from holding a launch back for more
// than the files already being copied.
pthread_rwlock_t* makeLock()
{
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    auto* lock = new pthread_rwlock_t;
    pthread_rwlock_init(lock, &attributes);
    pthread_rwlockattr_destroy(&attributes);
    return lock;
}

// Never destroyed: a detached thread may start a child while the program exits.
pthread_rwlock_t& forkLock()
{
    static pthread_rwlock_t* lock = makeLock();
    return *lock;
}

} // namespace

ChildStart::ChildStart()
{
    pthread_rwlock_wrlock(&forkLock());
}

ChildStart::~ChildStart()
{
    pthread_rwlock_unlock(&forkLock());
}

ProgramWrite::ProgramWrite(bool program) : m_held(program)
{
    if (m_held)
        pthread_rwlock_rdlock(&forkLock());
}

ProgramWrite::~ProgramWrite()
{
    if (m_held)
        pthread_rwlock_unlock(&forkLock());
}

} // namespace ovl::platform
