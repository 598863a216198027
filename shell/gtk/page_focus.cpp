#include "shell/gtk/page_focus.h"

#include "shell/desktop/ui_text.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/user_language.h"

#include <gtk/gtk.h>

#include <string>
#include <string_view>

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

// Focuses the document itself (its body, for a moment focusable) unless the page has focused
// an element of its own: screen readers then start reading the page, and the next Tab goes
// to its first element. With `refocus`, the page's own focused element is focused anew: the
// engine does not announce it when the view gets the keyboard focus back.
constexpr std::string_view focus_document = R"((function (refocus) {
    var active = document.activeElement, body = document.body;
    if (!body)
        return;
    if (active && active !== body && active !== document.documentElement) {
        if (refocus) {
            active.blur();
            active.focus({ preventScroll: true });
        }
        return;
    }
    var focusable = body.hasAttribute("tabindex");
    if (!focusable)
        body.setAttribute("tabindex", "-1");
    body.focus({ preventScroll: true });
    if (!focusable)
        body.removeAttribute("tabindex");
}))";

// Calls `run` at once when the page has the focus, else once it gets it and the engine's
// own handling of that, which tells screen readers, is over.
constexpr std::string_view when_page_focused = R"((function (run) {
    if (document.hasFocus())
        run();
    else
        window.addEventListener("focus", function () { setTimeout(run, 0); }, { once: true });
}))";

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    if (event != WEBKIT_LOAD_FINISHED || !focus_may_go_to_page(view))
        return;
    // The view takes the keyboard focus, and with it the page's document.
    if (!gtk_widget_has_focus(GTK_WIDGET(view)))
        gtk_widget_grab_focus(GTK_WIDGET(view));
    run_focus_script(view, std::string(focus_document) + "(false);");
}

}

void run_focus_script(WebKitWebView* view, std::string const& script)
{
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
        focus_script_world_name, nullptr, nullptr, nullptr, nullptr);
}

void call_once_page_focused(WebKitWebView* view, std::string const& function)
{
    // Sent once GTK has told screen readers that the view took the focus (the view's
    // accessible object changes state when idle), or a moment later should it never tell.
    struct Pending {
        GObjectPtr<WebKitWebView> view;
        GObjectPtr<AtkObject> accessible;
        std::string script;
        gulong handler { 0 };
        guint fallback { 0 };

        // Sends the script once, and forgets the pending call.
        static void send(Pending* pending)
        {
            if (pending->handler != 0)
                g_signal_handler_disconnect(pending->accessible.get(), pending->handler);
            if (pending->fallback != 0)
                g_source_remove(pending->fallback);
            run_focus_script(pending->view.get(), pending->script);
            delete pending;
        }
    };
    constexpr guint fallback_ms = 1000;
    AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(view));
    auto* pending = new Pending { GObjectPtr<WebKitWebView>::retain(view),
        GObjectPtr<AtkObject>::retain(accessible), std::string(when_page_focused) + "(" + function + ");" };
    pending->fallback = g_timeout_add(
        fallback_ms,
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<Pending*>(data);
            pending->fallback = 0;
            Pending::send(pending);
            return G_SOURCE_REMOVE;
        },
        pending);
    if (accessible)
        // After the accessibility bridge's own hook, which tells screen readers.
        pending->handler = g_signal_connect_after(accessible, "state-change::focused",
            G_CALLBACK(+[](AtkObject*, gchar*, gboolean focused, gpointer data) {
                if (focused)
                    Pending::send(static_cast<Pending*>(data));
            }),
            pending);
}

void return_focus_to_page(WebKitWebView* view)
{
    if (!view)
        return;
    gtk_widget_grab_focus(GTK_WIDGET(view));
    call_once_page_focused(view, std::string(focus_document) + ".bind(null, true)");
}

void keep_focus_in_page(WebKitWebView* view)
{
    name_view(view);
    g_signal_connect(view, "notify::title",
        G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer) { name_view(view); }), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}
