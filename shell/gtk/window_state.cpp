#include "shell/gtk/window_state.h"

#include <glib.h>

#include <memory>
#include <vector>

namespace orbelwick {

namespace {

WindowStates read_states(std::filesystem::path const& file)
{
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr))
        return {};
    std::unique_ptr<gchar, decltype(&g_free)> held(contents, &g_free);
    return parse_window_states(std::string_view(contents, length));
}

// The monitors' work areas, the primary one first.
std::vector<ScreenArea> monitor_areas(GtkWindow* window)
{
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    std::vector<ScreenArea> areas;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    auto const add = [&](GdkMonitor* monitor) {
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        areas.push_back(ScreenArea { area.x, area.y, area.width, area.height });
    };
    if (primary)
        add(primary);
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        if (monitor && monitor != primary)
            add(monitor);
    }
    return areas;
}

}

WindowStateKeeper::WindowStateKeeper(
    GtkWindow* window, std::string label, std::filesystem::path file, bool restore_size)
    : m_window(window)
    , m_label(std::move(label))
    , m_file(std::move(file))
    , m_configures(window, "configure-event", G_CALLBACK(on_configure), this)
    , m_states(window, "window-state-event", G_CALLBACK(on_state), this)
    , m_deletes(window, "delete-event", G_CALLBACK(on_delete), this)
    , m_destroys(window, "destroy", G_CALLBACK(on_destroy), this)
{
    restore(restore_size);
}

void WindowStateKeeper::restore(bool restore_size)
{
    WindowStates const states = read_states(m_file);
    auto const found = states.find(m_label);
    if (found == states.end())
        return;
    std::vector<ScreenArea> const monitors = monitor_areas(m_window);
    WindowPlacement const placement = placement_on_screen(found->second, monitors);
    if (restore_size)
        gtk_window_set_default_size(m_window, placement.width, placement.height);
    // An explicit place: neither centred nor left to the window manager.
    gtk_window_set_position(m_window, GTK_WIN_POS_NONE);
    gtk_window_move(m_window, placement.x, placement.y);
    if (placement.maximized)
        gtk_window_maximize(m_window);
    else
        gtk_window_unmaximize(m_window);
}

void WindowStateKeeper::follow()
{
    if (m_maximized || m_fullscreen || !gtk_widget_get_visible(GTK_WIDGET(m_window)))
        return;
    WindowPlacement placement;
    gtk_window_get_position(m_window, &placement.x, &placement.y);
    gtk_window_get_size(m_window, &placement.width, &placement.height);
    m_placement = placement;
}

void WindowStateKeeper::save()
{
    if (m_saved || !m_placement)
        return;
    m_saved = true;
    WindowStates states = read_states(m_file);
    WindowPlacement placement = *m_placement;
    placement.maximized = m_maximized;
    states.insert_or_assign(m_label, placement);
    std::string const text = serialize_window_states(states);
    // A temporary file renamed over the old one: a crash never leaves half a file.
    GError* error = nullptr;
    if (!g_file_set_contents(m_file.c_str(), text.data(), static_cast<gssize>(text.size()), &error)) {
        g_log("orbelwick", G_LOG_LEVEL_WARNING, "could not keep the window's place in %s: %s", m_file.c_str(),
            error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
    }
}

gboolean WindowStateKeeper::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self)
{
    try {
        static_cast<WindowStateKeeper*>(self)->follow();
    } catch (...) {
    }
    return FALSE;
}

gboolean WindowStateKeeper::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self)
{
    try {
        auto* keeper = static_cast<WindowStateKeeper*>(self);
        keeper->m_maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
        keeper->m_fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
        keeper->follow();
    } catch (...) {
    }
    return FALSE;
}

gboolean WindowStateKeeper::on_delete(GtkWidget*, GdkEvent*, gpointer self)
{
    try {
        // The latest place before the page may be asked whether to leave.
        static_cast<WindowStateKeeper*>(self)->follow();
    } catch (...) {
    }
    return FALSE;
}

void WindowStateKeeper::on_destroy(GtkWidget*, gpointer self)
{
    try {
        static_cast<WindowStateKeeper*>(self)->save();
    } catch (...) {
    }
}

}
