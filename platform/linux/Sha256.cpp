#include "Sha256.h"

#include <cerrno>
#include <dlfcn.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>

namespace ovl::platform {

namespace {

// libcrypto's digest calls, opened the first time a file is hashed: start-up hashes
// nothing, and would otherwise load and relocate the whole library at every start.
struct DigestCalls {
    decltype(&::EVP_MD_CTX_new) contextNew = nullptr;
    decltype(&::EVP_MD_CTX_free) contextFree = nullptr;
    decltype(&::EVP_sha256) sha256 = nullptr;
    decltype(&::EVP_DigestInit_ex) init = nullptr;
    decltype(&::EVP_DigestUpdate) update = nullptr;
    decltype(&::EVP_DigestFinal_ex) final = nullptr;
};

template <typename Function> bool find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// Never closed: files may be hashed on several threads until the process ends.
const DigestCalls* digestCalls()
{
    static const DigestCalls* calls = []() -> const DigestCalls* {
        void* library = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        auto* found = new DigestCalls;
        if (find(library, "EVP_MD_CTX_new", found->contextNew) &&
            find(library, "EVP_MD_CTX_free", found->contextFree) &&
            find(library, "EVP_sha256", found->sha256) && find(library, "EVP_DigestInit_ex", found->init) &&
            find(library, "EVP_DigestUpdate", found->update) &&
            find(library, "EVP_DigestFinal_ex", found->final))
            return found;
        delete found;
        return nullptr;
    }();
    return calls;
}

} // namespace

std::optional<std::vector<std::uint8_t>> sha256OfOpenFile(int fd)
{
    const DigestCalls* c = digestCalls();
    if (!c) {
        errno = ENOSYS;
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(c->contextFree)> context(c->contextNew(), c->contextFree);
    if (!context || c->init(context.get(), c->sha256(), nullptr) != 1) {
        errno = ENOMEM;
        return std::nullopt;
    }
    // Large reads, each a system call fewer; one buffer a thread, since a fresh buffer
    // this large would be mapped and unmapped for every file.
    constexpr std::size_t kChunk = 1 << 18;
    thread_local std::vector<unsigned char> buffer(kChunk);
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer.data(), kChunk, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        c->update(context.get(), buffer.data(), static_cast<std::size_t>(n));
        offset += n;
    }
    std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    c->final(context.get(), digest.data(), &length);
    digest.resize(length);
    return digest;
}

} // namespace ovl::platform
