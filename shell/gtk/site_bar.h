// The bar over a page of another site on GTK (shell/desktop/site_bar.h decides): a strip
// above the web view naming the site's host, with a button back to the hosted application
// (or, in a window a page opened, one that closes the window), and the window's title
// "Orbelwick — <host>" while it shows.
#pragma once

#include "shell/desktop/site_bar.h"
#include "shell/gtk/signal_connection.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orbelwick {

class SiteBarStrip {
public:
    struct Setup {
        GtkWindow* window;
        WebKitWebView* view;
        // Where the bar goes: the box that holds the web view, at its start.
        GtkBox* column;
        WindowKind kind;
        std::string program_name;
        // The button of a window a page opened: closes the window as its close button does.
        std::function<void()> close_window;
    };

    explicit SiteBarStrip(Setup setup);
    SiteBarStrip(SiteBarStrip const&) = delete;
    SiteBarStrip& operator=(SiteBarStrip const&) = delete;

private:
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void on_page_title(WebKitWebView* view, GParamSpec*, gpointer self);
    static void on_button(GtkButton*, gpointer self);
    void show(std::optional<SiteBar> const& bar);

    Setup m_setup;
    SiteWatch m_watch;
    GtkWidget* m_bar;
    GtkLabel* m_notice;
    GtkLabel* m_host;
    GtkButton* m_button;
    // The title the window had before the bar came, given back when it goes.
    std::optional<std::string> m_title_before;
    // After the other handlers: the commit tracker has recorded the document, and a page's
    // own title (a window a page opened takes it) does not replace the site's name.
    SignalConnection m_commits;
    SignalConnection m_titles;
};

}
