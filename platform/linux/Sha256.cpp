#include "Sha256.h"

#include "platform/linux/LazyLibrary.h"

#include <cerrno>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>

namespace ovl::platform {

namespace {

// libcrypto's digest calls, opened the first time a file is hashed (see
// LazyLibrary.h): start-up hashes nothing.
struct DigestCalls {
    static constexpr const char* kLibrary = "libcrypto.so.3";

    decltype(&::EVP_MD_CTX_new) contextNew = nullptr;
    decltype(&::EVP_MD_CTX_free) contextFree = nullptr;
    decltype(&::EVP_sha256) sha256 = nullptr;
    decltype(&::EVP_DigestInit_ex) init = nullptr;
    decltype(&::EVP_DigestUpdate) update = nullptr;
    decltype(&::EVP_DigestFinal_ex) final = nullptr;

    bool find(const OpenedLibrary& library)
    {
        return library.find("EVP_MD_CTX_new", contextNew) && library.find("EVP_MD_CTX_free", contextFree) &&
               library.find("EVP_sha256", sha256) && library.find("EVP_DigestInit_ex", init) &&
               library.find("EVP_DigestUpdate", update) && library.find("EVP_DigestFinal_ex", final);
    }
};

} // namespace

std::optional<std::vector<std::uint8_t>> sha256OfOpenFile(int fd)
{
    const DigestCalls* c = lazyCalls<DigestCalls>();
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
