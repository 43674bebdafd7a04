// Preloaded into the game by scripts/kill-test.sh: ends the process with SIGKILL at its
// FD_KILL_AT-th positioned write or sync (pwrite, pwrite64, fsync, fdatasync, which are how
// SQLite changes its files), just before that call or, with FD_KILL_AFTER=1, just after it.
// Every state the files can be left in by a crash lies on one of those boundaries.

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::atomic<long> gCalls{0};

long Target()
{
    static const long target = [] {
        const char* text = std::getenv("FD_KILL_AT");
        return text ? std::atol(text) : 0L;
    }();
    return target;
}

bool After()
{
    static const bool after = [] {
        const char* text = std::getenv("FD_KILL_AFTER");
        return text && text[0] == '1';
    }();
    return after;
}

template <class Fn> Fn Next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

template <class Call> auto Counted(Call call)
{
    const bool hit = gCalls.fetch_add(1) + 1 == Target();
    if (hit && !After()) raise(SIGKILL);
    auto result = call();
    if (hit) raise(SIGKILL);
    return result;
}

} // namespace

extern "C" ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset)
{
    static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return Counted([&] { return real(fd, buf, count, offset); });
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset)
{
    static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return Counted([&] { return real(fd, buf, count, offset); });
}

extern "C" int fsync(int fd)
{
    static auto real = Next<int (*)(int)>("fsync");
    return Counted([&] { return real(fd); });
}

extern "C" int fdatasync(int fd)
{
    static auto real = Next<int (*)(int)>("fdatasync");
    return Counted([&] { return real(fd); });
}
