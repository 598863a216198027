#include "shell/gtk/show_in_folder.h"

#include "shell/gtk/gobject_ptr.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace orbelwick {

namespace {

// What a request to the file manager needs to fall back on.
struct Showing {
    GObjectPtr<GtkWindow> parent;
    std::string folder_uri;
    std::function<void()> failed;
};

// The file manager did not answer within this long: a hung one is passed over.
constexpr int file_manager_patience_ms = 5000;

void on_folder_opened(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Showing> const showing(static_cast<Showing*>(data));
    try {
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error))
            return;
        g_log("orbelwick", G_LOG_LEVEL_DEBUG, "no program opened %s: %s", showing->folder_uri.c_str(),
            error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        if (showing->failed)
            showing->failed();
    } catch (...) {
    }
}

// With the desktop's handler for folders (gtk_show_uri_on_window() would not say whether
// there was one).
void open_folder(std::unique_ptr<Showing> showing)
{
    GdkDisplay* display = showing->parent ? gtk_widget_get_display(GTK_WIDGET(showing->parent.get()))
                                          : gdk_display_get_default();
    auto const context = GObjectPtr<GdkAppLaunchContext>::adopt(gdk_display_get_app_launch_context(display));
    std::string const uri = showing->folder_uri;
    g_app_info_launch_default_for_uri_async(
        uri.c_str(), G_APP_LAUNCH_CONTEXT(context.get()), nullptr, on_folder_opened, showing.release());
}

void on_shown(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Showing> showing(static_cast<Showing*>(data));
    try {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply) {
            g_variant_unref(reply);
            return;
        }
        g_log("orbelwick", G_LOG_LEVEL_DEBUG, "the file manager did not show the file: %s",
            error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        open_folder(std::move(showing));
    } catch (...) {
    }
}

}

void show_in_folder(GtkWindow* parent, std::filesystem::path const& file, std::function<void()> failed)
{
    std::unique_ptr<char, GFreeDeleter> const file_uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    std::unique_ptr<char, GFreeDeleter> const folder_uri(
        g_filename_to_uri(file.parent_path().c_str(), nullptr, nullptr));
    if (!file_uri || !folder_uri) {
        if (failed)
            failed();
        return;
    }
    auto showing = std::make_unique<Showing>(Showing {
        .parent = parent ? GObjectPtr<GtkWindow>::retain(parent) : GObjectPtr<GtkWindow> {},
        .folder_uri = folder_uri.get(),
        .failed = std::move(failed),
    });

    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error)
            g_error_free(error);
        open_folder(std::move(showing));
        return;
    }
    auto const held_bus = GObjectPtr<GDBusConnection>::adopt(bus);
    char const* const uris[] = { file_uri.get(), nullptr };
    // ShowItems(as uris, s startup_id): the file manager is started for it where the bus can.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, file_manager_patience_ms, nullptr, on_shown, showing.release());
}

}
