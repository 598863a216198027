#include "shell/gtk/page_focus.h"

#include "shell/desktop/ui_text.h"
#include "shell/gtk/user_language.h"

#include <gtk/gtk.h>

#include <string>

namespace orbelwick {

namespace {

// The view's accessible name: the page's title, or a word for the page while it has none.
void name_view(WebKitWebView* view)
{
    AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(view));
    if (!accessible)
        return;
    char const* title = webkit_web_view_get_title(view);
    std::string const name
        = title && *title ? std::string(title) : std::string(ui_texts(system_ui_language()).page_content);
    atk_object_set_name(accessible, name.c_str());
}

// Whether the keyboard focus of `view`'s window may be moved to the page: nothing else in
// the window (a notice, say) has it.
bool focus_may_go_to_page(WebKitWebView* view)
{
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (!GTK_IS_WINDOW(toplevel))
        return false;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
    return !focus || focus == GTK_WIDGET(view);
}

// The script world of the program's own scripts in pages, out of the pages' reach.
constexpr char const* focus_script_world = "orbelwick-focus";

// Focuses the document itself (its body, for a moment focusable) unless the page has focused
// an element of its own: screen readers then start reading the page, and the next Tab goes
// to its first element.
constexpr char const* focus_document = R"((function () {
    var active = document.activeElement, body = document.body;
    if (!body || (active && active !== body && active !== document.documentElement))
        return;
    var focusable = body.hasAttribute("tabindex");
    if (!focusable)
        body.setAttribute("tabindex", "-1");
    body.focus({ preventScroll: true });
    if (!focusable)
        body.removeAttribute("tabindex");
})();)";

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    if (event != WEBKIT_LOAD_FINISHED || !focus_may_go_to_page(view))
        return;
    // The view takes the keyboard focus, and with it the page's document.
    if (!gtk_widget_has_focus(GTK_WIDGET(view)))
        gtk_widget_grab_focus(GTK_WIDGET(view));
    webkit_web_view_evaluate_javascript(
        view, focus_document, -1, focus_script_world, nullptr, nullptr, nullptr, nullptr);
}

}

void keep_focus_in_page(WebKitWebView* view)
{
    name_view(view);
    g_signal_connect(view, "notify::title",
        G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer) { name_view(view); }), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}
