// The running GTK shell: the context, the web contexts, the windows, and the one call
// pipeline through which every page call goes. Lives on the main thread for one run of
// the event loop.
#pragma once

#include "base/exit_status.h"
#include "base/result.h"
#include "context/context.h"
#include "shell/bridge/call_pipeline.h"
#include "shell/commands/event.h"
#include "shell/commands/window_commands.h"
#include "shell/desktop/window_family.h"
#include "shell/gtk/app_scheme.h"
#include "shell/gtk/browser_window.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/page_requests.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

class GtkApp final : public EventSink {
public:
    // GTK must have been initialised. `keys.marked` goes to app-origin documents only,
    // `keys.unmarked` to every other one.
    GtkApp(AppContext context, InvocationKeys keys);
    ~GtkApp() override;
    GtkApp(GtkApp const&) = delete;
    GtkApp& operator=(GtkApp const&) = delete;

    // Runs the event loop until the last window has closed (Success); an error when start-up
    // could not create a configured window. Start-up runs once the loop is running.
    Result<ExitStatus> run();

    // Makes a window and its web view from `record`. Fails when the label is already in
    // use or the window cannot be made.
    Result<BrowserWindow*> create_window(WindowRecord record);
    // The same for a window a page opens: its web view is related to `opener`'s.
    Result<BrowserWindow*> create_window(WindowRecord record, WebKitWebView* opener);

    // Brings the first visible window to the front: the program was started again.
    void present() noexcept;

    // Null when no open window has that label.
    BrowserWindow* find_window(std::string_view label) const;
    // The open windows, in the order they were made.
    std::vector<BrowserWindow*> windows() const;

    AppContext const& context() const { return m_context; }

    // Sets what a drop of files from outside onto a web view is reported to.
    void set_drop_handler(std::function<void(DropEvent const&)> handler)
    {
        m_drop_handler = std::move(handler);
    }

    // EventSink: runs the listener's handler in its web view.
    void deliver(EventDelivery const& delivery) override;

private:
    Result<void> start_up();
    void quit(ExitStatus status);
    WebKitWebContext* web_context_for(WindowRecord const& record);
    void on_page_message(BrowserWindow& window, std::string_view text);
    void on_window_destroyed(BrowserWindow& window);
    // The open windows related to `window` through the pages that opened them, itself included.
    std::vector<BrowserWindow*> family_of(BrowserWindow const& window) const;
    // A window for a page of `opener`, when the families let it open; its web view, or null.
    WebKitWebView* open_page_window(WebKitWebView* opener, PageGesture gesture);

    AppContext m_context;
    BridgeScripts m_bridge_scripts;
    std::shared_ptr<EventBus> m_events;
    // The `window` and `webview` commands' answers; outlive the pipeline that calls them.
    std::unique_ptr<WindowCommandHooks> m_window_commands;
    std::unique_ptr<CallPipeline> m_pipeline;
    std::unique_ptr<AppScheme> m_app_scheme;
    GObjectPtr<GdkPixbuf> m_default_icon;
    // The window icon in every size, for the windows' icon lists.
    std::vector<GObjectPtr<GdkPixbuf>> m_window_icons;
    // One web context per distinct data store (folder, private mode, proxy).
    std::map<std::string, GObjectPtr<WebKitWebContext>> m_web_contexts;
    std::vector<std::unique_ptr<BrowserWindow>> m_windows;
    // Windows whose native window is gone, deleted once the main loop is idle.
    std::vector<std::unique_ptr<BrowserWindow>> m_closed_windows;
    guint m_reap_source { 0 };
    std::function<void(DropEvent const&)> m_drop_handler;
    std::optional<ExitStatus> m_exit_status;
    std::optional<Error> m_startup_failure;
    GOwned<GMainLoop, g_main_loop_unref> m_loop;
    // New windows, downloads, devices and sign-in asked for by pages; first to go, after
    // the windows (see ~GtkApp).
    std::unique_ptr<PageRequests> m_page_requests;
    // Which windows pages opened, from where, and how many they may open.
    WindowFamilies m_families;
};

}
