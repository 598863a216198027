// Find in page on GTK: a strip above the page with a search field, the number of matches (a
// status to screen readers), Previous, Next and Close, driven by WebKit's find controller.
// Every match is marked and the current one stands out. Enter finds the next match,
// Shift+Enter the previous one, Escape closes the bar.
#pragma once

#include "shell/gtk/signal_connection.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace orbelwick {

class FindBar {
public:
    // Puts the bar above `overlay` (whose main child is `view`) in the box holding it;
    // hidden until opened.
    FindBar(WebKitWebView* view, GtkOverlay* overlay);
    ~FindBar();
    FindBar(FindBar const&) = delete;
    FindBar& operator=(FindBar const&) = delete;

    // Shows the bar (or, when it shows, selects its text) and puts the keyboard in it.
    void open();
    // Hides the bar and takes the marks away; the caller gives the keyboard back to the page.
    void close();

private:
    static void on_text_changed(GtkSearchEntry*, gpointer self);
    static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);
    static void on_counted(WebKitFindController*, guint matches, gpointer self);
    static void on_failed(WebKitFindController*, gpointer self);
    void search();
    void mark(std::string_view text);
    void show_count(unsigned matches);

    WebKitWebView* m_view;
    WebKitUserStyleSheet* m_match_style;
    WebKitFindController* m_finder;
    GtkWidget* m_bar;
    GtkEntry* m_entry;
    GtkLabel* m_count;
    SignalConnection m_counts;
    SignalConnection m_failures;
};

}
