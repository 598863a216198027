// A decoded picture: 8-bit RGBA pixels, rows top first, alpha not premultiplied.
#pragma once

#include <cstdint>
#include <vector>

namespace orbelwick {

struct RgbaImage {
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    // width * height * 4 bytes: red, green, blue, alpha.
    std::vector<std::uint8_t> pixels;
};

}
