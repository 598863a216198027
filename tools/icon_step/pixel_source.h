// Writes the default window icon's pixels as C++ constant data.
#pragma once

#include "tools/icon_step/rgba_image.h"

#include <string>

namespace orbelwick {

// A header defining `orbelwick::generated::default_window_icon_data`, an inline constexpr
// std::array of the image's RGBA bytes, rows top first.
std::string pixel_source(RgbaImage const& image);

}
