// Invariant checks for the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbelwick::fuzz {

// Writes "fuzz invariant broken: <what>" to standard error and aborts, so that libFuzzer
// keeps the input as a crash and the replay test fails.
[[noreturn]] void fuzz_failure(std::string_view what);

inline void fuzz_check(bool holds, std::string_view what)
{
    if (!holds)
        fuzz_failure(what);
}

inline std::string_view text_of(std::uint8_t const* data, std::size_t size)
{
    return { reinterpret_cast<char const*>(data), size };
}

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool is_utf8(std::string_view text);

// The number of Unicode scalars in well-formed UTF-8 text.
std::size_t scalar_count(std::string_view utf8);

}
