#include "shell/gtk/status_line.h"

#include "shell/gtk/user_language.h"

#include <gtk/gtk.h>

namespace orbelwick {

namespace {

constexpr char const* line_key = "orbelwick-status-line";
// Long enough to read a sentence twice.
constexpr guint shown_seconds = 8;

// One view's line and the timer that hides it; freed with the line.
struct StatusLine {
    GtkWidget* box { nullptr };
    GtkLabel* label { nullptr };
    guint timer { 0 };
};

StatusLine* make_line(WebKitWebView* view)
{
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
    if (!parent || !GTK_IS_OVERLAY(parent))
        return nullptr;
    auto* line = new StatusLine;
    line->box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    line->label = GTK_LABEL(gtk_label_new(nullptr));
    gtk_label_set_line_wrap(line->label, TRUE);
    gtk_label_set_xalign(line->label, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(line->box), "app-notification");
    gtk_box_pack_start(GTK_BOX(line->box), GTK_WIDGET(line->label), TRUE, TRUE, 0);
    gtk_widget_set_halign(line->box, GTK_ALIGN_START);
    gtk_widget_set_valign(line->box, GTK_ALIGN_END);
    gtk_widget_set_margin_start(line->box, 8);
    gtk_widget_set_margin_end(line->box, 8);
    gtk_widget_set_margin_bottom(line->box, 8);
    if (system_ui_language() == UiLanguage::Arabic)
        gtk_widget_set_direction(line->box, GTK_TEXT_DIR_RTL);
    atk_object_set_role(gtk_widget_get_accessible(line->box), ATK_ROLE_STATUSBAR);
    gtk_widget_show(GTK_WIDGET(line->label));
    gtk_overlay_add_overlay(GTK_OVERLAY(parent), line->box);
    // The view owns the line's record, which keeps the line until the view goes.
    g_object_ref(line->box);
    g_object_set_data_full(G_OBJECT(view), line_key, line, [](gpointer data) {
        auto* line = static_cast<StatusLine*>(data);
        if (line->timer != 0)
            g_source_remove(line->timer);
        g_object_unref(line->box);
        delete line;
    });
    return line;
}

}

void show_status_line(WebKitWebView* view, std::string const& text)
{
    if (!view)
        return;
    auto* line = static_cast<StatusLine*>(g_object_get_data(G_OBJECT(view), line_key));
    if (!line)
        line = make_line(view);
    if (!line)
        return;
    gtk_label_set_text(line->label, text.c_str());
    atk_object_set_name(gtk_widget_get_accessible(line->box), text.c_str());
    gtk_widget_show(line->box);
    if (line->timer != 0)
        g_source_remove(line->timer);
    line->timer = g_timeout_add_seconds(
        shown_seconds,
        [](gpointer data) -> gboolean {
            auto* line = static_cast<StatusLine*>(data);
            line->timer = 0;
            gtk_widget_hide(line->box);
            return G_SOURCE_REMOVE;
        },
        line);
    // The shell's diagnostic log (GLib's debug messages), which nothing shows by default.
    g_log("orbelwick", G_LOG_LEVEL_DEBUG, "status: %s", text.c_str());
}

}
