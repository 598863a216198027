// The program's windows as the user left them: size, position and whether maximized, kept
// per user in a small text file in the program's data folder and given back at the next
// start, moved onto a monitor that exists then. A window never saved starts exactly as its
// record says.
//
// The file, one section per window label:
//     [main]
//     x=120
//     y=80
//     width=1000
//     height=700
//     maximized=0
// Units are the backend's: GTK's logical pixels, Windows' physical pixels of the window's
// frame. A section with a missing or unreadable value is ignored as a whole.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orbelwick {

// The window's place when it is not maximized (so that un-maximizing after a restore goes
// back there), and whether it is maximized.
struct WindowPlacement {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
    bool maximized { false };

    bool operator==(WindowPlacement const&) const = default;
};

// A monitor's work area (without panels and task bars).
struct ScreenArea {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
};

using WindowStates = std::map<std::string, WindowPlacement, std::less<>>;

// The file's name in the data folder.
inline constexpr char const* window_state_file_name = "window-state";

// The windows in the file's text; whatever cannot be read is left out, never an error.
WindowStates parse_window_states(std::string_view text);
std::string serialize_window_states(WindowStates const& states);

// Where a window saved at `saved` goes on the monitors there are now (`monitors`, the
// primary one first): on the monitor that shows most of it, or the primary one when none
// shows any of it, moved (and, when it is larger than that monitor's work area, shrunk) to
// lie wholly within the work area. Without any monitor the placement stays as saved.
WindowPlacement placement_on_screen(WindowPlacement saved, std::span<ScreenArea const> monitors);

}
