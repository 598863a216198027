#include "shell/win32/window_state.h"

#include "shell/win32/small_file.h"

namespace orbelwick::win32 {

namespace {

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM areas)
{
    MONITORINFO info {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        auto* list = reinterpret_cast<std::vector<ScreenArea>*>(areas);
        ScreenArea const area { info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left,
            info.rcWork.bottom - info.rcWork.top };
        if (info.dwFlags & MONITORINFOF_PRIMARY)
            list->insert(list->begin(), area);
        else
            list->push_back(area);
    }
    return TRUE;
}

}

std::vector<ScreenArea> monitor_work_areas()
{
    std::vector<ScreenArea> areas;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

WindowPlacementKeeper::WindowPlacementKeeper(std::wstring file, std::string label)
    : m_file(std::move(file))
    , m_label(std::move(label))
{
    WindowStates const states = parse_window_states(read_small_file(m_file));
    if (auto found = states.find(m_label); found != states.end()) {
        std::vector<ScreenArea> const monitors = monitor_work_areas();
        m_saved = placement_on_screen(found->second, monitors);
    }
}

void WindowPlacementKeeper::place(HWND window, WindowPlacement const& placement)
{
    SetWindowPos(window, nullptr, placement.x, placement.y, placement.width, placement.height,
        SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowPlacementKeeper::follow(HWND window)
{
    if (!window || IsZoomed(window) || IsIconic(window) || !IsWindowVisible(window))
        return;
    RECT frame {};
    if (!GetWindowRect(window, &frame))
        return;
    m_frame = WindowPlacement { frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
        false };
}

void WindowPlacementKeeper::save(HWND window)
{
    if (m_written)
        return;
    follow(window);
    // Never shown (or only ever maximized): what was saved before stays, maximized or not.
    std::optional<WindowPlacement> placement = m_frame ? m_frame : m_saved;
    if (!placement)
        return;
    m_written = true;
    placement->maximized = window && IsZoomed(window);
    WindowStates states = parse_window_states(read_small_file(m_file));
    states.insert_or_assign(m_label, *placement);
    write_file_safely(m_file, serialize_window_states(states));
}

}
