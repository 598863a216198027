// Brotli compression (RFC 7932) of one embedded file.
#pragma once

#include "base/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orbelwick {

// Quality 11, the densest; the stream declares a 22-bit (4 MiB) window.
inline constexpr int asset_brotli_quality = 11;
inline constexpr int asset_brotli_window_bits = 22;

// The Brotli stream of `bytes` at the settings above.
Result<std::vector<std::uint8_t>> brotli_compress(std::span<std::uint8_t const> bytes);

}
