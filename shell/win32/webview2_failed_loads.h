// A WebView2 web view's top-level navigations that fail to reach their server: the program's
// own "can't reach" page in place of the runtime's error page, and for the hosted
// application's pages, coming back by itself. The core decides (plan_for_load_failure(),
// RetrySchedule); this file reads the runtime's events for it.
#pragma once

#include "shell/desktop/failure_pages.h"
#include "shell/desktop/load_failure.h"
#include "shell/desktop/navigation_download.h"
#include "shell/desktop/retry_schedule.h"
#include "shell/win32/network_change_watch.h"
#include "shell/win32/ui_timer.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"
#include "shell/win32/webview2_service_answers.h"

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

    // From now on, a failed top-level navigation of `webview` is answered as
    // plan_for_load_failure() decides: the "can't reach" page is shown with NavigateToString (so
    // the app origin and its assets stay as they are, and the page is a remote caller that can
    // call nothing of the host's); a hosted application's page is then opened again after the
    // waits of RetrySchedule, and at once when Windows reports the network back. A retry opens
    // the URL that failed. Any other web page that arrives ends the retries. Certificate
    // failures are left to CertificateErrors. A navigation aborted without an answer first
    // waits (download_start_wait, on the message loop) for a DownloadStarting of its address:
    // when that comes, the page that was there stays and nothing is tried again. A hosted
    // page answered with 502, 503 or 504 gets the "can't reach" page when no page came with
    // the answer; with one, that page stays and the address is opened again on the same
    // schedule (or after the server's Retry-After) until another answer replaces it.
    void attach(ComPtr<webview2::ICoreWebView2> webview);
    void detach();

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
    // The failed navigation of `url` is a failure to reach its server, to be answered as the
    // core plans for `kind`.
    void take_failure(LoadFailureKind kind, std::wstring const& url);
    // The failed navigation waits for a download of its address no longer.
    void download_wait_passed();
    void show_failure_page(LoadFailurePlan const& plan, FailedPage page, std::wstring const& url,
        std::optional<std::chrono::seconds> server_asked = std::nullopt);
    // The hosted page `url` was answered with the service error `http_status`: decided once
    // what came with it is known (or the wait for it has passed).
    void await_service_answer(std::wstring const& url, int http_status);
    void service_answer_known(std::wstring const& url);
    void take_service_error();
    // Another page took the failure page's place: no more retries.
    void forget_failure();
    void retry();
    void network_back();
    void stop_retrying();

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
    // Whether the "can't reach" page is on show (or on its way), for `m_failed_url`.
    bool m_failure_page { false };
    // Whether the site's own page for a service error is on show, for `m_failed_url`.
    bool m_service_page { false };
    ServiceErrorAnswers m_service_answers;
    // A hosted page's service error answer, while what came with it is awaited.
    struct AwaitedAnswer {
        std::wstring url;
        int http_status;
    };
    std::optional<AwaitedAnswer> m_awaited_answer;
    UiTimer m_answer_wait;
    std::wstring m_failed_url;
    RetrySchedule m_schedule;
    RetryStatus m_status;
    bool m_stopped_by_user { false };
    UiTimer m_retry_timer;
    // Only while a retry is due.
    std::unique_ptr<NetworkChangeWatch> m_network_watch;
    std::shared_ptr<FailedLoads*> m_self;
};

}
