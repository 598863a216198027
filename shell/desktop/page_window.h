// The record of a window a page opens (window.open, a link with a target) in either backend,
// and the size and place it asked for.
#pragma once

#include "settings/window_record.h"
#include "shell/desktop/window_state.h"

#include <optional>
#include <string>

namespace orbelwick {

// The record of a window labelled `label` that a page opens from a window made from `opener`:
// like the opener's, without owner, position, centring, maximised or full-screen state, and
// visible.
WindowRecord page_window_record(WindowRecord const& opener, std::string label);

// What window.open's features ask for ("left", "top", "width", "height"), in the screen's
// logical pixels; what the page left out is empty.
struct WindowFeatures {
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> width;
    std::optional<double> height;
};

// The smallest page window the program makes, whatever a page asks: room for the page and
// for the bar naming another site with its button.
inline constexpr double page_window_min_width = 320;
inline constexpr double page_window_min_height = 240;

// Where a page window goes and how big its page is.
struct PageWindowFrame {
    double width { 0 };
    double height { 0 };
    // Only when the page asked for both left and top; otherwise the system places it.
    std::optional<double> x;
    std::optional<double> y;
};

// The frame for a page window that asked for `features` on a screen whose work area is
// `area` (logical pixels; an empty one limits nothing); `fallback` gives the size that the page did not ask
// for (its opener's). The size is at least the minimum and at most the work area, and a window placed by the
// page lies wholly within the work area.
PageWindowFrame page_window_frame(
    WindowFeatures const& features, ScreenArea const& area, PageWindowFrame fallback);

}
