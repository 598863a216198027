// Pages' requests for new windows (window.open, links with a target): what each gets, and
// the deferred request a window of this program answers.
//
// Left alone (neither Handled nor NewWindow set), WebView2 opens a popup of its own: a web
// view without this program's navigation guard, request filter, bridge, dialogs, menus and
// download, permission and certificate handling, in which a redirect could reach the
// loopback network. So no request is ever left to the runtime: a window of this program
// takes it, the user's browser opens it, or it is refused.
#pragma once

#include "settings/window_record.h"
#include "shell/desktop/page_window.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <functional>
#include <string>
#include <string_view>

namespace orbelwick::win32 {

enum class NewWindowDecision {
    // A window of this program with a web view of ours takes the page.
    HostInProgram,
    // Opened in the user's default browser; the request is handled.
    OpenInBrowser,
    // Nothing is opened; the request is handled.
    Refuse,
};

// Schemes other than http and https are refused; the app origin `app_origin` (exactly the one
// the opener serves) goes to a window of this program; a user-initiated request for a page of
// another origin than the requesting page's goes to the default browser; a request for
// anything else on loopback is refused (judge_navigation() with the opener's app origin and
// the hosted application's origin); everything else (window.open of web pages, links within
// the page's own origin) opens in a window of this program, whose navigation guard judges
// every later navigation.
NewWindowDecision decide_new_window(
    std::string_view uri, std::string_view page_url, bool user_initiated, std::string_view app_origin);

// A new-window request that waits, under the runtime's deferral, for a web view of ours.
// Whatever happens, the request is settled once: with a web view (give_web_view(), then
// complete()) or refused; one still open when this goes is refused.
class NewWindowRequest {
public:
    NewWindowRequest(ComPtr<webview2::ICoreWebView2NewWindowRequestedEventArgs> args,
        ComPtr<webview2::ICoreWebView2Deferral> deferral, std::string uri, bool user_initiated,
        WindowFeatures features);
    ~NewWindowRequest();
    NewWindowRequest(NewWindowRequest&&) noexcept = default;
    NewWindowRequest& operator=(NewWindowRequest&&) noexcept = default;
    NewWindowRequest(NewWindowRequest const&) = delete;
    NewWindowRequest& operator=(NewWindowRequest const&) = delete;

    std::string const& uri() const { return m_uri; }
    // IsUserInitiated: the page asked within a gesture of the user's.
    bool user_initiated() const { return m_user_initiated; }
    // The size and place its window.open asked for (WindowFeatures).
    WindowFeatures const& features() const { return m_features; }
    // put_NewWindow: `webview` (made in the opener's environment, never navigated, its
    // document-start scripts already added) takes the page.
    HRESULT give_web_view(webview2::ICoreWebView2* webview);
    // Lets the runtime go on: the page loads in the web view given.
    void complete();
    // Handled, no window: window.open gets a window object that loads nothing.
    void refuse();

private:
    ComPtr<webview2::ICoreWebView2NewWindowRequestedEventArgs> m_args;
    ComPtr<webview2::ICoreWebView2Deferral> m_deferral;
    std::string m_uri;
    bool m_user_initiated { false };
    WindowFeatures m_features;
};

// Opens a window of this program for the request (asynchronously); it must settle it.
using HostNewWindow = std::function<void(NewWindowRequest request)>;

// Answers a NewWindowRequested event of `sender`, whose app origin is `app_origin`, after
// decide_new_window(): at once for the default browser and refusals; under a deferral,
// handed to `host_in_program`, for a window of this program.
HRESULT answer_new_window(webview2::ICoreWebView2* sender,
    webview2::ICoreWebView2NewWindowRequestedEventArgs* args, std::string_view app_origin,
    HostNewWindow const& host_in_program);

}
