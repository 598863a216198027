// The window as the user left it, on Windows (shell/desktop/window_state.h holds the file
// and the rule that brings a window back on screen): the window's frame in physical pixels
// is followed while it is neither maximized nor minimized, written to the file in the data
// folder when the window closes, and given back to the hidden window at the next start.
#pragma once

#include "shell/desktop/window_state.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace orbelwick::win32 {

// The work areas of the monitors there are now, the primary one first.
std::vector<ScreenArea> monitor_work_areas();

class WindowPlacementKeeper {
public:
    // For the window labelled `label`, kept in the file `file`.
    WindowPlacementKeeper(std::wstring file, std::string label);

    // This window's saved placement, brought onto the monitors there are now; nothing when
    // none was saved (the window then starts as its record says).
    std::optional<WindowPlacement> saved() const { return m_saved; }
    // Gives the hidden `window` the frame of `placement` (maximizing is the window's show()).
    static void place(HWND window, WindowPlacement const& placement);

    // The window's size or place changed.
    void follow(HWND window);
    // Writes the last frame and whether the window is maximized now, through a temporary file
    // renamed over the old one, so a crash never leaves half a file.
    void save(HWND window);

private:
    std::wstring m_file;
    std::string m_label;
    std::optional<WindowPlacement> m_saved;
    std::optional<WindowPlacement> m_frame;
    bool m_written { false };
};

}
