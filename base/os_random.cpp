#include "base/os_random.h"

#include <cerrno>
#include <cstring>
#include <string>

#ifdef _WIN32
#    include <windows.h>
#else
#    include <sys/random.h>
#endif

namespace orbelwick {

#ifdef _WIN32

Result<void> fill_os_random(std::span<std::uint8_t> out)
{
    // ProcessPrng lives in bcryptprimitives.dll and has no import library in every
    // toolchain, so it is looked up by name once.
    using ProcessPrngFn = BOOL(WINAPI*)(PBYTE, SIZE_T);
    static ProcessPrngFn const process_prng = [] {
        HMODULE module = LoadLibraryW(L"bcryptprimitives.dll");
        return module ? reinterpret_cast<ProcessPrngFn>(reinterpret_cast<void*>(GetProcAddress(module, "ProcessPrng"))) : nullptr;
    }();
    if (process_prng) {
        if (!process_prng(out.data(), out.size()))
            return Error { "ProcessPrng failed" };
        return {};
    }
    // Systems without ProcessPrng (before Windows 10, and Wine before 9): the system's
    // preferred generator through BCryptGenRandom, also looked up by name.
    using BCryptGenRandomFn = LONG(WINAPI*)(void*, PUCHAR, ULONG, ULONG);
    constexpr ULONG use_system_preferred_rng = 0x00000002; // BCRYPT_USE_SYSTEM_PREFERRED_RNG
    static BCryptGenRandomFn const gen_random = [] {
        HMODULE module = LoadLibraryW(L"bcrypt.dll");
        return module ? reinterpret_cast<BCryptGenRandomFn>(reinterpret_cast<void*>(GetProcAddress(module, "BCryptGenRandom"))) : nullptr;
    }();
    if (!gen_random)
        return Error { "neither ProcessPrng nor BCryptGenRandom is available" };
    if (out.size() > 0xFFFFFFFFu || gen_random(nullptr, out.data(), static_cast<ULONG>(out.size()), use_system_preferred_rng) != 0)
        return Error { "BCryptGenRandom failed" };
    return {};
}

#else

Result<void> fill_os_random(std::span<std::uint8_t> out)
{
    std::size_t filled = 0;
    while (filled < out.size()) {
        ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Error { std::string("getrandom failed: ") + std::strerror(errno) };
        }
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

#endif

}
