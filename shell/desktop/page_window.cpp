#include "shell/desktop/page_window.h"

#include <algorithm>
#include <utility>

namespace orbelwick {

WindowRecord page_window_record(WindowRecord const& opener, std::string label)
{
    WindowRecord record = opener;
    record.label = std::move(label);
    record.parent.reset();
    record.x.reset();
    record.y.reset();
    record.center = false;
    record.maximized = false;
    record.fullscreen = false;
    record.visible = true;
    return record;
}

namespace {

// `wanted` (or `fallback`) kept within [minimum, room]; a room smaller than the minimum wins.
double length_within(std::optional<double> wanted, double fallback, double minimum, double room)
{
    double const length = std::max(wanted.value_or(fallback), minimum);
    return room > 0 ? std::min(length, room) : length;
}

// `wanted` moved so that [wanted, wanted + length] lies within [start, start + room].
double start_within(double wanted, double length, double start, double room)
{
    if (room <= 0)
        return wanted;
    return std::clamp(wanted, start, std::max(start, start + room - length));
}

}

PageWindowFrame page_window_frame(
    WindowFeatures const& features, ScreenArea const& area, PageWindowFrame fallback)
{
    PageWindowFrame frame;
    frame.width = length_within(features.width, fallback.width, page_window_min_width, area.width);
    frame.height = length_within(features.height, fallback.height, page_window_min_height, area.height);
    if (features.left && features.top) {
        frame.x = start_within(*features.left, frame.width, area.x, area.width);
        frame.y = start_within(*features.top, frame.height, area.y, area.height);
    }
    return frame;
}

}
