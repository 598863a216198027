#include "shell/gtk/load_progress.h"

#include "shell/desktop/ui_text.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/window_style.h"

#include <string>

namespace orbelwick {

namespace {

// How often the bar moves while it shows.
constexpr guint pulse_interval_ms = 100;

std::string const& progress_css()
{
    static std::string const css = [] {
        char colour[8];
        g_snprintf(
            colour, sizeof colour, "#%02x%02x%02x", progress_colour.r, progress_colour.g, progress_colour.b);
        std::string const height = std::to_string(progress_bar_height) + "px";
        return std::string("progressbar.orbelwick-progress trough { min-height: ") + height
            + "; background: none; border: none; box-shadow: none; padding: 0; }"
              " progressbar.orbelwick-progress progress { min-height: "
            + height + "; background: " + colour + "; border: none; border-radius: 0; box-shadow: none; }";
    }();
    return css;
}

}

LoadProgressBar::LoadProgressBar(WebKitWebView* view, GtkOverlay* overlay)
    : m_view(view)
    , m_bar(GTK_PROGRESS_BAR(gtk_progress_bar_new()))
    , m_loads(view, "load-changed", G_CALLBACK(on_load_changed), this)
    , m_failures(view, "load-failed", G_CALLBACK(on_load_failed), this)
{
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(m_bar)), "orbelwick-progress");
    add_style_once(GTK_WIDGET(m_bar), progress_css().c_str());
    gtk_progress_bar_set_pulse_step(m_bar, 0.08);
    gtk_widget_set_valign(GTK_WIDGET(m_bar), GTK_ALIGN_START);
    gtk_widget_set_halign(GTK_WIDGET(m_bar), GTK_ALIGN_FILL);
    gtk_widget_set_can_focus(GTK_WIDGET(m_bar), FALSE);
    // Named for a screen reader by what it shows: the page is loading.
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(m_bar)))
        atk_object_set_name(accessible, std::string(ui_texts(system_ui_language()).loading).c_str());
    gtk_overlay_add_overlay(overlay, GTK_WIDGET(m_bar));
    gtk_overlay_set_overlay_pass_through(overlay, GTK_WIDGET(m_bar), TRUE);
    // The window may go before this object does: its timers go with the bar.
    g_signal_connect(m_bar, "destroy",
        G_CALLBACK(+[](GtkWidget*, gpointer self) { static_cast<LoadProgressBar*>(self)->stop_timers(); }),
        this);
}

LoadProgressBar::~LoadProgressBar() { stop_timers(); }

void LoadProgressBar::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self)
{
    try {
        auto* progress = static_cast<LoadProgressBar*>(self);
        switch (event) {
        case WEBKIT_LOAD_STARTED: {
            unsigned const number = progress->m_progress.started();
            if (progress->m_delay != 0)
                g_source_remove(progress->m_delay);
            struct Due {
                LoadProgressBar* progress;
                unsigned number;
            };
            progress->m_delay = g_timeout_add_full(
                G_PRIORITY_DEFAULT, static_cast<guint>(progress_delay.count()),
                [](gpointer data) -> gboolean {
                    auto const* due = static_cast<Due const*>(data);
                    due->progress->m_delay = 0;
                    try {
                        if (due->progress->m_progress.due(due->number))
                            due->progress->show();
                    } catch (...) {
                    }
                    return G_SOURCE_REMOVE;
                },
                new Due { progress, number }, [](gpointer data) { delete static_cast<Due*>(data); });
            return;
        }
        case WEBKIT_LOAD_REDIRECTED:
            return;
        case WEBKIT_LOAD_COMMITTED:
        case WEBKIT_LOAD_FINISHED:
            progress->end();
            return;
        }
    } catch (...) {
    }
}

gboolean LoadProgressBar::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self)
{
    try {
        static_cast<LoadProgressBar*>(self)->end();
    } catch (...) {
    }
    return FALSE;
}

void LoadProgressBar::show()
{
    if (gtk_widget_get_visible(GTK_WIDGET(m_bar)))
        return;
    gtk_progress_bar_set_fraction(m_bar, 0);
    gtk_widget_show(GTK_WIDGET(m_bar));
    m_pulse = g_timeout_add(
        pulse_interval_ms,
        [](gpointer bar) -> gboolean {
            gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
            return G_SOURCE_CONTINUE;
        },
        m_bar);
    gtk_progress_bar_pulse(m_bar);
    if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_view))) {
        auto cursor = GObjectPtr<GdkCursor>::adopt(
            gdk_cursor_new_from_name(gdk_window_get_display(window), "progress"));
        gdk_window_set_cursor(window, cursor.get());
    }
}

void LoadProgressBar::end()
{
    m_progress.ended();
    bool const was_visible = gtk_widget_get_visible(GTK_WIDGET(m_bar));
    stop_timers();
    gtk_widget_hide(GTK_WIDGET(m_bar));
    if (was_visible) {
        // The page sets its own pointers again as the mouse moves.
        if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_view)))
            gdk_window_set_cursor(window, nullptr);
    }
}

void LoadProgressBar::stop_timers()
{
    if (m_delay != 0) {
        g_source_remove(m_delay);
        m_delay = 0;
    }
    if (m_pulse != 0) {
        g_source_remove(m_pulse);
        m_pulse = 0;
    }
}

}
