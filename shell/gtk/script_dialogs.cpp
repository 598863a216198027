#include "shell/gtk/script_dialogs.h"

#include "shell/desktop/ui_text.h"
#include "shell/gtk/text_direction.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/web_origin.h"

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace orbelwick {

namespace {

// Answers of the leave prompt, besides GTK's own for closing the dialog.
constexpr gint leave_response = 1;
constexpr gint stay_response = 2;

// The host of the page on show when it is another site than the hosted application (the
// program's own pages have no web origin and count as the program's).
std::optional<std::string> other_site_host(WebKitWebView* view)
{
    char const* uri = webkit_web_view_get_uri(view);
    if (!uri)
        return std::nullopt;
    std::optional<std::string> const origin = origin_of_uri(uri);
    if (!origin || *origin == hosted_origin())
        return std::nullopt;
    WebKitSecurityOrigin* security_origin = webkit_security_origin_new_for_uri(uri);
    if (!security_origin)
        return std::nullopt;
    std::optional<std::string> host;
    if (char const* name = webkit_security_origin_get_host(security_origin))
        host = name;
    webkit_security_origin_unref(security_origin);
    return host;
}
}

struct ScriptDialogs::OpenDialog {
    ScriptDialogs* owner;
    WebKitScriptDialog* script;
    WebKitScriptDialogType type;
    GtkEntry* entry { nullptr };
    bool answered { false };
};

ScriptDialogs::ScriptDialogs(WebKitWebView* view, std::string program_name, LeavePromptWatch watch)
    : m_program_name(std::move(program_name))
    , m_watch(std::move(watch))
    , m_script_dialog(view, "script-dialog", G_CALLBACK(on_script_dialog), this)
{
}

gboolean ScriptDialogs::on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self)
{
    try {
        static_cast<ScriptDialogs*>(self)->show(view, dialog);
    } catch (...) {
        // Unanswered, the page's call returns as if cancelled.
    }
    return TRUE;
}

void ScriptDialogs::show(WebKitWebView* view, WebKitScriptDialog* script)
{
    UiTexts const& texts = ui_texts(system_ui_language());
    WebKitScriptDialogType const type = webkit_script_dialog_get_dialog_type(script);
    char const* message = webkit_script_dialog_get_message(script);

    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    bool const leave_prompt = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
    // The page's own words for alert, confirm and prompt; engines no longer show a page's
    // words in the leave prompt, which says what leaving means in the user's language.
    std::string const primary
        = leave_prompt ? std::string(texts.leave_question) : std::string(message ? message : "");
    GtkWidget* dialog = gtk_message_dialog_new(parent,
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        leave_prompt ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", primary.c_str());
    if (leave_prompt)
        gtk_message_dialog_format_secondary_text(
            GTK_MESSAGE_DIALOG(dialog), "%s", std::string(texts.leave_detail).c_str());

    std::optional<std::string> const host = other_site_host(view);
    std::string const title
        = page_dialog_title(m_program_name, host ? std::optional<std::string_view>(*host) : std::nullopt);
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    if (parent) {
        GList* icons = gtk_window_get_icon_list(parent);
        gtk_window_set_icon_list(GTK_WINDOW(dialog), icons);
        g_list_free(icons);
    }

    auto* open = new OpenDialog { this, webkit_script_dialog_ref(script), type };
    std::string button_labels;
    auto const add_button = [&](std::string_view label, gint response) {
        button_labels += (button_labels.empty() ? "" : ", ") + std::string(label);
        return gtk_dialog_add_button(GTK_DIALOG(dialog), std::string(label).c_str(), response);
    };
    GtkWidget* default_button = nullptr;
    switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        default_button = add_button(texts.ok, GTK_RESPONSE_OK);
        break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        add_button(texts.cancel, GTK_RESPONSE_CANCEL);
        default_button = add_button(texts.ok, GTK_RESPONSE_OK);
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: {
        GtkWidget* entry = gtk_entry_new();
        if (char const* text = webkit_script_dialog_prompt_get_default_text(script))
            gtk_entry_set_text(GTK_ENTRY(entry), text);
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        gtk_box_pack_end(
            GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), entry, FALSE, FALSE, 0);
        gtk_widget_show(entry);
        open->entry = GTK_ENTRY(entry);
        add_button(texts.cancel, GTK_RESPONSE_CANCEL);
        default_button = add_button(texts.ok, GTK_RESPONSE_OK);
        break;
    }
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        add_button(texts.leave, leave_response);
        // Enter keeps the page and what the user typed into it.
        default_button = add_button(texts.stay, stay_response);
        break;
    }
    if (default_button) {
        gtk_widget_set_can_default(default_button, TRUE);
        gtk_widget_grab_default(default_button);
    }

    follow_language_direction(dialog, system_ui_language());

    g_signal_connect(dialog, "response", G_CALLBACK(on_response), open);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_dialog_destroyed), open);
    gtk_widget_show(dialog);
    if (open->entry)
        gtk_widget_grab_focus(GTK_WIDGET(open->entry));
    else if (default_button)
        gtk_widget_grab_focus(default_button);

    // The shell's diagnostic log (GLib's debug messages), which nothing shows by default.
    g_log("orbelwick", G_LOG_LEVEL_DEBUG, "page dialog shown: \"%s\" with %s", title.c_str(),
        button_labels.c_str());
    if (leave_prompt && m_watch.shown)
        m_watch.shown();
}

void ScriptDialogs::on_response(GtkDialog* dialog, gint response, gpointer data)
{
    auto* open = static_cast<OpenDialog*>(data);
    try {
        if (open->answered)
            return;
        open->answered = true;
        switch (open->type) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(open->script, response == GTK_RESPONSE_OK);
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            if (response == GTK_RESPONSE_OK && open->entry)
                webkit_script_dialog_prompt_set_text(open->script, gtk_entry_get_text(open->entry));
            break;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: {
            // Confirmed means the page may go.
            bool const leave = response == leave_response;
            webkit_script_dialog_confirm_set_confirmed(open->script, leave);
            if (open->owner->m_watch.answered)
                open->owner->m_watch.answered(leave);
            break;
        }
        }
        webkit_script_dialog_close(open->script);
    } catch (...) {
    }
    // Frees `open` (see on_dialog_destroyed).
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void ScriptDialogs::on_dialog_destroyed(GtkWidget*, gpointer data)
{
    auto* open = static_cast<OpenDialog*>(data);
    // A dialog that goes with its window unanswered is answered as cancelled: nothing
    // confirmed, no text.
    if (!open->answered)
        webkit_script_dialog_close(open->script);
    webkit_script_dialog_unref(open->script);
    delete open;
}

}
