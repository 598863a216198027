#include "shell/gtk/find_bar.h"

#include "shell/desktop/ui_text.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/window_style.h"

#include <gdk/gdkkeysyms.h>

#include <string>

namespace orbelwick {

namespace {

// Beyond this many matches WebKit stops counting.
constexpr guint most_matches_counted = 1000;

constexpr guint32 find_options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

constexpr char const* find_bar_css
    = "box.orbelwick-find-bar { background-color: #f8fafc; color: #0f172a;"
      " border: 1px solid #cbd5e1; border-top: none; border-radius: 0 0 6px 6px;"
      " padding: 4px 6px; }";

GtkWidget* icon_button(char const* icon, std::string_view tooltip)
{
    GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(button, std::string(tooltip).c_str());
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    // Read out by screen readers as the tooltip says.
    AtkObject* accessible = gtk_widget_get_accessible(button);
    if (accessible)
        atk_object_set_name(accessible, std::string(tooltip).c_str());
    return button;
}

}

FindBar::FindBar(WebKitWebView* view, GtkOverlay* overlay)
    : m_view(view)
    , m_finder(webkit_web_view_get_find_controller(view))
    , m_bar(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4))
    , m_entry(GTK_ENTRY(gtk_search_entry_new()))
    , m_count(GTK_LABEL(gtk_label_new(nullptr)))
    , m_counts(m_finder, "counted-matches", G_CALLBACK(on_counted), this)
    , m_failures(m_finder, "failed-to-find-text", G_CALLBACK(on_failed), this)
{
    UiLanguage const language = system_ui_language();
    UiTexts const& texts = ui_texts(language);
    gtk_style_context_add_class(gtk_widget_get_style_context(m_bar), "orbelwick-find-bar");
    add_style_once(m_bar, find_bar_css);
    gtk_widget_set_direction(m_bar, language == UiLanguage::Arabic ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
    gtk_entry_set_placeholder_text(m_entry, std::string(texts.find_placeholder).c_str());
    gtk_entry_set_width_chars(m_entry, 22);
    gtk_label_set_width_chars(m_count, 12);

    GtkWidget* previous = icon_button("go-up-symbolic", texts.find_previous);
    GtkWidget* next = icon_button("go-down-symbolic", texts.find_next);
    GtkWidget* close = icon_button("window-close-symbolic", texts.find_close);
    g_signal_connect(previous, "clicked", G_CALLBACK(+[](GtkButton*, gpointer finder) {
        webkit_find_controller_search_previous(WEBKIT_FIND_CONTROLLER(finder));
    }),
        m_finder);
    g_signal_connect(next, "clicked", G_CALLBACK(+[](GtkButton*, gpointer finder) {
        webkit_find_controller_search_next(WEBKIT_FIND_CONTROLLER(finder));
    }),
        m_finder);
    g_signal_connect(close, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
        try {
            static_cast<FindBar*>(self)->close();
        } catch (...) {
        }
    }),
        this);
    g_signal_connect(m_entry, "search-changed", G_CALLBACK(on_text_changed), this);
    g_signal_connect(m_entry, "key-press-event", G_CALLBACK(on_key), this);

    for (GtkWidget* part : { GTK_WIDGET(m_entry), GTK_WIDGET(m_count), previous, next, close }) {
        gtk_box_pack_start(GTK_BOX(m_bar), part, FALSE, FALSE, 0);
        gtk_widget_set_direction(part, gtk_widget_get_direction(m_bar));
        gtk_widget_show(part);
    }
    gtk_widget_set_valign(m_bar, GTK_ALIGN_START);
    gtk_widget_set_halign(m_bar, GTK_ALIGN_END);
    gtk_widget_set_margin_end(m_bar, 16);
    gtk_overlay_add_overlay(overlay, m_bar);
}

void FindBar::open()
{
    if (!gtk_widget_get_visible(m_bar))
        gtk_widget_show(m_bar);
    gtk_widget_grab_focus(GTK_WIDGET(m_entry));
    gtk_editable_select_region(GTK_EDITABLE(m_entry), 0, -1);
}

void FindBar::close()
{
    webkit_find_controller_search_finish(m_finder);
    gtk_widget_hide(m_bar);
    gtk_label_set_text(m_count, "");
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

void FindBar::search()
{
    char const* text = gtk_entry_get_text(m_entry);
    if (!text || !*text) {
        webkit_find_controller_search_finish(m_finder);
        gtk_label_set_text(m_count, "");
        return;
    }
    webkit_find_controller_search(m_finder, text, find_options, most_matches_counted);
    webkit_find_controller_count_matches(m_finder, text, find_options, most_matches_counted);
}

void FindBar::show_count(unsigned matches)
{
    // WebKit counts up to a limit, and says "more" beyond it.
    bool const more = matches > most_matches_counted;
    std::string const text
        = find_count_text(ui_texts(system_ui_language()), more ? most_matches_counted : matches);
    std::string const shown = more ? text + "+" : text;
    gtk_label_set_text(m_count, shown.c_str());
    // The shell's diagnostic log (GLib's debug messages), which nothing shows by default.
    g_log("orbelwick", G_LOG_LEVEL_DEBUG, "find bar shows \"%s\"", shown.c_str());
}

void FindBar::on_text_changed(GtkSearchEntry*, gpointer self)
{
    try {
        static_cast<FindBar*>(self)->search();
    } catch (...) {
    }
}

gboolean FindBar::on_key(GtkWidget*, GdkEventKey* event, gpointer self)
{
    try {
        auto* bar = static_cast<FindBar*>(self);
        switch (event->keyval) {
        case GDK_KEY_Escape:
            bar->close();
            return TRUE;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            if (event->state & GDK_SHIFT_MASK)
                webkit_find_controller_search_previous(bar->m_finder);
            else
                webkit_find_controller_search_next(bar->m_finder);
            return TRUE;
        default:
            return FALSE;
        }
    } catch (...) {
        return FALSE;
    }
}

void FindBar::on_counted(WebKitFindController*, guint matches, gpointer self)
{
    try {
        static_cast<FindBar*>(self)->show_count(matches);
    } catch (...) {
    }
}

void FindBar::on_failed(WebKitFindController*, gpointer self)
{
    try {
        auto* bar = static_cast<FindBar*>(self);
        char const* text = gtk_entry_get_text(bar->m_entry);
        if (text && *text)
            bar->show_count(0);
    } catch (...) {
    }
}

}
