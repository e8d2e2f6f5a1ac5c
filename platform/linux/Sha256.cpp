#include "Sha256.h"

#include <cerrno>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>

namespace ovl::platform {

std::optional<std::vector<std::uint8_t>> sha256OfOpenFile(int fd)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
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
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(n));
        offset += n;
    }
    std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest.data(), &length);
    digest.resize(length);
    return digest;
}

} // namespace ovl::platform
