// What the pages of every window may ask of the program beyond the page itself: new windows
// and links to other sites, downloads, devices, sign-in and certificate failures, printing.
#pragma once

#include "shell/gtk/device_permissions.h"
#include "shell/gtk/downloads.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <list>

namespace orbelwick {

// How a request of a page for a new window is answered.
enum class NewWindowChoice {
    // A window of this program, related to the opener (same session; window.opener works).
    ProgramWindow,
    // The user's default browser; nothing opens in this program.
    DefaultBrowser,
    Refuse,
};

// The choice for a new window that would show `uri`: only http(s) pages open at all; a
// user's click on a link to another origin than the hosted application's goes to the
// default browser; other http(s) requests (window.open, links to the hosted origin) open a
// window of the program, unless the navigation guard refuses the address (loopback).
NewWindowChoice choose_new_window(std::string_view uri, bool user_clicked_link);

// What a backend knows of the user's part in a page's request for a window.
struct PageGesture {
    // WebKit's word: the page asked within a gesture of the user's.
    bool user_gesture { false };
    // How many presses of mouse buttons and keys the attached web views had seen by then.
    std::uint64_t input_serial { 0 };
};

class PageRequests {
public:
    // Makes a window of the program for a web view related to `opener` and returns that
    // window's (not yet loaded) web view, or null when it cannot or may not (the window
    // limit, which the request's gesture feeds).
    using OpenWindow = std::function<WebKitWebView*(WebKitWebView* opener, PageGesture gesture)>;

    explicit PageRequests(OpenWindow open_window);
    ~PageRequests();
    PageRequests(PageRequests const&) = delete;
    PageRequests& operator=(PageRequests const&) = delete;

    // Answers the requests of `view` from now on; `opened_by_page` for a window that a page
    // opened (it follows its page's title and closes on window.close()).
    void attach(WebKitWebView* view, bool opened_by_page);

private:
    static gboolean on_decide_policy(
        WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
    static gboolean on_user_input(GtkWidget* view, GdkEvent* event, gpointer self);
    static gboolean on_permission_request(
        WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
    static gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer self);
    static gboolean on_tls_failure(WebKitWebView* view, char* failing_uri, GTlsCertificate* certificate,
        GTlsCertificateFlags errors, gpointer self);

    OpenWindow m_open_window;
    std::uint64_t m_input_serial { 0 };
    Downloads m_downloads;
    DevicePermissions m_permissions;
    // Weak pointers to the attached web views.
    std::list<gpointer> m_views;
};

// Opens `uri` with the user's default handler for it (their web browser for http and https).
void open_in_default_browser(GtkWindow* parent, char const* uri);

}
