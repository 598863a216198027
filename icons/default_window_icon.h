// The default window icon: the executable's 32-pixel icon image held as raw pixels.
#pragma once

#include <cstdint>
#include <span>

namespace orbelwick {

inline constexpr std::uint32_t default_window_icon_width = 32;
inline constexpr std::uint32_t default_window_icon_height = 32;

// 32 rows of 32 pixels, top row first, each row left to right; red, green, blue, alpha,
// 8 bits each, alpha not premultiplied. Constant data, referred to in place. Generated at
// build time from icons/32x32.png, the same picture as icon resource 1 of the executable.
std::span<std::uint8_t const, 4096> default_window_icon_pixels();

}
