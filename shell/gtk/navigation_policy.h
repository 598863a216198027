// The navigation guard on WebKitGTK: navigations of a web view and its frames, redirects
// and new windows to loopback are refused before WebKit sends any request
// (shell/desktop/navigation_guard.h decides). A navigation to a name other than the hosted
// host is held while GResolver looks the name up, refused when it leads to this machine or
// its link, and otherwise handed to the view's handlers again as if let through at once.
#pragma once

#include "shell/desktop/navigation_guard.h"

#include <webkit2/webkit2.h>

#include <string_view>

namespace orbelwick {

// The guard's verdict for `uri` in this backend: the app origin "orbelwick://localhost" and
// the hosted application's origin are the program's own.
NavigationVerdict judge_navigation_here(std::string_view uri);

// Refuses, from now on, every navigation of `view` and its frames (redirects included) that
// the guard refuses. Connect it before any other "decide-policy" handler of the view, so
// that no handler can let such a navigation through first. Requests for new windows, which
// may go to the user's browser, are judged the same way before choose_new_window()
// (shell/gtk/page_requests.h) chooses where they open.
void guard_navigations(WebKitWebView* view);

}
