// One top-level window made from a window record (the web view comes on top of it).
#pragma once

#include "base/result.h"
#include "settings/window_record.h"
#include "shell/win32/handles.h"
#include "shell/win32/window_icons.h"

#include <functional>
#include <memory>
#include <string>

namespace orbelwick::win32 {

// The shell's window class name, used when a record names none.
inline constexpr wchar_t const* default_window_class = L"Morva Window";

struct WindowCreation {
    WindowRecord const& record;
    // Registered class to make the window of.
    ATOM window_class;
    // The window's small and big icon where the executable has no icon group (see
    // window_icons.h); owned by the caller.
    HICON icon;
    // Owner window (the record's `parent`), or null.
    HWND owner;
    // Called once the native window is gone (closed by the user or destroyed).
    std::function<void(std::string const& label)> on_destroyed;
};

class NativeWindow {
public:
    // Registers (once per name) the class a record asks for; our window procedure.
    static Result<WindowClass> register_class(std::wstring const& name);

    // Creates the window hidden, sized and placed as the record says: inner size in logical
    // pixels scaled by the monitor's factor, size limits, position only when both x and y
    // are given (else the system's placement, or centred when `center`), full screen,
    // overflow limits, buttons, frame, taskbar, always on top/bottom, content protection,
    // theme and background. show() makes it visible.
    static Result<std::unique_ptr<NativeWindow>> create(WindowCreation const& creation);

    ~NativeWindow();
    NativeWindow(NativeWindow const&) = delete;
    NativeWindow& operator=(NativeWindow const&) = delete;

    HWND hwnd() const { return m_hwnd.get(); }
    std::string const& label() const { return m_record.label; }

    // Shows the window when the record's `visible` is on: maximized, focused or not.
    void show();

    // Called after the window has been resized (false) or moved (true).
    void set_on_geometry_changed(std::function<void(bool moved)> on_changed)
    {
        m_on_geometry_changed = std::move(on_changed);
    }

    // Called when the window becomes the active window again (WM_ACTIVATE other than
    // WA_INACTIVE), e.g. after Alt+Tab.
    void set_on_activated(std::function<void()> on_activated) { m_on_activated = std::move(on_activated); }

    // Called when the window is asked to close (WM_CLOSE), before it is destroyed.
    void set_on_closing(std::function<void()> on_closing) { m_on_closing = std::move(on_closing); }

    // Takes over the window's close requests (WM_CLOSE: the close button, Alt+F4): the window
    // then stays until close_now().
    void set_on_close_requested(std::function<void()> on_close_requested)
    {
        m_on_close_requested = std::move(on_close_requested);
    }

    // Closes the window: the on_closing handler first, while the window still exists, then
    // the window. The object is gone when this returns.
    void close_now();

    // The first site page has arrived: the window is painted in its own background from now on.
    void end_loading_backdrop();

    WindowRecord const& record() const { return m_record; }

private:
    explicit NativeWindow(WindowRecord const& record);
    static LRESULT CALLBACK window_procedure(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void place(HWND hwnd);
    void apply_theme();
    void apply_content_protection();
    void apply_transparency();
    void drop_from_taskbar();

    WindowRecord m_record;
    WindowHandle m_hwnd;
    BrushHandle m_background;
    // The loading screen's colour until the first site page (see shell/desktop/loading_backdrop.h).
    BrushHandle m_loading_backdrop;
    HICON m_fallback_icon { nullptr };
    WindowIcons m_icons;
    std::function<void(std::string const&)> m_on_destroyed;
    std::function<void(bool)> m_on_geometry_changed;
    std::function<void()> m_on_activated;
    std::function<void()> m_on_closing;
    std::function<void()> m_on_close_requested;
};

// Whether the user has chosen dark mode for applications.
bool system_uses_dark_theme();

}
