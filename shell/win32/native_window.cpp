#include "shell/win32/native_window.h"

#include "shell/desktop/loading_backdrop.h"
#include "shell/win32/dpi_awareness.h"
#include "shell/win32/wide_text.h"

#include <dwmapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <cmath>

namespace orbelwick::win32 {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE: 20 from Windows 10 20H1 on, 19 before.
constexpr DWORD dwm_use_immersive_dark_mode = 20;
constexpr DWORD dwm_use_immersive_dark_mode_before_20h1 = 19;
// SetWindowDisplayAffinity: WDA_EXCLUDEFROMCAPTURE from Windows 10 2004 on, WDA_MONITOR before.
constexpr DWORD display_affinity_exclude_from_capture = 0x11;
constexpr DWORD display_affinity_monitor = 0x01;

using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

HINSTANCE this_module() { return GetModuleHandleW(nullptr); }

std::string last_error_text(char const* what)
{
    return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

DWORD style_for(WindowRecord const& record)
{
    DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_SYSMENU;
    if (record.fullscreen || !record.decorations)
        style |= WS_POPUP;
    else
        style |= WS_OVERLAPPED | WS_CAPTION | (record.resizable ? WS_THICKFRAME : 0);
    if (record.maximizable && record.resizable)
        style |= WS_MAXIMIZEBOX;
    if (record.minimizable)
        style |= WS_MINIMIZEBOX;
    return style;
}

DWORD extended_style_for(WindowRecord const& record)
{
    DWORD style = 0;
    if (record.always_on_top)
        style |= WS_EX_TOPMOST;
    if (!record.focusable)
        style |= WS_EX_NOACTIVATE;
    return style;
}

// Outer size of a window whose client area is `inner`.
SIZE outer_size(SIZE inner, DWORD style, DWORD extended_style, UINT dpi)
{
    RECT rect { 0, 0, inner.cx, inner.cy };
    static auto const adjust_for_dpi = reinterpret_cast<AdjustWindowRectExForDpiFn>(
        reinterpret_cast<void*>(system_function_lookup()(L"user32.dll", "AdjustWindowRectExForDpi")));
    if (!adjust_for_dpi || !adjust_for_dpi(&rect, style, FALSE, extended_style, dpi))
        AdjustWindowRectEx(&rect, style, FALSE, extended_style);
    return SIZE { rect.right - rect.left, rect.bottom - rect.top };
}

SIZE physical_inner(double width, double height, UINT dpi)
{
    return SIZE { std::max(1, to_physical(width, dpi)), std::max(1, to_physical(height, dpi)) };
}

MONITORINFO monitor_of(HWND hwnd)
{
    MONITORINFO info {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    return info;
}

}

bool system_uses_dark_theme()
{
    DWORD light = 1;
    DWORD size = sizeof light;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return false;
    return light == 0;
}

Result<WindowClass> NativeWindow::register_class(std::wstring const& name)
{
    WNDCLASSEXW window_class {};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = this_module();
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    // Painted in WM_ERASEBKGND with the record's background colour or the loading backdrop; the
    // class brush is the backdrop for whatever Windows paints before that.
    window_class.hbrBackground
        = CreateSolidBrush(RGB(loading_screen_colour.r, loading_screen_colour.g, loading_screen_colour.b));
    window_class.lpszClassName = name.c_str();
    ATOM atom = RegisterClassExW(&window_class);
    if (!atom)
        return Error { last_error_text("RegisterClassExW") };
    return WindowClass(atom, this_module());
}

NativeWindow::NativeWindow(WindowRecord const& record)
    : m_record(record)
{
}

NativeWindow::~NativeWindow()
{
    // Destroying our own window must not call back into an owner that is going away.
    m_on_destroyed = nullptr;
    m_on_geometry_changed = nullptr;
    m_on_activated = nullptr;
    m_on_closing = nullptr;
    m_on_close_requested = nullptr;
    m_hwnd.reset();
}

Result<std::unique_ptr<NativeWindow>> NativeWindow::create(WindowCreation const& creation)
{
    WindowRecord const& record = creation.record;
    std::unique_ptr<NativeWindow> window(new NativeWindow(record));
    window->m_on_destroyed = creation.on_destroyed;
    if (record.background_color) {
        auto const& color = *record.background_color;
        window->m_background.reset(CreateSolidBrush(RGB(color.r, color.g, color.b)));
    }
    if (auto const backdrop = loading_backdrop_for(record))
        window->m_loading_backdrop.reset(CreateSolidBrush(RGB(backdrop->r, backdrop->g, backdrop->b)));
    window->m_fallback_icon = creation.icon;

    DWORD const style = style_for(record);
    DWORD const extended_style = extended_style_for(record);
    // A first size at the primary monitor's scale; place() corrects it for the monitor the
    // window lands on.
    SIZE const outer = outer_size(physical_inner(record.width, record.height, dpi_for(nullptr)), style,
        extended_style, dpi_for(nullptr));
    bool const system_placed = (style & WS_POPUP) == 0;
    std::wstring const title = to_wide(record.title);
    HWND hwnd = CreateWindowExW(extended_style, MAKEINTATOM(creation.window_class), title.c_str(), style,
        system_placed ? CW_USEDEFAULT : 0, system_placed ? CW_USEDEFAULT : 0, outer.cx, outer.cy,
        creation.owner, nullptr, this_module(), window.get());
    if (!hwnd)
        return Error { last_error_text("CreateWindowExW") };

    if (!record.closable)
        EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
    window->place(hwnd);
    window->m_icons.show(hwnd, dpi_for(hwnd), window->m_fallback_icon);
    window->apply_theme();
    window->apply_transparency();
    window->apply_content_protection();
    return window;
}

void NativeWindow::place(HWND hwnd)
{
    DWORD const style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    DWORD const extended_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    MONITORINFO const monitor = monitor_of(hwnd);

    if (m_record.fullscreen) {
        RECT const& area = monitor.rcMonitor;
        SetWindowPos(hwnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
            SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }

    UINT const dpi = dpi_for(hwnd);
    SIZE const outer
        = outer_size(physical_inner(m_record.width, m_record.height, dpi), style, extended_style, dpi);
    RECT current {};
    GetWindowRect(hwnd, &current);
    POINT position { current.left, current.top };
    if (m_record.x && m_record.y) {
        position = POINT { to_physical(*m_record.x, dpi), to_physical(*m_record.y, dpi) };
    } else if (m_record.center) {
        RECT const& work = monitor.rcWork;
        position = POINT { work.left + (work.right - work.left - outer.cx) / 2,
            work.top + (work.bottom - work.top - outer.cy) / 2 };
    }
    SIZE size = outer;

    if (m_record.prevent_overflow) {
        OverflowMargin margin {};
        bool limit = true;
        if (auto const* flag = std::get_if<bool>(&*m_record.prevent_overflow))
            limit = *flag;
        else
            margin = std::get<OverflowMargin>(*m_record.prevent_overflow);
        if (limit) {
            RECT const& work = monitor.rcWork;
            LONG const left = work.left + static_cast<LONG>(margin.width);
            LONG const top = work.top + static_cast<LONG>(margin.height);
            LONG const right = work.right - static_cast<LONG>(margin.width);
            LONG const bottom = work.bottom - static_cast<LONG>(margin.height);
            size.cx = std::min<LONG>(size.cx, std::max<LONG>(1, right - left));
            size.cy = std::min<LONG>(size.cy, std::max<LONG>(1, bottom - top));
            position.x = std::clamp<LONG>(position.x, left, std::max(left, right - size.cx));
            position.y = std::clamp<LONG>(position.y, top, std::max(top, bottom - size.cy));
        }
    }
    SetWindowPos(hwnd, nullptr, position.x, position.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void NativeWindow::apply_theme()
{
    BOOL const dark = m_record.theme ? *m_record.theme == Theme::Dark : system_uses_dark_theme();
    if (FAILED(DwmSetWindowAttribute(m_hwnd.get(), dwm_use_immersive_dark_mode, &dark, sizeof dark)))
        DwmSetWindowAttribute(m_hwnd.get(), dwm_use_immersive_dark_mode_before_20h1, &dark, sizeof dark);
}

void NativeWindow::apply_transparency()
{
    if (!m_record.transparent)
        return;
    // An empty blur region lets the composition show through where nothing is painted.
    RegionHandle region(CreateRectRgn(0, 0, -1, -1));
    DWM_BLURBEHIND blur {};
    blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
    blur.fEnable = TRUE;
    blur.hRgnBlur = region.get();
    DwmEnableBlurBehindWindow(m_hwnd.get(), &blur);
}

void NativeWindow::apply_content_protection()
{
    if (!m_record.content_protected)
        return;
    if (!SetWindowDisplayAffinity(m_hwnd.get(), display_affinity_exclude_from_capture))
        SetWindowDisplayAffinity(m_hwnd.get(), display_affinity_monitor);
}

void NativeWindow::drop_from_taskbar()
{
    ITaskbarList* taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList,
            reinterpret_cast<void**>(&taskbar))))
        return;
    if (SUCCEEDED(taskbar->HrInit()))
        taskbar->DeleteTab(m_hwnd.get());
    taskbar->Release();
}

void NativeWindow::show()
{
    if (!m_record.visible)
        return;
    int command = SW_SHOWNORMAL;
    if (m_record.maximized)
        command = SW_SHOWMAXIMIZED;
    else if (!m_record.focus || !m_record.focusable)
        command = SW_SHOWNOACTIVATE;
    ShowWindow(m_hwnd.get(), command);
    // The first ShowWindow of a process takes the show state its launcher asked for
    // (STARTUPINFO) in place of ours: a window to be maximized is maximized once more.
    if (m_record.maximized && !IsZoomed(m_hwnd.get()))
        ShowWindow(m_hwnd.get(), SW_MAXIMIZE);
    if (m_record.focus && m_record.focusable)
        SetForegroundWindow(m_hwnd.get());
    if (m_record.always_on_bottom)
        SetWindowPos(m_hwnd.get(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (m_record.skip_taskbar)
        drop_from_taskbar();
    UpdateWindow(m_hwnd.get());
}

void NativeWindow::close_now()
{
    HWND const hwnd = m_hwnd.get();
    // Whatever lives in the window is closed first, while the window still exists.
    if (auto on_closing = m_on_closing)
        on_closing();
    if (hwnd)
        DestroyWindow(hwnd);
}

void NativeWindow::end_loading_backdrop()
{
    if (!m_loading_backdrop)
        return;
    m_loading_backdrop.reset();
    if (HWND const hwnd = m_hwnd.get())
        InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT CALLBACK NativeWindow::window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto* window = static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        window->m_hwnd.reset(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!window)
        return DefWindowProcW(hwnd, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        LRESULT const result = DefWindowProcW(hwnd, message, wparam, lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window->m_hwnd.release();
        // Last: the owner may delete the window object.
        if (auto on_destroyed = std::move(window->m_on_destroyed))
            on_destroyed(std::string(window->m_record.label));
        return result;
    }
    // No C++ exception may cross back into Windows.
    try {
        return window->handle(message, wparam, lparam);
    } catch (...) {
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

LRESULT NativeWindow::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND const hwnd = m_hwnd.get();
    switch (message) {
    case WM_ERASEBKGND: {
        if (m_record.transparent)
            return 1;
        RECT client {};
        GetClientRect(hwnd, &client);
        HBRUSH const brush = m_background ? m_background.get()
            : m_loading_backdrop          ? m_loading_backdrop.get()
                                          : GetSysColorBrush(COLOR_WINDOW);
        FillRect(reinterpret_cast<HDC>(wparam), &client, brush);
        return 1;
    }
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        DWORD const style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
        DWORD const extended_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
        UINT const dpi = dpi_for(hwnd);
        SIZE const frame = outer_size(SIZE { 0, 0 }, style, extended_style, dpi);
        if (m_record.min_width)
            limits->ptMinTrackSize.x = to_physical(*m_record.min_width, dpi) + frame.cx;
        if (m_record.min_height)
            limits->ptMinTrackSize.y = to_physical(*m_record.min_height, dpi) + frame.cy;
        if (m_record.max_width)
            limits->ptMaxTrackSize.x = to_physical(*m_record.max_width, dpi) + frame.cx;
        if (m_record.max_height)
            limits->ptMaxTrackSize.y = to_physical(*m_record.max_height, dpi) + frame.cy;
        return 0;
    }
    case WM_DPICHANGED: {
        // Moved to a monitor with another scale: take the size Windows suggests for it.
        auto const* suggested = reinterpret_cast<RECT const*>(lparam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        m_icons.show(hwnd, LOWORD(wparam), m_fallback_icon);
        return 0;
    }
    case WM_WINDOWPOSCHANGING:
        if (m_record.always_on_bottom) {
            auto* position = reinterpret_cast<WINDOWPOS*>(lparam);
            if (!(position->flags & SWP_NOZORDER))
                position->hwndInsertAfter = HWND_BOTTOM;
        }
        break;
    case WM_SIZE:
    case WM_MOVE:
        if (m_on_geometry_changed)
            m_on_geometry_changed(message == WM_MOVE);
        break;
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE && m_on_activated) {
            // After the default handling, which gives the keyboard to this window itself
            // (DefWindowProc on activation): the page is to have it.
            LRESULT const result = DefWindowProcW(hwnd, message, wparam, lparam);
            m_on_activated();
            return result;
        }
        break;
    case WM_CLOSE:
        if (auto on_close_requested = m_on_close_requested) {
            on_close_requested();
            return 0;
        }
        close_now();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}
