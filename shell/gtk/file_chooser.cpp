#include "shell/gtk/file_chooser.h"

#include "shell/desktop/ui_text.h"
#include "shell/gtk/accessibility.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/user_language.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace orbelwick {

namespace {

constexpr char const* request_key = "orbelwick-file-chooser-request";

// Where the chooser starts: the user's Documents folder, else their Downloads (the XDG user
// folders), rather than GTK's list of recent files; nothing when neither is a folder of
// its own.
char const* start_folder()
{
    for (GUserDirectory const which : { G_USER_DIRECTORY_DOCUMENTS, G_USER_DIRECTORY_DOWNLOAD }) {
        char const* folder = g_get_user_special_dir(which);
        // An unset user folder is the home folder itself.
        if (folder && g_strcmp0(folder, g_get_home_dir()) != 0 && g_file_test(folder, G_FILE_TEST_IS_DIR))
            return folder;
    }
    return nullptr;
}

void on_response(GtkDialog* dialog, int response, gpointer)
{
    try {
        auto* request
            = static_cast<WebKitFileChooserRequest*>(g_object_get_data(G_OBJECT(dialog), request_key));
        if (request && response == GTK_RESPONSE_ACCEPT) {
            GSList* chosen = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
            std::vector<char const*> files;
            for (GSList* file = chosen; file; file = file->next)
                files.push_back(static_cast<char const*>(file->data));
            files.push_back(nullptr);
            if (files.size() > 1)
                webkit_file_chooser_request_select_files(request, files.data());
            else
                webkit_file_chooser_request_cancel(request);
            g_slist_free_full(chosen, g_free);
        } else if (request) {
            webkit_file_chooser_request_cancel(request);
        }
        // Answered once: a later destroy finds no request.
        g_object_set_data(G_OBJECT(dialog), request_key, nullptr);
    } catch (...) {
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer)
{
    try {
        UiTexts const& texts = ui_texts(system_ui_language());
        bool const many = webkit_file_chooser_request_get_select_multiple(request);
        std::string const title(many ? texts.choose_files : texts.choose_file);
        GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
        GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(),
            GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr, GTK_FILE_CHOOSER_ACTION_OPEN,
            std::string(texts.cancel).c_str(), GTK_RESPONSE_CANCEL, std::string(texts.open).c_str(),
            GTK_RESPONSE_ACCEPT, nullptr);
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        auto* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_file_chooser_set_select_multiple(chooser, many);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        // The page's accept="…" types, as WebKit makes a filter of them.
        if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request))
            gtk_file_chooser_set_filter(chooser, filter);
        gchar const* const* selected = webkit_file_chooser_request_get_selected_files(request);
        char const* const folder = selected && selected[0] ? nullptr : start_folder();
        if (selected && selected[0])
            gtk_file_chooser_select_filename(chooser, selected[0]);
        else if (folder)
            gtk_file_chooser_set_current_folder(chooser, folder);

        // Held until answered; a chooser closed with its window cancels the request.
        g_object_set_data_full(G_OBJECT(dialog), request_key, g_object_ref(request), g_object_unref);
        g_signal_connect(dialog, "response", G_CALLBACK(on_response), nullptr);
        g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
            if (auto* request
                = static_cast<WebKitFileChooserRequest*>(g_object_get_data(G_OBJECT(widget), request_key)))
                webkit_file_chooser_request_cancel(request);
        }),
            nullptr);
        prepare_dialog_for_access(dialog, title.c_str());
        gtk_widget_show(dialog);
        g_log("orbelwick", G_LOG_LEVEL_DEBUG, "file chooser shown: \"%s\" in %s", title.c_str(),
            selected && selected[0] ? "the folder of the page's file"
                : folder            ? folder
                                    : "recent files");
        return TRUE;
    } catch (...) {
        // The engine's own chooser, rather than none.
        return FALSE;
    }
}

}

void connect_file_chooser(WebKitWebView* view)
{
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), nullptr);
}

}
