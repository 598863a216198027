#include "shell/gtk/page_focus.h"

#include "shell/desktop/ui_text.h"
#include "shell/gtk/user_language.h"

#include <gdk/gdkkeysyms.h>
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

// Sends `view` one press of Tab (Shift+Tab when `backward`), as the keyboard would.
void press_tab(WebKitWebView* view, bool backward)
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
    if (!window)
        return;
    GdkDisplay* display = gdk_window_get_display(window);
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = backward ? GDK_SHIFT_MASK : 0;
    event->key.keyval = backward ? GDK_KEY_ISO_Left_Tab : GDK_KEY_Tab;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_Tab, &keys, &count)
        && count > 0)
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_widget_event(GTK_WIDGET(view), event);
    gdk_event_free(event);
}

// When Tab (or Shift+Tab) leaves the page's last (first) element, the page hands the focus
// to GTK, which would move it through the window's widgets: the web view is the only one,
// so the view itself would be focused, a stop that shows nothing. The view keeps the focus
// instead, and the page gets the Tab again once it has let its element go, which leads
// from nothing focused to its first (last) element.
gboolean on_focus(GtkWidget* widget, GtkDirectionType direction, gpointer)
{
    bool const tab = direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD;
    if (!tab || !gtk_widget_has_focus(widget))
        return FALSE;
    auto* view = WEBKIT_WEB_VIEW(g_object_ref(widget));
    if (direction == GTK_DIR_TAB_BACKWARD)
        g_object_set_data(G_OBJECT(view), "orbelwick-tab-backward", GINT_TO_POINTER(1));
    else
        g_object_set_data(G_OBJECT(view), "orbelwick-tab-backward", nullptr);
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* view = static_cast<WebKitWebView*>(data);
            if (gtk_widget_has_focus(GTK_WIDGET(view)))
                press_tab(view, g_object_get_data(G_OBJECT(view), "orbelwick-tab-backward") != nullptr);
            g_object_unref(view);
            return G_SOURCE_REMOVE;
        },
        view);
    return TRUE;
}

}

void keep_focus_in_page(WebKitWebView* view)
{
    name_view(view);
    g_signal_connect(view, "notify::title",
        G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer) { name_view(view); }), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "focus", G_CALLBACK(on_focus), nullptr);
}

}
