// A WebView2 web view whose runtime processes fail comes back by itself. The runtime's
// ProcessFailed event is read for plan_for_process_failure(), which decides:
//  - the page's renderer exited (RENDER_PROCESS_EXITED: the runtime shows its own error page
//    until the host reloads): the page is loaded again at once, or after the program's "the
//    page stopped" page, or that page stays with its button when the page keeps failing;
//  - the page's renderer does not answer (RENDER_PROCESS_UNRESPONSIVE, raised every few
//    seconds while it lasts): the user is asked whether to wait or reload;
//  - the browser process exited (BROWSER_PROCESS_EXITED): the runtime has closed the web view
//    for good; the host is asked to make a new one, in a new environment, in the same window;
//  - a frame's renderer or a helper process (GPU, utility, sandbox helper, plug-in) exited:
//    the runtime recovers by itself, so it is only written down.
// Every failure goes to the debugger's output (OutputDebugString) with the runtime's numbers
// for its kind and reason and the process's exit code.
#pragma once

#include "shell/desktop/load_failure.h"
#include "shell/desktop/process_failure.h"
#include "shell/win32/ui_timer.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace orbelwick::win32 {

// How a ProcessFailed kind reads in the engine-neutral kinds.
ProcessFailureKind process_failure_kind_of(webview2::ProcessFailedKind kind);

struct ProcessFailureSetup {
    // The window's app origin and start page.
    std::string app_origin;
    std::string start_url;
    // The window the question about an unresponsive page belongs to.
    HWND window { nullptr };
    std::string program_name;
    // The runtime closed the web view (its browser process exited): a new web view is to be
    // made that carries out `plan` (see ProcessFailures::carry_out). Called from the message
    // loop, after the runtime's event has returned.
    std::function<void(ProcessFailurePlan plan)> renew_web_view;
};

class ProcessFailures {
public:
    explicit ProcessFailures(ProcessFailureSetup setup);
    ~ProcessFailures();
    ProcessFailures(ProcessFailures const&) = delete;
    ProcessFailures& operator=(ProcessFailures const&) = delete;

    // Watches `webview` from now on. The page the window last showed and the failures so far
    // carry over from a web view this one replaces.
    void attach(ComPtr<webview2::ICoreWebView2> webview);
    // Stops watching; removes the handlers unless the runtime closed the web view, which
    // releases them itself.
    void detach();

    // Brings the page back as `plan` says (a reload, "the page stopped" page with or without a
    // later reload), in the web view attached now.
    void carry_out(ProcessFailurePlan const& plan);

    // A reload the user asked for (a key or a menu): while "the page stopped" page is on show,
    // loads the lost page again and returns true; otherwise returns false and the caller
    // reloads as usual (the page shown from a string has no address of its own to reload).
    bool reload();

    // The top-level page the window showed last: a web page or a page of the app origin.
    std::string const& last_url() const { return m_last_url; }

private:
    HRESULT on_process_failed(webview2::ICoreWebView2ProcessFailedEventArgs* args);
    void on_navigation_starting(webview2::ICoreWebView2NavigationStartingEventArgs* args);
    void on_navigation_completed(webview2::ICoreWebView2NavigationCompletedEventArgs* args);
    void show_stopped_page(AutomaticRetry retry, std::string const& url);
    void ask_wait_or_reload();
    void log(std::string const& line) const;

    ProcessFailureSetup m_setup;
    ComPtr<webview2::ICoreWebView2> m_webview;
    std::optional<webview2::EventToken> m_failed_token;
    std::optional<webview2::EventToken> m_starting_token;
    std::optional<webview2::EventToken> m_completed_token;
    // Top-level navigations under way, by id: the address each asked for.
    std::map<UINT64, std::wstring> m_navigations;
    std::string m_last_url;
    ProcessFailureHistory m_history;
    // "The page stopped" page: asked for (and on its way), or on show, for `m_stopped_url`.
    bool m_stopped_page_coming { false };
    bool m_stopped_page_on_show { false };
    std::string m_stopped_url;
    UiTimer m_reload_timer;
    // The question about an unresponsive page is open, or was answered "wait" this long ago.
    bool m_asking { false };
    std::optional<std::chrono::steady_clock::time_point> m_waited_since;
    std::shared_ptr<ProcessFailures*> m_self;
};

}
