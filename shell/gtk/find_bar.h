// Find in page on GTK: a small bar over the top corner of the page with a search field,
// the number of matches, Previous, Next and Close, driven by WebKit's find controller.
// Enter finds the next match, Shift+Enter the previous one, Escape closes the bar.
#pragma once

#include "shell/gtk/signal_connection.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace orbelwick {

class FindBar {
public:
    // Lays the bar over `overlay`, whose main child is `view`; hidden until opened.
    FindBar(WebKitWebView* view, GtkOverlay* overlay);
    FindBar(FindBar const&) = delete;
    FindBar& operator=(FindBar const&) = delete;

    // Shows the bar (or, when it shows, selects its text) and puts the keyboard in it.
    void open();
    // Hides the bar, takes the highlights away and gives the keyboard back to the page.
    void close();

private:
    static void on_text_changed(GtkSearchEntry*, gpointer self);
    static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);
    static void on_counted(WebKitFindController*, guint matches, gpointer self);
    static void on_failed(WebKitFindController*, gpointer self);
    void search();
    void show_count(unsigned matches);

    WebKitWebView* m_view;
    WebKitFindController* m_finder;
    GtkWidget* m_bar;
    GtkEntry* m_entry;
    GtkLabel* m_count;
    SignalConnection m_counts;
    SignalConnection m_failures;
};

}
