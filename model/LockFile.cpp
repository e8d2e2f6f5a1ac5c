#include "model/LockFile.h"

#include "model/Folders.h"
#include "platform/AtomicFile.h"

namespace ovl {

void writeLockFile(const std::filesystem::path& spaceFolder, const SpaceLock& lock)
{
    createPrivateFolder(spaceFolder);
    platform::writeFileAtomicallyWithMode(spaceFolder / lockFileName, SpaceLock::lockFileData(lock), 0600);
}

} // namespace ovl
