// Where a WebView2 web view and its frames may go. The core decides: nowhere on this
// machine's loopback but the program's own origins (shell/desktop/navigation_guard.h), and never back
// or forward onto the start page (shell/desktop/history_rule.h). This file only reads the runtime's
// NavigationStarting and FrameNavigationStarting events for it and cancels what the core
// refuses; new windows are judged by decide_new_window() (webview2_new_windows.h).
#pragma once

#include "shell/desktop/navigation_guard.h"
#include "shell/win32/webview2_api.h"

#include <optional>
#include <string>
#include <string_view>

namespace orbelwick::win32 {

// The origins a web view counts as the program's own.
struct NavigationOrigins {
    // The exact origin the web view serves its own pages under: "http://orbelwick.localhost"
    // (https for a window that uses the https scheme), on the default port.
    std::string app_origin;
    // The hosted application's origin ("https://attendance.orbelwick.com").
    std::string hosted_origin;
};

enum class NavigatingDocument {
    TopLevel,
    Frame,
};

// The verdict on a navigation to `uri` about to start: loopback as the navigation guard
// judges it, a scheme the program does not show (shell/desktop/outside_schemes.h), and for the top-level
// document a back or forward navigation (`kind`, when the runtime reports it) as the history rule judges it.
NavigationVerdict judge_starting_navigation(std::string_view uri, NavigatingDocument document,
    std::optional<webview2::NavigationKind> kind, NavigationOrigins const& origins);

// The one entry point for a NavigationStarting event (redirects included): cancels the
// navigation when judge_starting_navigation() refuses it, or when it goes to a name other
// than the hosted host that the system resolves to this machine or its link (the lookup
// waits for the system's resolver). Call it before any other work on
// the event; true when it cancelled the navigation, which then needs nothing more.
bool guard_navigation_starting(webview2::ICoreWebView2NavigationStartingEventArgs* args,
    NavigatingDocument document, NavigationOrigins const& origins);

}
