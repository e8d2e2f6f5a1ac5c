#pragma once

// What the preloaded part of the library needs at a program's start, without libc: the
// few system calls made directly, the environment read from `environ`, and the text
// helpers it uses. A call into libc from there would first be bound by the loader
// (a symbol lookup, and for the string functions a choice of implementation) and would
// touch pages of libc a small program never uses; each costs a program like `true`
// about as much as the whole rest of the part's start.
// The calls answer as the kernel does: a negative number is the error, negated.

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <string_view>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

extern "C" char** environ;

namespace ovl::shim::bare {

inline long systemCall(long number, long first = 0, long second = 0, long third = 0, long fourth = 0)
{
#if defined(__x86_64__)
    long result;
    register long r10 asm("r10") = fourth;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(first), "S"(second), "d"(third), "r"(r10)
                 : "rcx", "r11", "memory");
    return result;
#elif defined(__aarch64__)
    register long x8 asm("x8") = number;
    register long x0 asm("x0") = first;
    register long x1 asm("x1") = second;
    register long x2 asm("x2") = third;
    register long x3 asm("x3") = fourth;
    asm volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
    return x0;
#else
    const long result = ::syscall(number, first, second, third, fourth);
    return result < 0 ? -errno : result;
#endif
}

inline pid_t processID()
{
    return static_cast<pid_t>(systemCall(SYS_getpid));
}

inline int openToRead(const char* path)
{
    return static_cast<int>(
        systemCall(SYS_openat, AT_FDCWD, reinterpret_cast<long>(path), O_RDONLY | O_CLOEXEC));
}

inline long readSome(int fd, char* buffer, std::size_t size)
{
    return systemCall(SYS_read, fd, reinterpret_cast<long>(buffer), static_cast<long>(size));
}

inline void closeFile(int fd)
{
    systemCall(SYS_close, fd);
}

// The link's target, not terminated; its length, or the error.
inline long readLink(const char* path, char* buffer, std::size_t size)
{
    return systemCall(SYS_readlinkat, AT_FDCWD, reinterpret_cast<long>(path), reinterpret_cast<long>(buffer),
                      static_cast<long>(size));
}

// Loops the compiler is kept from turning back into calls of libc's string functions
// (the part is built with -fno-tree-loop-distribute-patterns).
inline std::size_t length(const char* text)
{
    std::size_t size = 0;
    while (text[size])
        ++size;
    return size;
}

inline void copy(char* to, const char* from, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        to[i] = from[i];
}

inline bool same(std::string_view first, std::string_view second)
{
    if (first.size() != second.size())
        return false;
    for (std::size_t i = 0; i < first.size(); ++i)
        if (first[i] != second[i])
            return false;
    return true;
}

// Where `text` holds `part`; npos when it does not. (No substr, which would bring the
// C++ runtime's exceptions along.)
inline std::size_t find(std::string_view text, std::string_view part, std::size_t from = 0)
{
    for (std::size_t at = from; at + part.size() <= text.size(); ++at)
        if (same(std::string_view(text.data() + at, part.size()), part))
            return at;
    return std::string_view::npos;
}

inline bool startsWith(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && same(std::string_view(text.data(), start.size()), start);
}

// The entry of `name` in the environment ("NAME=value"), or null.
inline char** environmentEntry(std::string_view name)
{
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* text = *entry;
        std::size_t i = 0;
        while (i < name.size() && text[i] == name[i])
            ++i;
        if (i == name.size() && text[i] == '=')
            return entry;
    }
    return nullptr;
}

// The value of `name` in the environment, or null.
inline const char* environmentValue(std::string_view name)
{
    char** entry = environmentEntry(name);
    return entry ? *entry + name.size() + 1 : nullptr;
}

} // namespace ovl::shim::bare
