#include "shell/gtk/navigation_policy.h"

#include "content/app_origin.h"
#include "shell/desktop/outside_schemes.h"
#include "shell/gtk/accessibility.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/status_line.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/web_origin.h"

#include <gtk/gtk.h>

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

constexpr char const* question_key = "orbelwick-outside-question";

// Asks whether `uri` (mailto:, tel:) may go to the program the system opens such addresses
// with; one question per view at a time, further requests meanwhile are dropped.
void ask_to_open(WebKitWebView* view, std::string const& uri)
{
    UiTexts const& texts = ui_texts(system_ui_language());
    std::string const scheme = scheme_of(uri);
    auto const handler = GObjectPtr<GAppInfo>::adopt(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
    if (!handler) {
        show_status_line(view, refused_scheme_line(texts, uri));
        return;
    }
    if (g_object_get_data(G_OBJECT(view), question_key))
        return;
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    char const* program = g_app_info_get_display_name(handler.get());
    OutsideQuestion const asked = outside_question(texts, program ? program : scheme, uri);
    GtkWidget* dialog = gtk_message_dialog_new(parent,
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
        GTK_BUTTONS_NONE, "%s", asked.question.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", asked.detail.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), without_mnemonic(texts.open).c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), std::string(texts.cancel).c_str(), GTK_RESPONSE_CANCEL,
        std::string(texts.open).c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    prepare_dialog_for_access(dialog);
    g_object_set_data_full(G_OBJECT(dialog), "uri", g_strdup(uri.c_str()), g_free);
    g_object_set_data_full(G_OBJECT(dialog), "handler", g_object_ref(handler.get()), g_object_unref);
    g_object_set_data(G_OBJECT(view), question_key, dialog);
    g_object_set_data_full(G_OBJECT(dialog), "view", g_object_ref(view), g_object_unref);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer) {
        try {
            if (response == GTK_RESPONSE_ACCEPT) {
                auto* handler = static_cast<GAppInfo*>(g_object_get_data(G_OBJECT(dialog), "handler"));
                GList uris {};
                uris.data = g_object_get_data(G_OBJECT(dialog), "uri");
                GError* error = nullptr;
                if (!g_app_info_launch_uris(handler, &uris, nullptr, &error) && error)
                    g_error_free(error);
            }
        } catch (...) {
        }
        gtk_widget_destroy(GTK_WIDGET(dialog));
    }),
        nullptr);
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget* dialog, gpointer) {
        if (auto* view = g_object_get_data(G_OBJECT(dialog), "view"))
            g_object_set_data(G_OBJECT(view), question_key, nullptr);
    }),
        nullptr);
    gtk_widget_show(dialog);
    g_log("orbelwick", G_LOG_LEVEL_DEBUG, "asking before %s opens %s", program ? program : "?", uri.c_str());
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
        // Addresses the view would only replace the page with the engine's "can't be shown".
        switch (scheme_handling(uri, app_scheme)) {
        case SchemeHandling::Show:
            break;
        case SchemeHandling::AskToOpen:
            webkit_policy_decision_ignore(decision);
            ask_to_open(view, uri);
            return TRUE;
        case SchemeHandling::Refuse:
            refuse(decision, given ? given : "(none)", "a scheme the program does not show");
            show_status_line(view, refused_scheme_line(ui_texts(system_ui_language()), uri));
            return TRUE;
        }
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
