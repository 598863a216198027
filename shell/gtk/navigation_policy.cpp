#include "shell/gtk/navigation_policy.h"

#include "content/app_origin.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/web_origin.h"

#include <memory>
#include <string>
#include <vector>

namespace orbelwick {

namespace {

// Set on a decision once the name it goes to has been resolved and judged, so that the
// guard lets it through when the decision is handed to the view's handlers again.
constexpr char const* resolved_mark = "orbelwick-resolved";

// A navigation held while the name it goes to is resolved.
struct HeldNavigation {
    // Weak: a view closed meanwhile is not handed the decision again.
    WebKitWebView* view;
    GObjectPtr<WebKitPolicyDecision> decision;
    WebKitPolicyDecisionType type;
    std::string uri;
};

void forget_view(HeldNavigation& held)
{
    if (held.view)
        g_object_remove_weak_pointer(G_OBJECT(held.view), reinterpret_cast<gpointer*>(&held.view));
}

void refuse(WebKitPolicyDecision* decision, char const* uri, char const* why)
{
    // The shell's diagnostic log (GLib's debug messages), which nothing shows by default.
    g_log("orbelwick", G_LOG_LEVEL_DEBUG, "navigation to %s refused: %s", uri, why);
    webkit_policy_decision_ignore(decision);
}

void on_resolved(GObject* resolver, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<HeldNavigation> held(static_cast<HeldNavigation*>(data));
    try {
        GList* found = g_resolver_lookup_by_name_finish(G_RESOLVER(resolver), result, nullptr);
        std::vector<std::string> addresses;
        for (GList* item = found; item; item = item->next) {
            char* text = g_inet_address_to_string(G_INET_ADDRESS(item->data));
            addresses.emplace_back(text);
            g_free(text);
        }
        g_resolver_free_addresses(found);
        WebKitWebView* view = held->view;
        forget_view(*held);
        if (judge_resolved_addresses(addresses) == NavigationVerdict::Refuse) {
            refuse(held->decision.get(), held->uri.c_str(), "its name leads to loopback");
            return;
        }
        if (!view) {
            webkit_policy_decision_ignore(held->decision.get());
            return;
        }
        // The view's other handlers, and WebKit's own, decide as if the guard had let it
        // through at once.
        g_object_set_data(G_OBJECT(held->decision.get()), resolved_mark, GINT_TO_POINTER(1));
        gboolean handled = FALSE;
        g_signal_emit_by_name(view, "decide-policy", held->decision.get(), held->type, &handled);
    } catch (...) {
        webkit_policy_decision_ignore(held->decision.get());
    }
}

// A navigation of the view or of one of its frames; a redirect asks again with its new
// target. A new window (or a link the user clicks that then goes to their own browser) is
// judged here first, and where it is chosen (choose_new_window()) afterwards.
gboolean on_decide_policy(
    WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    try {
        switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            break;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            return FALSE;
        }
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
        char const* given = request ? webkit_uri_request_get_uri(request) : nullptr;
        std::string const uri = given ? given : "";
        if (judge_navigation_here(uri) == NavigationVerdict::Refuse) {
            refuse(decision, given ? given : "(none)", "loopback");
            return TRUE;
        }
        if (g_object_get_data(G_OBJECT(decision), resolved_mark))
            return FALSE;
        std::optional<std::string> const name = name_to_resolve(uri, linux_app_origin(), hosted_origin());
        if (!name)
            return FALSE;
        // Held until the name is resolved: where it leads decides, not how it is spelt.
        auto* held
            = new HeldNavigation { view, GObjectPtr<WebKitPolicyDecision>::retain(decision), type, uri };
        g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&held->view));
        auto const resolver = GObjectPtr<GResolver>::adopt(g_resolver_get_default());
        g_resolver_lookup_by_name_async(resolver.get(), name->c_str(), nullptr, on_resolved, held);
        return TRUE;
    } catch (...) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
}

}

NavigationVerdict judge_navigation_here(std::string_view uri)
{
    return judge_navigation(uri, linux_app_origin(), hosted_origin());
}

void guard_navigations(WebKitWebView* view)
{
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}
