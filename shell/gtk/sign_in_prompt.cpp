#include "shell/gtk/sign_in_prompt.h"

#include "shell/desktop/failure_pages.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/web_origin.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace orbelwick {

namespace {

struct SignIn {
    GObjectPtr<WebKitAuthenticationRequest> request;
    GtkWidget* user { nullptr };
    GtkWidget* password { nullptr };
    bool answered { false };
};

bool asks_for_password(WebKitAuthenticationScheme scheme)
{
    switch (scheme) {
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST:
    case WEBKIT_AUTHENTICATION_SCHEME_HTML_FORM:
    case WEBKIT_AUTHENTICATION_SCHEME_NTLM:
    case WEBKIT_AUTHENTICATION_SCHEME_NEGOTIATE:
    case WEBKIT_AUTHENTICATION_SCHEME_DEFAULT:
        return true;
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED:
    case WEBKIT_AUTHENTICATION_SCHEME_SERVER_TRUST_EVALUATION_REQUESTED:
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED:
    case WEBKIT_AUTHENTICATION_SCHEME_UNKNOWN:
        return false;
    }
    return false;
}

std::string escaped(std::string_view text)
{
    std::unique_ptr<char, GFreeDeleter> markup(
        g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
    return markup ? markup.get() : "";
}

// Answers the request once, whichever way the dialog ends.
void settle(SignIn* sign_in, bool accept)
{
    if (sign_in->answered)
        return;
    sign_in->answered = true;
    if (accept) {
        WebKitCredential* credential = webkit_credential_new(gtk_entry_get_text(GTK_ENTRY(sign_in->user)),
            gtk_entry_get_text(GTK_ENTRY(sign_in->password)), WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
        webkit_authentication_request_authenticate(sign_in->request.get(), credential);
        webkit_credential_free(credential);
    } else {
        webkit_authentication_request_cancel(sign_in->request.get());
    }
}

constexpr char const* sign_in_key = "orbelwick-sign-in";

SignIn* sign_in_of(gpointer dialog)
{
    return static_cast<SignIn*>(g_object_get_data(G_OBJECT(dialog), sign_in_key));
}

void on_sign_in_response(GtkDialog* dialog, int response, gpointer)
{
    try {
        if (SignIn* sign_in = sign_in_of(dialog))
            settle(sign_in, response == GTK_RESPONSE_ACCEPT);
        gtk_widget_destroy(GTK_WIDGET(dialog));
    } catch (...) {
    }
}

}

gboolean answer_authentication(WebKitWebView* view, WebKitAuthenticationRequest* request)
{
    try {
        WebKitSecurityOrigin* security_origin = webkit_authentication_request_get_security_origin(request);
        std::string origin;
        if (security_origin) {
            std::unique_ptr<char, GFreeDeleter> text(webkit_security_origin_to_string(security_origin));
            origin = text ? text.get() : "";
            webkit_security_origin_unref(security_origin);
        }
        if (webkit_authentication_request_is_for_proxy(request)
            || !asks_for_password(webkit_authentication_request_get_scheme(request)) || origin.empty()
            || origin != hosted_origin()) {
            webkit_authentication_request_cancel(request);
            return TRUE;
        }

        GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
        GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
        GtkWidget* dialog = gtk_dialog_new_with_buttons("Sign in", parent,
            static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "_Cancel",
            GTK_RESPONSE_CANCEL, "Sign _In", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

        GtkWidget* grid = gtk_grid_new();
        gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
        gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
        gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
        std::string text = "<b>" + escaped(origin) + "</b> asks you to sign in.";
        if (char const* realm = webkit_authentication_request_get_realm(request); realm && *realm)
            text += "\nThe site says: \"" + escaped(realm) + "\"";
        if (webkit_authentication_request_is_retry(request))
            text += "\nThe user name or password was not accepted.";
        GtkWidget* message = gtk_label_new(nullptr);
        gtk_label_set_markup(GTK_LABEL(message), text.c_str());
        gtk_label_set_xalign(GTK_LABEL(message), 0);
        gtk_label_set_line_wrap(GTK_LABEL(message), TRUE);
        gtk_grid_attach(GTK_GRID(grid), message, 0, 0, 2, 1);

        auto* sign_in = new SignIn { GObjectPtr<WebKitAuthenticationRequest>::retain(request) };
        sign_in->user = gtk_entry_new();
        sign_in->password = gtk_entry_new();
        gtk_entry_set_visibility(GTK_ENTRY(sign_in->password), FALSE);
        gtk_entry_set_input_purpose(GTK_ENTRY(sign_in->password), GTK_INPUT_PURPOSE_PASSWORD);
        gtk_entry_set_activates_default(GTK_ENTRY(sign_in->user), TRUE);
        gtk_entry_set_activates_default(GTK_ENTRY(sign_in->password), TRUE);
        if (WebKitCredential* proposed = webkit_authentication_request_get_proposed_credential(request)) {
            if (char const* user = webkit_credential_get_username(proposed))
                gtk_entry_set_text(GTK_ENTRY(sign_in->user), user);
            webkit_credential_free(proposed);
        }
        GtkWidget* user_label = gtk_label_new_with_mnemonic("_User name");
        GtkWidget* password_label = gtk_label_new_with_mnemonic("_Password");
        gtk_label_set_mnemonic_widget(GTK_LABEL(user_label), sign_in->user);
        gtk_label_set_mnemonic_widget(GTK_LABEL(password_label), sign_in->password);
        gtk_label_set_xalign(GTK_LABEL(user_label), 1);
        gtk_label_set_xalign(GTK_LABEL(password_label), 1);
        gtk_grid_attach(GTK_GRID(grid), user_label, 0, 1, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), sign_in->user, 1, 1, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), password_label, 0, 2, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), sign_in->password, 1, 2, 1, 1);
        gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);

        g_object_set_data_full(
            G_OBJECT(dialog), sign_in_key, sign_in, [](gpointer data) { delete static_cast<SignIn*>(data); });
        g_signal_connect(dialog, "response", G_CALLBACK(on_sign_in_response), nullptr);
        // WebKit may give up on the request (the page went away): the dialog goes with it.
        g_signal_connect_object(request, "cancelled",
            G_CALLBACK(+[](WebKitAuthenticationRequest*, gpointer dialog) {
                if (SignIn* sign_in = sign_in_of(dialog))
                    sign_in->answered = true;
                gtk_widget_destroy(GTK_WIDGET(dialog));
            }),
            dialog, GConnectFlags(0));
        // Closed in any other way: the request is cancelled.
        g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
            if (SignIn* sign_in = sign_in_of(widget))
                settle(sign_in, false);
        }),
            nullptr);
        gtk_widget_show_all(dialog);
        return TRUE;
    } catch (...) {
        webkit_authentication_request_cancel(request);
        return TRUE;
    }
}

gboolean show_certificate_failure(WebKitWebView* view, char const* failing_uri)
{
    try {
        std::string const uri = failing_uri ? failing_uri : "";
        std::string const page = certificate_page_html(uri, system_ui_language());
        webkit_web_view_load_alternate_html(view, page.c_str(), uri.c_str(), nullptr);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

}
