// The bar of the program's own above the page on Windows while a window recovers from a
// failed load (shell/desktop/load_recovery.h decides what it says): a child window along the
// top of the window, above the web view, with one sentence and one button. For a screen
// reader the bar is an alert named by its sentence, raised as it appears, with a name change
// as its sentence changes; its button is a standard button named by its label.
#pragma once

#include "shell/desktop/load_recovery.h"
#include "shell/win32/handles.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace orbelwick::win32 {

class RecoveryBarWindow {
public:
    struct Setup {
        HWND parent;
        // The bar appeared or went: the web view's bounds are laid out again.
        std::function<void()> relayout;
        // The user pressed the bar's button (run from the message loop).
        std::function<void()> pressed;
    };

    explicit RecoveryBarWindow(Setup setup);
    ~RecoveryBarWindow();
    RecoveryBarWindow(RecoveryBarWindow const&) = delete;
    RecoveryBarWindow& operator=(RecoveryBarWindow const&) = delete;

    void show(RecoveryBar const& bar);
    void hide();
    // Places the bar along the top of `client` and returns its height (0 while it is hidden).
    int lay_out(RECT const& client);

    // Messages of the bar's own window (see owned_window.h).
    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    void repaint_parent() const;

    Setup m_setup;
    WindowHandle m_bar;
    HWND m_button { nullptr };
    FontHandle m_font;
    BrushHandle m_background;
    std::wstring m_text;
    std::shared_ptr<RecoveryBarWindow*> m_self;
};

}
