#include "shell/desktop/loading_backdrop.h"

namespace orbelwick {

std::optional<Color> loading_backdrop_for(WindowRecord const& record)
{
    if (record.transparent || record.background_color)
        return std::nullopt;
    return loading_screen_colour;
}

}
