#include "shell/win32/win32_commands.h"

#include "shell/commands/window_commands.h"
#include "shell/commands/window_shapes.h"
#include "shell/win32/dpi_awareness.h"
#include "shell/win32/native_window.h"
#include "shell/win32/wide_text.h"
#include "shell/win32/win32_app.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace orbelwick::win32 {

namespace {

using Json = nlohmann::json;

LONG_PTR style_of(HWND hwnd) { return GetWindowLongPtrW(hwnd, GWL_STYLE); }

double scale_of(HWND hwnd) { return dpi_for(hwnd) / 96.0; }

Json monitor_of(HMONITOR monitor)
{
    MONITORINFOEXW info {};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return nullptr;
    RECT const& area = info.rcMonitor;
    RECT const& work = info.rcWork;
    return monitor_json(MonitorFacts {
        .name = info.szDevice[0] ? std::optional<std::string>(to_utf8(info.szDevice)) : std::nullopt,
        .x = area.left,
        .y = area.top,
        .width = area.right - area.left,
        .height = area.bottom - area.top,
        .work_x = work.left,
        .work_y = work.top,
        .work_width = work.right - work.left,
        .work_height = work.bottom - work.top,
        .scale_factor = dpi_for_monitor(monitor) / 96.0,
    });
}

BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM list)
{
    try {
        reinterpret_cast<Json*>(list)->push_back(monitor_of(monitor));
    } catch (...) {
    }
    return TRUE;
}

// The client area on the screen.
RECT inner_rectangle(HWND hwnd)
{
    RECT client {};
    GetClientRect(hwnd, &client);
    POINT origin { 0, 0 };
    ClientToScreen(hwnd, &origin);
    return RECT { origin.x, origin.y, origin.x + client.right, origin.y + client.bottom };
}

bool is_fullscreen(HWND hwnd)
{
    // Borderless and covering its whole monitor.
    if (style_of(hwnd) & WS_CAPTION)
        return false;
    MONITORINFO info {};
    info.cbSize = sizeof info;
    RECT window {};
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info)
        || !GetWindowRect(hwnd, &window))
        return false;
    return EqualRect(&window, &info.rcMonitor) != FALSE;
}

bool is_closable(HWND hwnd)
{
    HMENU const menu = GetSystemMenu(hwnd, FALSE);
    if (!menu)
        return (style_of(hwnd) & WS_SYSMENU) != 0;
    UINT const state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && !(state & (MF_DISABLED | MF_GRAYED));
}

Json text_of(HWND hwnd)
{
    int const length = GetWindowTextLengthW(hwnd);
    std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
    title.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, title.data(), length + 1)));
    return Json(to_utf8(title));
}

class Win32WindowCommands final : public WindowCommandHooks {
public:
    explicit Win32WindowCommands(Win32App& app)
        : m_app(app)
    {
    }

    std::vector<std::string> window_labels() const override { return m_app.window_labels(); }
    bool has_window(std::string_view label) const override
    {
        return m_app.find_window(label) && m_app.find_webview(label);
    }
    // Windows answers what a window is; it changes none.
    bool answers(WindowCommand command) const override
    {
        return command < WindowCommand::SetTitle || command > WindowCommand::SetFullscreen;
    }

    Result<Json> answer(
        WindowCommand command, std::string const& label, CommandInvocation const& call) override
    {
        NativeWindow& window = *m_app.find_window(label);
        WebView2Host& webview = *m_app.find_webview(label);
        HWND const hwnd = window.hwnd();
        LONG_PTR const style = style_of(hwnd);
        switch (command) {
        case WindowCommand::Title:
            return text_of(hwnd);
        case WindowCommand::ScaleFactor:
            return Json(scale_of(hwnd));
        case WindowCommand::InnerPosition: {
            RECT const inner = inner_rectangle(hwnd);
            return position_json(inner.left, inner.top);
        }
        case WindowCommand::InnerSize: {
            RECT const inner = inner_rectangle(hwnd);
            return size_json(inner.right - inner.left, inner.bottom - inner.top);
        }
        case WindowCommand::OuterPosition:
        case WindowCommand::OuterSize: {
            RECT outer {};
            GetWindowRect(hwnd, &outer);
            if (command == WindowCommand::OuterPosition)
                return position_json(outer.left, outer.top);
            return size_json(outer.right - outer.left, outer.bottom - outer.top);
        }
        case WindowCommand::CurrentMonitor:
            return monitor_of(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
        case WindowCommand::PrimaryMonitor:
            return monitor_of(MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY));
        case WindowCommand::AvailableMonitors: {
            Json monitors = Json::array();
            EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&monitors));
            return monitors;
        }
        case WindowCommand::MonitorFromPoint: {
            auto point = point_arguments(call);
            if (!point)
                return point.error();
            // Physical pixels, like every position this group answers.
            POINT const at { static_cast<LONG>(point->x), static_cast<LONG>(point->y) };
            return monitor_of(MonitorFromPoint(at, MONITOR_DEFAULTTONULL));
        }
        case WindowCommand::CursorPosition: {
            POINT cursor {};
            if (!GetCursorPos(&cursor))
                return Error { "the cursor position is not available (error " + std::to_string(GetLastError())
                    + ")" };
            return Json { { "x", static_cast<double>(cursor.x) }, { "y", static_cast<double>(cursor.y) } };
        }
        case WindowCommand::Theme: {
            bool const dark
                = window.record().theme ? *window.record().theme == Theme::Dark : system_uses_dark_theme();
            return Json(dark ? "dark" : "light");
        }
        case WindowCommand::InternalToggleMaximize:
            if ((style & WS_THICKFRAME) && (style & WS_MAXIMIZEBOX))
                ShowWindow(hwnd, IsZoomed(hwnd) ? SW_RESTORE : SW_MAXIMIZE);
            return Json(nullptr);
        case WindowCommand::IsAlwaysOnTop:
            return Json((GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
        case WindowCommand::IsClosable:
            return Json(is_closable(hwnd));
        case WindowCommand::IsDecorated:
            return Json((style & WS_CAPTION) == WS_CAPTION);
        case WindowCommand::IsEnabled:
            return Json(IsWindowEnabled(hwnd) != FALSE);
        case WindowCommand::IsFocused:
            return Json(GetForegroundWindow() == hwnd);
        case WindowCommand::IsFullscreen:
            return Json(is_fullscreen(hwnd));
        case WindowCommand::IsMaximizable:
            return Json((style & WS_MAXIMIZEBOX) != 0);
        case WindowCommand::IsMaximized:
            return Json(IsZoomed(hwnd) != FALSE);
        case WindowCommand::IsMinimizable:
            return Json((style & WS_MINIMIZEBOX) != 0);
        case WindowCommand::IsMinimized:
            return Json(IsIconic(hwnd) != FALSE);
        case WindowCommand::IsResizable:
            return Json((style & WS_THICKFRAME) != 0);
        case WindowCommand::IsVisible:
            return Json(IsWindowVisible(hwnd) != FALSE);
        case WindowCommand::WebviewPosition:
        case WindowCommand::WebviewSize: {
            auto const bounds = webview.bounds();
            if (!bounds)
                return Error { "web view `" + label + "` is not ready yet" };
            if (command == WindowCommand::WebviewPosition)
                return position_json(bounds->left, bounds->top);
            return size_json(bounds->right - bounds->left, bounds->bottom - bounds->top);
        }
        case WindowCommand::InternalToggleDevtools:
            if (!webview.developer_tools())
                return Error { developer_tools_not_enabled_message(label) };
            // WebView2 offers no way to close them: the developer tools' own window does that.
            if (auto opened = webview.open_developer_tools(); !opened)
                return opened.error();
            return Json(nullptr);
        default:
            return Json(nullptr);
        }
    }

private:
    Win32App& m_app;
};

}

std::unique_ptr<WindowCommandHooks> register_win32_commands(CommandRegistry& registry, Win32App& app)
{
    auto hooks = std::make_unique<Win32WindowCommands>(app);
    register_window_commands(registry, *hooks);
    return hooks;
}

}
