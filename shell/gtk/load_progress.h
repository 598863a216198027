// The sign of a slow load on GTK (shell/desktop/load_progress.h decides when): a thin bar
// in the start page's accent colour along the top of the web view, moving while the load
// lasts, and the busy pointer over the page.
#pragma once

#include "shell/desktop/load_progress.h"
#include "shell/gtk/signal_connection.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace orbelwick {

class LoadProgressBar {
public:
    // Lays the bar over the top of `overlay`, whose main child is `view`.
    LoadProgressBar(WebKitWebView* view, GtkOverlay* overlay);
    ~LoadProgressBar();
    LoadProgressBar(LoadProgressBar const&) = delete;
    LoadProgressBar& operator=(LoadProgressBar const&) = delete;

private:
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
    void end();
    void show();
    void stop_timers();

    WebKitWebView* m_view;
    GtkProgressBar* m_bar;
    LoadProgress m_progress;
    guint m_delay { 0 };
    guint m_pulse { 0 };
    SignalConnection m_loads;
    SignalConnection m_failures;
};

}
