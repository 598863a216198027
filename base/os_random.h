// Bytes from the operating system's random source.
#pragma once

#include "base/result.h"

#include <cstdint>
#include <span>

namespace orbelwick {

// Fills `out` from getrandom() on Linux and ProcessPrng() on Windows.
Result<void> fill_os_random(std::span<std::uint8_t> out);

}
