#include "shell/gtk/page_requests.h"

#include "shell/gtk/build_choices.h"
#include "shell/gtk/download_conversions.h"
#include "shell/gtk/navigation_policy.h"
#include "shell/gtk/sign_in_prompt.h"
#include "shell/gtk/web_origin.h"

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace orbelwick {

namespace {

GtkWindow* window_of(WebKitWebView* view)
{
    GtkWidget* toplevel = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
    return toplevel && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

// A link the user clicked (not one a script clicked).
bool is_user_link_click(WebKitNavigationAction* action)
{
    return webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
        && (webkit_navigation_action_is_user_gesture(action)
            || webkit_navigation_action_get_mouse_button(action) != 0);
}

char const* target_of(WebKitNavigationAction* action)
{
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    return request ? webkit_uri_request_get_uri(request) : nullptr;
}

}

NewWindowChoice choose_new_window(std::string_view uri, bool user_clicked_link)
{
    std::optional<std::string> const origin = origin_of_uri(uri);
    if (!origin)
        return NewWindowChoice::Refuse;
    if (*origin != hosted_origin() && user_clicked_link)
        return NewWindowChoice::DefaultBrowser;
    if (judge_navigation_here(uri) == NavigationVerdict::Refuse)
        return NewWindowChoice::Refuse;
    return NewWindowChoice::ProgramWindow;
}

void open_in_default_browser(GtkWindow* parent, char const* uri)
{
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(parent, uri, GDK_CURRENT_TIME, &error) && error)
        g_error_free(error);
}

PageRequests::PageRequests(OpenWindow open_window)
    : m_open_window(std::move(open_window))
{
}

PageRequests::~PageRequests()
{
    for (gpointer& view : m_views) {
        if (view) {
            g_signal_handlers_disconnect_by_data(view, this);
            g_object_remove_weak_pointer(G_OBJECT(view), &view);
        }
    }
}

void PageRequests::attach(WebKitWebView* view, bool opened_by_page)
{
    gpointer& slot = m_views.emplace_back(view);
    g_object_add_weak_pointer(G_OBJECT(view), &slot);

    // Camera and microphone for the pages that are allowed them (see DevicePermissions).
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    if (build_uses_mock_capture_devices())
        webkit_settings_set_enable_mock_capture_devices(settings, TRUE);

    m_downloads.watch(webkit_web_view_get_context(view));
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    watch_download_responses(view);
    g_signal_connect(view, "create", G_CALLBACK(on_create), this);
    // Each press is one gesture of the user's, whatever windows its page then asks for.
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_user_input), this);
    g_signal_connect(view, "key-press-event", G_CALLBACK(on_user_input), this);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this);
    answer_permission_queries(view);
    g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failure), this);
    // "print" is left to WebKit, which shows the print dialog.

    if (opened_by_page) {
        g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* view, gpointer) {
            if (GtkWindow* window = window_of(view))
                gtk_window_close(window);
        }),
            this);
        g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer) {
            char const* title = webkit_web_view_get_title(view);
            if (GtkWindow* window = window_of(view); window && title && *title)
                gtk_window_set_title(window, title);
        }),
            this);
    }
}

gboolean PageRequests::on_decide_policy(
    WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    try {
        if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        char const* uri = target_of(action);
        switch (choose_new_window(uri ? uri : "", is_user_link_click(action))) {
        case NewWindowChoice::ProgramWindow:
            // Goes on to "create".
            return FALSE;
        case NewWindowChoice::DefaultBrowser:
            open_in_default_browser(window_of(view), uri);
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case NewWindowChoice::Refuse:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    } catch (...) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
}

GtkWidget* PageRequests::on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self)
{
    try {
        char const* uri = target_of(action);
        switch (choose_new_window(uri ? uri : "", is_user_link_click(action))) {
        case NewWindowChoice::ProgramWindow: {
            auto* requests = static_cast<PageRequests*>(self);
            WebKitWebView* opened = requests->m_open_window(view,
                PageGesture { .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
                    .input_serial = requests->m_input_serial });
            return opened ? GTK_WIDGET(opened) : nullptr;
        }
        case NewWindowChoice::DefaultBrowser:
            open_in_default_browser(window_of(view), uri);
            return nullptr;
        case NewWindowChoice::Refuse:
            return nullptr;
        }
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

gboolean PageRequests::on_user_input(GtkWidget*, GdkEvent*, gpointer self)
{
    ++static_cast<PageRequests*>(self)->m_input_serial;
    return FALSE;
}

gboolean PageRequests::on_permission_request(
    WebKitWebView* view, WebKitPermissionRequest* request, gpointer self)
{
    try {
        static_cast<PageRequests*>(self)->m_permissions.decide(view, request);
    } catch (...) {
        webkit_permission_request_deny(request);
    }
    return TRUE;
}

gboolean PageRequests::on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer)
{
    return answer_authentication(view, request);
}

gboolean PageRequests::on_tls_failure(
    WebKitWebView* view, char* failing_uri, GTlsCertificate*, GTlsCertificateFlags, gpointer)
{
    return show_certificate_failure(view, failing_uri);
}

}
