// The record of a window a page opens (window.open, a link with a target) in either backend.
#pragma once

#include "settings/window_record.h"

#include <string>

namespace orbelwick {

// The record of a window labelled `label` that a page opens from a window made from `opener`:
// like the opener's, without owner, position, centring, maximised or full-screen state, and
// visible.
WindowRecord page_window_record(WindowRecord const& opener, std::string label);

}
