// Files dropped onto a web view from outside, as the shell takes them (every backend).
#pragma once

#include <string>
#include <vector>

namespace orbelwick {

struct DropEvent {
    std::string window_label;
    std::vector<std::string> paths;
    // The drop point in the window's client area, physical pixels.
    int x { 0 };
    int y { 0 };
};

}
