#include "shell/gtk/downloads.h"

#include "shell/download_name.h"
#include "shell/gtk/gobject_ptr.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace orbelwick {

namespace {

// More numbered alternatives than anyone keeps of one file.
constexpr unsigned most_alternatives = 10000;
// How long a notice stays in the window unless closed earlier.
constexpr guint notice_lifetime_s = 20;
constexpr char const* notice_key = "orbelwick-download-notice";
constexpr char const* state_key = "orbelwick-download";

// What is known about one download while it runs.
struct DownloadState {
    std::filesystem::path path;
    // Whether `path` is the file created for this download (and so ours to remove).
    bool reserved { false };
    bool failed { false };
};

enum class Outcome { Saved, Failed };

void close_notice(GtkWidget* popover)
{
    if (popover)
        gtk_widget_destroy(popover);
}

void open_folder(GtkWidget* button, gpointer)
{
    try {
        auto const* folder = static_cast<char const*>(g_object_get_data(G_OBJECT(button), "folder"));
        if (!folder)
            return;
        std::unique_ptr<char, GFreeDeleter> uri(g_filename_to_uri(folder, nullptr, nullptr));
        if (!uri)
            return;
        GtkWidget* toplevel = gtk_widget_get_toplevel(button);
        // The popover's own window is not a GtkWindow: use the web view's window instead.
        GtkWidget* relative
            = GTK_IS_POPOVER(toplevel) ? gtk_popover_get_relative_to(GTK_POPOVER(toplevel)) : nullptr;
        GtkWidget* window = relative ? gtk_widget_get_toplevel(relative) : toplevel;
        GError* error = nullptr;
        if (!gtk_show_uri_on_window(
                GTK_IS_WINDOW(window) ? GTK_WINDOW(window) : nullptr, uri.get(), GDK_CURRENT_TIME, &error)) {
            if (error)
                g_error_free(error);
        }
    } catch (...) {
    }
}

// A small notice at the bottom of the web view naming the file; it does not take the focus
// or block the page.
void show_notice(WebKitWebView* view, Outcome outcome, std::filesystem::path const& file)
{
    if (!view || !gtk_widget_get_realized(GTK_WIDGET(view)))
        return;
    close_notice(static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(view), notice_key)));

    std::string const name = file.filename().string();
    std::string text;
    switch (outcome) {
    case Outcome::Saved:
        text = "Downloaded \"" + name + "\"";
        break;
    case Outcome::Failed:
        text = "Download failed: \"" + name + "\"";
        break;
    }

    GtkWidget* popover = gtk_popover_new(GTK_WIDGET(view));
    gtk_popover_set_modal(GTK_POPOVER(popover), FALSE);
    gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_TOP);
    GtkAllocation area;
    gtk_widget_get_allocation(GTK_WIDGET(view), &area);
    GdkRectangle const bottom { area.width / 2, std::max(0, area.height - 8), 1, 1 };
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &bottom);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(row), 6);
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 48);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    if (outcome == Outcome::Saved) {
        GtkWidget* open = gtk_button_new_with_mnemonic("_Open folder");
        std::string const folder = file.parent_path().string();
        g_object_set_data_full(G_OBJECT(open), "folder", g_strdup(folder.c_str()), g_free);
        g_signal_connect(open, "clicked", G_CALLBACK(open_folder), nullptr);
        gtk_box_pack_start(GTK_BOX(row), open, FALSE, FALSE, 0);
    }
    GtkWidget* dismiss = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(dismiss, "Close");
    g_signal_connect_swapped(dismiss, "clicked", G_CALLBACK(gtk_widget_destroy), popover);
    gtk_box_pack_start(GTK_BOX(row), dismiss, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(popover), row);
    gtk_widget_show_all(row);

    // The view forgets the notice when it goes, and the notice closes itself after a while.
    g_object_set_data(G_OBJECT(view), notice_key, popover);
    g_signal_connect(popover, "destroy", G_CALLBACK(+[](GtkWidget* self, gpointer view) {
        if (g_object_get_data(G_OBJECT(view), notice_key) == self)
            g_object_set_data(G_OBJECT(view), notice_key, nullptr);
    }),
        view);
    guint const timer = g_timeout_add_seconds(
        notice_lifetime_s,
        [](gpointer popover) -> gboolean {
            g_object_set_data(G_OBJECT(popover), "orbelwick-timer", nullptr);
            gtk_widget_destroy(GTK_WIDGET(popover));
            return G_SOURCE_REMOVE;
        },
        popover);
    g_object_set_data_full(G_OBJECT(popover), "orbelwick-timer", GUINT_TO_POINTER(timer),
        [](gpointer timer) { g_source_remove(GPOINTER_TO_UINT(timer)); });
    gtk_popover_popup(GTK_POPOVER(popover));
}

DownloadState* state_of(WebKitDownload* download)
{
    return static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), state_key));
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer)
{
    try {
        auto* state = new DownloadState;
        g_object_set_data_full(G_OBJECT(download), state_key, state,
            [](gpointer state) { delete static_cast<DownloadState*>(state); });
        std::string const name = safe_download_name(suggested ? suggested : "");
        auto reserved = reserve_download_file(downloads_folder(), name);
        if (!reserved) {
            state->path = downloads_folder() / name;
            state->failed = true;
            webkit_download_cancel(download);
            return TRUE;
        }
        state->path = *reserved;
        state->reserved = true;
        std::unique_ptr<char, GFreeDeleter> uri(g_filename_to_uri(reserved->c_str(), nullptr, nullptr));
        if (!uri) {
            state->failed = true;
            webkit_download_cancel(download);
            return TRUE;
        }
        // The file is the empty one reserved for this download just now: WebKit replaces it.
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, uri.get());
        return TRUE;
    } catch (...) {
        webkit_download_cancel(download);
        return TRUE;
    }
}

void on_failed(WebKitDownload* download, GError*, gpointer)
{
    try {
        if (DownloadState* state = state_of(download)) {
            state->failed = true;
            // Only ever the file reserved for this download, never one that was there before.
            if (state->reserved)
                ::unlink(state->path.c_str());
        }
    } catch (...) {
    }
}

void on_finished(WebKitDownload* download, gpointer)
{
    try {
        DownloadState* state = state_of(download);
        if (!state)
            return;
        show_notice(webkit_download_get_web_view(download), state->failed ? Outcome::Failed : Outcome::Saved,
            state->path);
    } catch (...) {
    }
}

}

std::filesystem::path downloads_folder()
{
    if (char const* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); folder && *folder)
        return folder;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

std::optional<std::filesystem::path> reserve_download_file(
    std::filesystem::path const& folder, std::string const& name)
{
    if (g_mkdir_with_parents(folder.c_str(), 0755) != 0)
        return std::nullopt;
    for (unsigned number = 0; number < most_alternatives; ++number) {
        std::filesystem::path const candidate = folder / numbered_download_name(name, number);
        int const fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

Downloads::~Downloads()
{
    for (gpointer& context : m_contexts) {
        if (context) {
            g_signal_handlers_disconnect_by_data(context, this);
            g_object_remove_weak_pointer(G_OBJECT(context), &context);
        }
    }
}

void Downloads::watch(WebKitWebContext* context)
{
    if (!context || std::find(m_contexts.begin(), m_contexts.end(), context) != m_contexts.end())
        return;
    gpointer& slot = m_contexts.emplace_back(context);
    g_object_add_weak_pointer(G_OBJECT(context), &slot);
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), this);
}

void Downloads::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer)
{
    try {
        g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
        g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
        g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
    } catch (...) {
    }
}

}
