// PNG reading and writing for the icon step (libpng).
#pragma once

#include "base/result.h"
#include "tools/icon_step/rgba_image.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace orbelwick {

// Decodes a PNG file of the icon art. Any bit depth and colour type is accepted and
// converted to 8-bit RGBA; a file with a gamma or colour-profile chunk is refused, since
// its pixels would not mean what they say.
Result<RgbaImage> read_png_file(std::filesystem::path const& path);

// Encodes `image` as a complete PNG file: 8-bit RGBA (colour type 6), not interlaced,
// holding exactly the IHDR, IDAT and IEND chunks.
Result<std::vector<std::uint8_t>> encode_png(RgbaImage const& image);

}
