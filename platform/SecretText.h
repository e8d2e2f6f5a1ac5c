#pragma once

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace ovl::platform {

// A secret the user typed (a password), held in one buffer on the heap that is wiped
// whenever the text is replaced or goes away. It cannot be copied, so no second copy
// is left behind unwiped; moving hands the same buffer over.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view text) { assign(text); }
    SecretText(SecretText&& other) noexcept = default;
    SecretText& operator=(SecretText&& other) noexcept
    {
        if (this != &other) {
            wipe();
            m_bytes = std::move(other.m_bytes);
        }
        return *this;
    }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { wipe(); }

    void assign(std::string_view text)
    {
        // Wiped before a larger text may move it to a new buffer and free the old one.
        wipe();
        m_bytes.assign(text.begin(), text.end());
    }

    std::string_view view() const { return {m_bytes.data(), m_bytes.size()}; }
    bool empty() const { return m_bytes.empty(); }

    void wipe()
    {
        // Unlike a plain memset before a free, explicit_bzero is never optimised away.
        if (m_bytes.capacity() > 0)
            explicit_bzero(m_bytes.data(), m_bytes.capacity());
        m_bytes.clear();
    }

private:
    std::vector<char> m_bytes;
};

} // namespace ovl::platform
