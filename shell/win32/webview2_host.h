// One WebView2 web view filling a native window: its controller in the run's shared
// environment, the settings taken from the window record, the app origin, the command
// bridge, the navigation guard, the hooks through which the page's other requests (new
// windows, devices, downloads, certificate errors, failed loads) reach the shell, and the
// window's behaviour (closing, dialogs, context menu, keys, loading backdrop).
//
// Making it is asynchronous: the environment, the controller, the bridge script, then the
// handlers and the first page. The first two are bounded in time and made once more when
// they fail or never complete, the controller in a new environment, unless the runtime said
// the data folder is in use with other settings or the window went away
// (shell/desktop/web_view_start.h). A failure on that way is reported once through `on_failed`; once the web
// view is up, nothing the runtime reports about its making counts as a failure any more.
#pragma once

#include "settings/window_record.h"
#include "shell/desktop/web_view_renewal.h"
#include "shell/desktop/web_view_start.h"
#include "shell/win32/download_notice.h"
#include "shell/win32/load_progress.h"
#include "shell/win32/site_bar.h"
#include "shell/win32/start_failure_dialog.h"
#include "shell/win32/ui_timer.h"
#include "shell/win32/window_shortcuts.h"
#include "shell/win32/webview2_app_origin.h"
#include "shell/win32/webview2_certificate_errors.h"
#include "shell/win32/close_flow.h"
#include "shell/win32/webview2_com.h"
#include "shell/win32/context_menu.h"
#include "shell/win32/webview2_download_starts.h"
#include "shell/win32/webview2_drop_target.h"
#include "shell/win32/failed_loads.h"
#include "shell/win32/loading_backdrop.h"
#include "shell/win32/navigation_policy.h"
#include "shell/win32/webview2_new_windows.h"
#include "shell/win32/process_failures.h"
#include "shell/win32/script_dialogs.h"
#include "shell/win32/webview2_shared_environment.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick::win32 {

struct WebView2Setup {
    // Both must outlive the host.
    SharedEnvironment& environment;
    AppOriginServer const& app_origin_server;
    // "http://orbelwick.localhost" (https with `useHttpsScheme`).
    std::string app_origin;
    // Where the web view starts; unused for a web view that takes a page's new window.
    std::string start_url;
    // Added with AddScriptToExecuteOnDocumentCreated before the first page.
    std::string bridge_script;
    // Developer tools and the default context menus.
    bool developer_tools { false };
    // A text the top-level document posted, with that document's URL as the runtime
    // reports it (the message's `Source`).
    std::function<void(std::string_view page_url, std::string_view text)> on_message;
    // A new top-level document has started loading (ContentLoading): whatever earlier
    // documents registered is theirs alone.
    std::function<void()> on_document_committed;
    DropHandler on_drop;
    // A page asks for a window that this program hosts (see webview2_new_windows.h).
    HostNewWindow on_new_window;
    // A page asks for a device; `window` is the web view's own window.
    std::function<HRESULT(HWND window, webview2::ICoreWebView2* sender,
        webview2::ICoreWebView2PermissionRequestedEventArgs* args)>
        on_permission;
    // The answers to permission questions, which the page's menu offers to forget (Reset
    // permissions) while there are any; the program's, which outlives its windows.
    PermissionRequests* permission_answers { nullptr };
    // The web view could not be made; runs at most once, later, from the message loop.
    std::function<void(std::string const& error)> on_failed;
    // The program's name, the title of the dialogs pages ask for.
    std::string program_name;
    // Closes the window now, its web view first (once its page has agreed, see
    // close_flow.h).
    std::function<void()> close_window;
    // The first site page has arrived: the window ends its loading backdrop.
    std::function<void()> end_loading_backdrop;
};

class WebView2Host {
public:
    // Starts making the web view inside `parent`.
    static std::unique_ptr<WebView2Host> create(HWND parent, WindowRecord const& record, WebView2Setup setup);

    // Starts making a web view inside `parent` that takes the page `request` asked for, in
    // `opener_environment` (the runtime wants the opener's). The request is settled either
    // way: with this web view, or refused when it cannot be made.
    static std::unique_ptr<WebView2Host> create_for_request(HWND parent, WindowRecord const& record,
        WebView2Setup setup, ComPtr<webview2::ICoreWebView2Environment> opener_environment,
        NewWindowRequest request);

    ~WebView2Host();
    WebView2Host(WebView2Host const&) = delete;
    WebView2Host& operator=(WebView2Host const&) = delete;

    // Fits the web view to the parent's client area.
    void resize();
    // The parent window moved.
    void moved();
    // The parent window became the active window again: the keyboard goes to the page.
    void focus();
    // Closes the web view (before its window is destroyed); nothing reaches the shell from
    // it afterwards.
    void close();
    // A request to close the window: the page is asked first (see close_flow.h).
    void request_close();
    // Reloads the page on show (the failed address on the "can't reach" page).
    void reload();
    // Opens the print dialog for the page on show.
    void print();
    // Back or Forward to the nearest site page, passing over start pages (see
    // history_guard.h).
    void go_back();
    void go_forward();
    // Carries out a window action of a key or a menu item.
    void perform(WindowAction action);
    // Posts JSON text to the top-level document (PostWebMessageAsJson); dropped until the
    // web view is up.
    void post_json(std::string const& json);

    // The web view's bounds in its window's client area (physical pixels); nullopt until
    // it exists.
    std::optional<RECT> bounds() const;
    bool developer_tools() const { return m_setup.developer_tools; }
    // Opens the developer tools' window; fails when they are off or the web view is not up.
    Result<void> open_developer_tools();
    // The environment the web view lives in (for the windows its pages open).
    ComPtr<webview2::ICoreWebView2Environment> environment() const { return m_environment; }

private:
    enum class State {
        Creating,
        Up,
        Failed,
        Closed,
    };

    WebView2Host(HWND parent, WindowRecord const& record, WebView2Setup setup);
    void on_environment(
        unsigned attempt, HRESULT result, ComPtr<webview2::ICoreWebView2Environment> environment);
    // Asks the run's environment for this web view: `fresh` makes a new one unless a newer one
    // than the last this web view had is there or under way.
    void request_environment(bool fresh);
    // The making's steps, bounded in time (shell/desktop/web_view_start.h).
    void begin_step(StartStep step);
    void arm_start_timer(StartClock::time_point deadline);
    void step_failed(HRESULT result, std::string const& error);
    void follow(StartDecision const& decision, HRESULT code, std::string const& error);
    void create_controller();
    void on_controller(
        unsigned attempt, HRESULT result, ComPtr<webview2::ICoreWebView2Controller> controller);
    void controller_failed(HRESULT result);
    void on_script_added(HRESULT result);
    void attach_handlers();
    void apply_settings();
    HRESULT serve(webview2::ICoreWebView2WebResourceRequestedEventArgs* args);
    HRESULT receive(webview2::ICoreWebView2WebMessageReceivedEventArgs* args);
    // Start-up failures of the window's own web view (not a page's) are told to the user in
    // the start-failure dialog first, once a run.
    // `code` is what the runtime answered; `failure` what it means when not the code's own.
    void fail(std::string const& error, HRESULT code, std::optional<StartFailure> failure = std::nullopt);
    // Lets go of the web view, its controller and environment and every handler; closes the
    // controller unless the runtime has closed it already.
    void release_web_view(bool close_controller);
    // The runtime closed the web view (its browser process exited): a new one is made in a
    // new environment, in this window, and then carries out `plan`.
    void renew_after_browser_exit(ProcessFailurePlan plan);
    void wait_for_engine_exit(ComPtr<webview2::ICoreWebView2Environment> dead);
    // Every process of the dead environment has gone, or it was waited for long enough.
    void engine_exited();
    void on_start_deadline();
    void acquire_new_environment(ComPtr<webview2::ICoreWebView2Environment> dead);

    HWND m_parent;
    WindowRecord m_record;
    WebView2Setup m_setup;
    State m_state { State::Creating };
    // The page request this web view answers, until it is settled.
    std::optional<NewWindowRequest> m_request;
    // A page asked for this web view's window: the page may close it again.
    bool m_opened_by_page { false };
    // The window was minimized: the web view is hidden until it is restored.
    bool m_minimized { false };
    // How the making goes: one more try of a step that fails or never completes.
    WebViewStart m_start;
    UiTimer m_start_timer;
    // Completions of environment requests other than the latest are stale.
    unsigned m_environment_attempt { 0 };
    // The generation of the run's environment this web view last had (webview2_shared_environment.h).
    unsigned m_generation { 0 };
    // Completions of controller attempts other than the latest are stale.
    unsigned m_controller_attempt { 0 };
    // Callbacks hold this weakly: the runtime may call them after the host has gone.
    std::shared_ptr<WebView2Host*> m_self;
    ComPtr<webview2::ICoreWebView2Environment> m_environment;
    ComPtr<webview2::ICoreWebView2Controller> m_controller;
    ComPtr<webview2::ICoreWebView2> m_webview;
    CertificateErrors m_certificate_errors;
    // Its reload() takes F5 and Ctrl+R while the "can't reach" page is on show.
    FailedLoads m_failed_loads;
    CloseFlow m_close_flow;
    ScriptDialogs m_script_dialogs;
    ContextMenus m_context_menus;
    Accelerators m_accelerators;
    LoadingBackdrop m_loading_backdrop;
    DownloadStarts m_download_starts;
    // Over the page once it is up: the bar naming another site, the progress of a slow load.
    std::unique_ptr<SiteBarWindow> m_site_bar;
    std::unique_ptr<LoadProgressWindow> m_load_progress;
    // Along the bottom: how the window's downloads ended. It outlives a renewed web view.
    std::unique_ptr<DownloadNoticeWindow> m_download_notice;
    ProcessFailures m_process_failures;
    // While a web view is made anew after the browser process exited: what it then does, and
    // the pace of its tries should making it fail.
    std::optional<ProcessFailurePlan> m_recovery;
    WebViewRenewal m_renewal;
    // While the dead environment's BrowserProcessExited is awaited: removes its handler.
    std::function<void()> m_stop_waiting_for_exit;
    ComPtr<webview2::ICoreWebView2Environment> m_exited_environment;
    UiTimer m_renewal_timer;
    // Undo for every handler added to the web view.
    std::vector<std::function<void()>> m_detach;
    // The handlers added to the web view itself: the method that removes each, and its token.
    std::vector<std::pair<HRESULT (STDMETHODCALLTYPE webview2::ICoreWebView2::*)(webview2::EventToken),
        webview2::EventToken>>
        m_subscriptions;
};

}
