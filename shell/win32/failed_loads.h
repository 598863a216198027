// A WebView2 web view's top-level navigations that fail to reach their server: the program's
// own "can't reach" page in place of the runtime's error page, and for the hosted
// application's pages, coming back by itself. The core decides (LoadRecovery); this file reads
// the runtime's events for it and carries out its commands.
#pragma once

#include "shell/desktop/failure_pages.h"
#include "shell/desktop/load_failure.h"
#include "shell/desktop/load_recovery.h"
#include "shell/desktop/navigation_download.h"
#include "shell/win32/network_watch.h"
#include "shell/win32/recovery_bar.h"
#include "shell/win32/ui_timer.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"
#include "shell/win32/webview2_service_answers.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace orbelwick::win32 {

// How a failed navigation reads in the engine-neutral kinds. `http_status` is the answer's
// HTTP status when the runtime reports one (HttpStatusCode; 0 when no answer came), nullopt on
// runtimes that do not: there an unknown status may be a server's error answer and is left to
// the runtime.
LoadFailureKind load_failure_kind_of(webview2::WebErrorStatus status, std::optional<int> http_status);

// How the runtime ended a failed navigation: CONNECTION_ABORTED without an HTTP status (0, or
// a runtime that does not report it) is how it ends a navigation that turns into a download,
// before DownloadStarting for the same address.
NavigationEnding navigation_ending_of(webview2::WebErrorStatus status, std::optional<int> http_status);

class FailedLoads {
public:
    FailedLoads();
    ~FailedLoads();
    FailedLoads(FailedLoads const&) = delete;
    FailedLoads& operator=(FailedLoads const&) = delete;

    // From now on, the top-level navigations of `webview` are told to a LoadRecovery and
    // what it decides is done: the "can't reach" page is shown with NavigateToString (so the
    // app origin and its assets stay as they are, and the page is a remote caller that can
    // call nothing of the host's); a try opens the failed URL again in the view; the bar of
    // the program's own is a child window of `parent` above the view (`relayout` lays the
    // window out again when it comes or goes). Certificate failures are left to
    // CertificateErrors. A navigation aborted without an answer first waits
    // (download_start_wait, on the message loop) for a DownloadStarting of its address: when
    // that comes, the page that was there stays and nothing is tried again. A hosted page's
    // answer that the core asks about waits (service_answer_wait) for what came with it.
    void attach(ComPtr<webview2::ICoreWebView2> webview, HWND parent, std::function<void()> relayout);
    void detach();

    // Places the bar along the top of `client` and returns its height (0 while it is hidden).
    int lay_out(RECT const& client);

    // A reload the user asked for (a key or a menu): while the "can't reach" page is on show,
    // opens the failed URL again and returns true; otherwise returns false and the caller
    // reloads as usual (the page shown from a string has no address of its own to reload).
    bool reload();

private:
    HRESULT on_navigation_starting(webview2::ICoreWebView2NavigationStartingEventArgs* args);
    HRESULT on_navigation_completed(webview2::ICoreWebView2NavigationCompletedEventArgs* args);
    // A click on a button of the "can't reach" page (failure_page_buttons_script()).
    HRESULT on_web_message(webview2::ICoreWebView2WebMessageReceivedEventArgs* args);
    void run_in_page(std::string const& script);
    HRESULT on_download_starting(webview2::ICoreWebView2DownloadStartingEventArgs* args);
    // The failed navigation of `url` is a failure to reach its server, of `kind`.
    void take_failure(LoadFailureKind kind, std::wstring const& url);
    // The failed navigation waits for a download of its address no longer.
    void download_wait_passed();
    // What came with the answer the core asked about is known (or the wait for it has passed).
    void service_answer_known(std::wstring const& url);
    void take_service_error();
    void carry_out(RecoveryCommands commands);
    void timer_fired(RecoveryTimer timer);

    ComPtr<webview2::ICoreWebView2> m_webview;
    ComPtr<webview2::ICoreWebView2_4> m_webview4;
    std::optional<webview2::EventToken> m_starting_token;
    std::optional<webview2::EventToken> m_completed_token;
    std::optional<webview2::EventToken> m_message_token;
    std::optional<webview2::EventToken> m_download_token;
    // The top-level navigations under way: the address each last asked for (a redirect asks
    // again under the same id).
    std::map<UINT64, std::wstring> m_navigations;
    // A navigation aborted without an answer, while it waits for its download to start.
    struct AwaitedDownload {
        std::wstring url;
        LoadFailureKind kind;
    };
    std::optional<AwaitedDownload> m_awaited_download;
    // The navigation whose address began downloading before the navigation ended.
    std::optional<UINT64> m_download_before_end;
    UiTimer m_download_wait;
    ServiceErrorAnswers m_service_answers;
    // The answer the core asked about, while what came with it is awaited.
    std::optional<std::wstring> m_awaited_answer;
    UiTimer m_answer_wait;
    LoadRecovery m_recovery;
    UiTimer m_retry_timer;
    UiTimer m_slow_timer;
    std::unique_ptr<NetworkChangeWatch> m_network_watch;
    std::unique_ptr<RecoveryBarWindow> m_bar;
    // How many pages of ours were asked for: only the last one is shown.
    unsigned m_pages_asked { 0 };
    std::shared_ptr<FailedLoads*> m_self;
};

}
