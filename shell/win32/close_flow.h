// Closing a window on WebView2 (see shell/desktop/close_request.h). WebView2 has no call that runs a
// page's leave handler by itself, but every navigation away from a page runs it first, and
// only a navigation the page lets go reaches NavigationStarting. So a close request navigates
// the web view to a page of the program's own origin that is never loaded (the navigation is
// cancelled as it starts) and closes the window when that navigation starts: a page without a
// handler closes at once, and one whose user chose to stay never lets it start.
//
// Runtimes before 115 went on with the navigation whatever the answer of a leave prompt the
// host showed itself; since the navigation is always cancelled, the page stays there too, and
// the window with it. (about:blank would not do: the runtime shows it before it asks.)
//
// A window a page opened also closes when its own page asks (window.close(), which WebView2
// reports as WindowCloseRequested), the same way: its leave handler still has its say, as a
// browser asks before a tab that closes itself goes. The program's own windows are not closed
// by their pages.
#pragma once

#include "shell/desktop/close_request.h"
#include "shell/win32/ui_timer.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orbelwick::win32 {

// Whether a page's own request to close its window (window.close()) is followed.
enum class PageCloseRequests {
    Ignored,
    Followed,
};

class CloseFlow {
public:
    // `close_window` closes the window now (its web view first); it runs from the message
    // loop, never from inside a runtime event. `app_origin` is the web view's own origin.
    CloseFlow(std::string const& app_origin, std::function<void()> close_window);
    ~CloseFlow();
    CloseFlow(CloseFlow const&) = delete;
    CloseFlow& operator=(CloseFlow const&) = delete;

    // Asks `webview`'s page from now on; until then, and once detached, a request closes at
    // once. With `page_requests` Followed, the page's own request to close is a close request
    // too.
    void attach(ComPtr<webview2::ICoreWebView2> webview, PageCloseRequests page_requests);
    void detach();

    // A close request: the window's close button, Alt+F4, WM_CLOSE.
    void request();

    // The page's leave prompt, as the script dialogs report it.
    void leave_prompt_shown();
    void leave_prompt_answered(bool leave);

private:
    HRESULT on_navigation_starting(webview2::ICoreWebView2NavigationStartingEventArgs* args);
    void carry_out(CloseRequest::Step step);
    void follow_time_limit();

    // The address a close request navigates to.
    std::wstring m_closing_page;
    std::function<void()> m_close_window;
    ComPtr<webview2::ICoreWebView2> m_webview;
    std::optional<webview2::EventToken> m_token;
    std::optional<webview2::EventToken> m_page_request_token;
    CloseRequest m_request;
    UiTimer m_time_limit;
    // The navigation of this request started while the leave prompt was on screen.
    bool m_started_while_prompting { false };
    std::shared_ptr<CloseFlow*> m_self;
};

}
