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
    if (!process_prng)
        return Error { "ProcessPrng is not available" };
    if (!process_prng(out.data(), out.size()))
        return Error { "ProcessPrng failed" };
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
