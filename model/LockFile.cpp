#include "model/LockFile.h"

#include "platform/AtomicFile.h"

namespace ovl {

void writeLockFile(const platform::FolderHandle& spaceFolder, const SpaceLock& lock)
{
    platform::writeFileAtomicallyWithMode(spaceFolder, lockFileName, SpaceLock::lockFileData(lock), 0600);
}

} // namespace ovl
