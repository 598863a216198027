// The bar over a page of another site on Windows (shell/desktop/site_bar.h decides): a child
// window along the top of the window, above the web view, naming the site's host, with a
// button back to the hosted application (or, in a window a page opened, one that closes the
// window); the window's title reads "Orbelwick — <host>" while it shows. The document is the
// one the runtime reports as its Source when its content starts loading (ContentLoading).
//
// For a screen reader the bar is an alert named by its sentence (its window text, "Another
// site  example.org"), raised once as it appears; its button is a standard button named by
// its label. For the keyboard the button is a stop of shell/desktop/focus_travel.h, as on GTK:
// Tab past the page's last element and Shift+Tab before its first come to the button (the
// controller's MoveFocusRequested), Tab and Shift+Tab on the button go back into the page at
// its first and last element, F6 and Escape to the element it had; Enter and Space press it.
#pragma once

#include "shell/desktop/focus_travel.h"
#include "shell/desktop/site_bar.h"
#include "shell/win32/handles.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orbelwick::win32 {

class SiteBarWindow {
public:
    struct Setup {
        HWND parent;
        WindowKind kind;
        // The window's exact app origin ("http://orbelwick.localhost").
        std::string app_origin;
        std::string program_name;
        // The bar's size changed: the web view's bounds are laid out again.
        std::function<void()> relayout;
        // The button of a window a page opened (its page is asked first).
        std::function<void()> close_window;
    };

    explicit SiteBarWindow(Setup setup);
    ~SiteBarWindow();
    SiteBarWindow(SiteBarWindow const&) = delete;
    SiteBarWindow& operator=(SiteBarWindow const&) = delete;

    // Follows the documents of `webview` from now on, and the keyboard focus leaving it
    // through `controller`.
    void attach(
        ComPtr<webview2::ICoreWebView2Controller> controller, ComPtr<webview2::ICoreWebView2> webview);
    void detach();

    // Places the bar along the top of `client` and returns its height (0 while it is hidden).
    int lay_out(RECT const& client);

    // Messages of the bar's own window (see owned_window.h).
    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    void committed();
    void show(std::optional<SiteBar> const& bar);
    void press_button();
    // The stops this bar knows of: the page, and the bar while it shows.
    StopsOnShow stops() const;
    bool focus_left_page(int reason);
    static LRESULT CALLBACK button_keys(HWND button, UINT message, WPARAM wparam, LPARAM lparam);

    Setup m_setup;
    SiteWatch m_watch;
    WindowHandle m_bar;
    HWND m_button { nullptr };
    FontHandle m_font;
    BrushHandle m_background;
    std::wstring m_text;
    std::optional<std::wstring> m_title_before;
    ComPtr<webview2::ICoreWebView2> m_webview;
    std::optional<webview2::EventToken> m_token;
    ComPtr<webview2::ICoreWebView2Controller> m_controller;
    std::optional<webview2::EventToken> m_focus_token;
    std::shared_ptr<SiteBarWindow*> m_self;
};

}
