#include "shell/gtk/find_bar.h"

#include "shell/desktop/ui_text.h"
#include "shell/gtk/page_focus.h"
#include "shell/gtk/tab_wrap.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/window_style.h"

#include <gdk/gdkkeysyms.h>

#include <string>
#include <string_view>

namespace orbelwick {

namespace {

// Beyond this many matches WebKit stops counting.
constexpr guint most_matches_counted = 1000;

constexpr guint32 find_options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

constexpr char const* find_bar_css = "box.orbelwick-find-bar { background-color: #f8fafc; color: #0f172a;"
                                     " border-bottom: 1px solid #cbd5e1; padding: 4px 8px; }";

// The engine marks the current match as the page's selection, which it paints a faint grey
// while the keyboard is in the find bar (an inactive selection), and no other match at all.
// While the bar is open every match is marked (a CSS highlight of the page's text), and the
// current one stands out (the selection, in a colour of its own); dark text on both, 10.9:1
// and 8.6:1.
constexpr char const* match_style
    = "::highlight(orbelwick-find) { background-color: #fde68a; color: #111827; }"
      " ::selection { background-color: #f59e0b; color: #111827; }";

// Marks every occurrence of `text` (case folded, within one text node) as the highlight
// "orbelwick-find"; with an empty text, takes the marks away. A function body, its argument
// given as a value, never written into the script.
constexpr std::string_view mark_matches = R"(
    if (typeof CSS === "undefined" || !CSS.highlights || typeof Highlight === "undefined")
        return;
    CSS.highlights.delete("orbelwick-find");
    if (!text || !document.body)
        return;
    var wanted = text.toLocaleLowerCase(), ranges = [];
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (var node = walker.nextNode(); node && ranges.length < 1000; node = walker.nextNode()) {
        var words = node.data.toLocaleLowerCase();
        for (var at = words.indexOf(wanted); at >= 0 && ranges.length < 1000; at = words.indexOf(wanted, at + wanted.length)) {
            var range = new Range();
            range.setStart(node, at);
            range.setEnd(node, at + wanted.length);
            ranges.push(range);
        }
    }
    CSS.highlights.set("orbelwick-find", new Highlight(...ranges));
)";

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
    , m_match_style(webkit_user_style_sheet_new(
          match_style, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr))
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
    // Named for a screen reader by the words it shows while empty.
    if (AtkObject* entry = gtk_widget_get_accessible(GTK_WIDGET(m_entry)))
        atk_object_set_name(entry, std::string(texts.find_placeholder).c_str());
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
            return_focus_to_page(static_cast<FindBar*>(self)->m_view);
        } catch (...) {
        }
    }),
        this);
    g_signal_connect(m_entry, "search-changed", G_CALLBACK(on_text_changed), this);
    g_signal_connect(m_entry, "key-press-event", G_CALLBACK(on_key), this);

    // The count is a status to a screen reader, named by what it says.
    AtkObject* count = gtk_widget_get_accessible(GTK_WIDGET(m_count));
    if (count)
        atk_object_set_role(count, ATK_ROLE_STATUSBAR);

    for (GtkWidget* part : { GTK_WIDGET(m_entry), GTK_WIDGET(m_count), previous, next, close }) {
        gtk_box_pack_start(GTK_BOX(m_bar), part, FALSE, FALSE, 0);
        gtk_widget_set_direction(part, gtk_widget_get_direction(m_bar));
        gtk_widget_show(part);
    }
    // A strip above the page, below the bar naming another site: the page makes room for it,
    // so it never covers a match (nor the page's heading).
    GtkWidget* column = gtk_widget_get_parent(GTK_WIDGET(overlay));
    if (GTK_IS_BOX(column))
        gtk_box_pack_start(GTK_BOX(column), m_bar, FALSE, FALSE, 0);
    else
        gtk_overlay_add_overlay(overlay, m_bar);
    // Tab comes to it after the site bar, Escape closes it (shell/desktop/focus_travel.h).
    add_focus_stop(m_view, FocusStop::FindBar, m_bar, [this] { this->close(); });
}

FindBar::~FindBar()
{
    if (m_match_style)
        webkit_user_style_sheet_unref(m_match_style);
}

void FindBar::open()
{
    if (!gtk_widget_get_visible(m_bar)) {
        gtk_widget_show(m_bar);
        webkit_user_content_manager_add_style_sheet(
            webkit_web_view_get_user_content_manager(m_view), m_match_style);
    }
    gtk_widget_grab_focus(GTK_WIDGET(m_entry));
    gtk_editable_select_region(GTK_EDITABLE(m_entry), 0, -1);
}

void FindBar::close()
{
    if (!gtk_widget_get_visible(m_bar))
        return;
    webkit_find_controller_search_finish(m_finder);
    mark(std::string_view {});
    webkit_user_content_manager_remove_style_sheet(
        webkit_web_view_get_user_content_manager(m_view), m_match_style);
    gtk_widget_hide(m_bar);
    gtk_label_set_text(m_count, "");
}

void FindBar::mark(std::string_view text)
{
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    std::string const wanted(text);
    g_variant_dict_insert(&arguments, "text", "s", wanted.c_str());
    webkit_web_view_call_async_javascript_function(m_view, mark_matches.data(),
        static_cast<gssize>(mark_matches.size()), g_variant_dict_end(&arguments), focus_script_world_name,
        nullptr, nullptr, nullptr, nullptr);
}

void FindBar::search()
{
    char const* text = gtk_entry_get_text(m_entry);
    if (!text || !*text) {
        webkit_find_controller_search_finish(m_finder);
        mark(std::string_view {});
        gtk_label_set_text(m_count, "");
        return;
    }
    mark(text);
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
    if (AtkObject* count = gtk_widget_get_accessible(GTK_WIDGET(m_count)))
        atk_object_set_name(count, shown.c_str());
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
        // Escape is the window's (shell/gtk/tab_wrap.h).
        switch (event->keyval) {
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
