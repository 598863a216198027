// One native GTK window and the WebKit web view that fills it, made from a window record.
#pragma once

#include "base/result.h"
#include "settings/window_record.h"
#include "shell/drop_event.h"
#include "shell/gtk/bridge_injection.h"
#include "shell/gtk/close_flow.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/script_dialogs.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

class FindBar;
class LoadProgressBar;
class SiteBarStrip;
class WindowStateKeeper;

class BrowserWindow {
public:
    // What a window needs from the shell that makes it. Every callback runs on the main
    // thread; none may throw.
    struct Environment {
        WebKitWebContext* web_context { nullptr };
        // The bridge scripts for top-level documents (shell/gtk/bridge_injection.h).
        BridgeScripts bridge_scripts;
        // The window's icon; the record names none, so this is the default window icon.
        GdkPixbuf* icon { nullptr };
        // The same icon in every size, smallest first, in its place when there are any.
        std::vector<GdkPixbuf*> icons;
        // The program's name, which titles the dialogs its pages ask for.
        std::string program_name;
        // The owner window, when the record names one.
        GtkWindow* parent { nullptr };
        // The text a page posted to the bridge's message handler.
        std::function<void(BrowserWindow&, std::string_view)> on_message;
        // Files dropped onto the web view from outside.
        std::function<void(DropEvent const&)> on_drop;
        // The native window has been destroyed; the object may be deleted from here.
        std::function<void(BrowserWindow&)> on_destroyed;
        // For a window a page opens: the opener's web view. The new web view shares its
        // session and is loaded by WebKit, not from the start URL.
        WebKitWebView* related_view { nullptr };
        // Where the window's size and place are kept between runs; none for a window a
        // page opened and for private windows.
        std::optional<std::filesystem::path> window_state_file;
    };

    // Makes the window and its web view, applies the record's settings, shows it when
    // `visible` is on and starts loading `start_url`.
    static Result<std::unique_ptr<BrowserWindow>> create(
        WindowRecord record, std::string start_url, Environment environment);

    ~BrowserWindow();
    BrowserWindow(BrowserWindow const&) = delete;
    BrowserWindow& operator=(BrowserWindow const&) = delete;

    std::string const& label() const { return m_record.label; }
    WindowRecord const& record() const { return m_record; }
    // Null once the native window has been destroyed.
    GtkWindow* window() const { return m_window; }
    WebKitWebView* web_view() const { return m_web_view; }

    // Runs `script` in the top-level document's main world, or in the isolated world
    // named `world`, without waiting for it.
    void evaluate_script(std::string const& script, char const* world = nullptr);

    // Settings that GTK cannot read back from a window, kept as last set.
    bool is_maximizable() const { return m_maximizable; }
    bool is_minimizable() const { return m_minimizable; }
    bool is_always_on_top() const { return m_always_on_top; }
    void set_always_on_top(bool on);
    void set_maximizable(bool on);
    void set_minimizable(bool on);
    void set_closable(bool on);

    // Asks to close the window as its close button does: the page's leave handler may keep
    // it open (see CloseFlow).
    void close();

    // Loads the page on show again, as F5, Ctrl+R and the context menu's Reload ask for it.
    // The reload handler, when set, comes first and may take the reload over (by returning
    // true), for instance to retry a page that could not be reached.
    void reload();
    using ReloadHandler = std::function<bool(BrowserWindow&)>;
    void set_reload_handler(ReloadHandler handler) { m_reload_handler = std::move(handler); }

    // Shows the print dialog for the page on show.
    void print();

    // Opens the find bar (Ctrl+F).
    void find();

private:
    BrowserWindow(WindowRecord record, Environment environment);

    Result<void> build(std::string const& start_url);
    void apply_window_settings();
    void apply_wm_functions();
    void connect_zoom_gestures();
    void connect_drag_and_drop();

    static void on_realize(GtkWidget* widget, gpointer self);
    static gboolean on_decide_policy(
        WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void on_body_checked(GObject* view, GAsyncResult* result, gpointer held);
    void show_quiet_copy(WebKitPolicyDecision* decision);
    void watch_new_page(bool app_page);
    void forget_page();
    void app_page_painted();
    static void on_paint_probe_done(GObject* view, GAsyncResult* result, gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);
    static void on_script_message(
        WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer self);
    static gboolean on_scroll(GtkWidget* widget, GdkEventScroll* event, gpointer self);
    static gboolean on_pinch(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean on_drag_motion(
        GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer self);
    static void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer self);
    static gboolean on_drag_drop(
        GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer self);
    static void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
        GtkSelectionData* data, guint info, guint time, gpointer self);

    WindowRecord m_record;
    Environment m_environment;
    GtkWindow* m_window { nullptr };
    WebKitWebView* m_web_view { nullptr };
    GObjectPtr<WebKitUserContentManager> m_content_manager;
    bool m_maximizable { true };
    bool m_minimizable { true };
    bool m_closable { true };
    bool m_always_on_top { false };
    // A drop from outside whose file list has been asked for, and where it happened.
    bool m_drop_pending { false };
    int m_drop_x { 0 };
    int m_drop_y { 0 };
    // An app-origin page on show that has not been painted yet, its copy without scripts,
    // the navigation it asked for meanwhile, and the check for its first paint (see
    // on_decide_policy).
    bool m_app_page_unpainted { false };
    bool m_showing_quiet_copy { false };
    bool m_loading_quiet_copy { false };
    std::string m_held_navigation;
    // Cancelled when the page on show changes or the window goes.
    GObjectPtr<GCancellable> m_page_watch;
    guint m_paint_timeout { 0 };
    std::unique_ptr<CloseFlow> m_close_flow;
    std::unique_ptr<ScriptDialogs> m_script_dialogs;
    ReloadHandler m_reload_handler;
    // Around the page: the bar naming another site, the progress of a slow load, find.
    std::unique_ptr<SiteBarStrip> m_site_bar;
    std::unique_ptr<LoadProgressBar> m_load_progress;
    std::unique_ptr<FindBar> m_find_bar;
    std::unique_ptr<WindowStateKeeper> m_window_state;
};

}
