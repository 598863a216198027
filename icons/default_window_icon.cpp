#include "icons/default_window_icon.h"

#include "default_window_icon_data.h"

namespace orbelwick {

static_assert(generated::default_window_icon_width == default_window_icon_width);
static_assert(generated::default_window_icon_height == default_window_icon_height);

std::span<std::uint8_t const, 4096> default_window_icon_pixels()
{
    return generated::default_window_icon_data;
}

}
