// Closing a window on GTK (see shell/desktop/close_request.h): the window's close requests (its close
// button, Alt+F4, the program's own) run the page's leave handler through WebKit's
// webkit_web_view_try_close(), and the window goes on the web view's "close" signal.
#pragma once

#include "shell/desktop/close_request.h"
#include "shell/gtk/signal_connection.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace orbelwick {

class CloseFlow {
public:
    // Takes over the close requests of `window`, whose content is `view`.
    CloseFlow(GtkWindow* window, WebKitWebView* view);
    ~CloseFlow();
    CloseFlow(CloseFlow const&) = delete;
    CloseFlow& operator=(CloseFlow const&) = delete;

    // A close request, as from the window's close button.
    void request();

    // The page's leave prompt, as the script dialogs report it.
    void leave_prompt_shown();
    void leave_prompt_answered(bool leave);

private:
    static gboolean on_delete_event(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void on_page_close(WebKitWebView* view, gpointer self);
    static gboolean on_answer_overdue(gpointer self);
    void carry_out(CloseRequest::Step step);
    void follow_time_limit();

    // Null once gone (weak pointers).
    GtkWindow* m_window;
    WebKitWebView* m_view;
    CloseRequest m_request;
    guint m_time_limit { 0 };
    SignalConnection m_delete_event;
    SignalConnection m_page_close;
};

}
