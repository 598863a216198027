// What a window shows before its first page has painted. The start page's loading screen is
// dark; a light window behind it would flash before it. So until the first site page arrives,
// a window that asks for no colour of its own is painted in the loading screen's colour.
#pragma once

#include "settings/window_record.h"

#include <optional>

namespace orbelwick {

// The loading screen's background colour (#0F172A), as the start page paints it.
inline constexpr Color loading_screen_colour { .r = 0x0F, .g = 0x17, .b = 0x2A, .a = 0xFF };

// The colour behind a new window of `record` until its first site page arrives: the loading
// screen's colour, unless the record asks for a background colour or transparency, which
// then stay as the record says from the first frame.
std::optional<Color> loading_backdrop_for(WindowRecord const& record);

}
