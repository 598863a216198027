// The default window icon is the 32-pixel icon art, decoded, byte for byte.
#include "icons/default_window_icon.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#ifndef ORBELWICK_ICON_ART_32
#    error "ORBELWICK_ICON_ART_32 names the 32-pixel icon art"
#endif

namespace orbelwick {
namespace {

// Decodes with libpng's simplified interface, independently of the build's icon step.
std::vector<std::uint8_t> decode_art(char const* path, png_uint_32& width, png_uint_32& height)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    width = image.width;
    height = image.height;
    return pixels;
}

TEST(DefaultWindowIcon, EqualsTheDecoded32PixelArt)
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    auto const art = decode_art(ORBELWICK_ICON_ART_32, width, height);
    ASSERT_EQ(width, 32u);
    ASSERT_EQ(height, 32u);
    ASSERT_EQ(art.size(), 4096u);

    auto const pixels = default_window_icon_pixels();
    EXPECT_EQ(pixels.size(), 4096u);
    for (std::size_t i = 0; i < art.size(); ++i)
        ASSERT_EQ(pixels[i], art[i]) << "pixel " << i / 4 << " (row " << i / 128 << ", column " << i % 128 / 4
                                     << "), channel " << i % 4;
}

TEST(DefaultWindowIcon, IsAPictureWithATransparentBackground)
{
    auto const pixels = default_window_icon_pixels();
    auto alpha_at = [&](int x, int y) { return pixels[(static_cast<std::size_t>(y) * 32 + x) * 4 + 3]; };
    // Corners transparent, centre opaque, and some partly covered edge pixels (antialiasing).
    EXPECT_EQ(alpha_at(0, 0), 0);
    EXPECT_EQ(alpha_at(31, 31), 0);
    EXPECT_EQ(alpha_at(16, 16), 255);
    std::size_t partial = 0;
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        partial += pixels[i] != 0 && pixels[i] != 255;
    EXPECT_GT(partial, 0u);
    // Straight alpha: a half-covered pixel keeps the full colour of what covers it, so
    // no partly transparent pixel of the art is darker than the square's darkest blue.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i + 3] == 0 || pixels[i + 3] == 255)
            continue;
        EXPECT_GE(pixels[i + 2], 0x80) << "pixel " << i / 4;
    }
}

}
}
