// The sign of a slow load on Windows (shell/desktop/load_progress.h decides when): a thin
// child window in the start page's accent colour along the top of the web view, a block
// moving across it while the load lasts. Top-level navigations are followed through
// NavigationStarting (a redirect continues its navigation), ContentLoading (committed) and
// NavigationCompleted (failed, cancelled or done). A screen reader meets it as a progress bar
// named "Loading…" in the user's language, busy while it shows.
#pragma once

#include "shell/desktop/load_progress.h"
#include "shell/win32/handles.h"
#include "shell/win32/ui_timer.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

namespace orbelwick::win32 {

class LoadProgressWindow {
public:
    explicit LoadProgressWindow(HWND parent);
    ~LoadProgressWindow();
    LoadProgressWindow(LoadProgressWindow const&) = delete;
    LoadProgressWindow& operator=(LoadProgressWindow const&) = delete;

    void attach(ComPtr<webview2::ICoreWebView2> webview);
    void detach();

    // Places the bar along the top of the web view's `bounds`, above it.
    void lay_out(RECT const& bounds);

    // Messages of the bar's own window (see owned_window.h).
    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    void started();
    void ended();

    HWND m_parent;
    WindowHandle m_bar;
    BrushHandle m_accent;
    BrushHandle m_track;
    LoadProgress m_progress;
    UiTimer m_delay;
    // Where the moving block is, in steps of the animation.
    unsigned m_step { 0 };
    RECT m_bounds {};
    ComPtr<webview2::ICoreWebView2> m_webview;
    std::vector<std::function<void()>> m_detach;
    std::shared_ptr<LoadProgressWindow*> m_self;
};

}
