// The running shell on Windows: the configured windows with their WebView2 web views, the
// one call pipeline through which every page call goes, and the event loop.
#pragma once

#include "base/exit_status.h"
#include "base/result.h"
#include "context/context.h"
#include "shell/bridge/call_pipeline.h"
#include "shell/commands/event.h"
#include "shell/commands/window_commands.h"
#include "shell/desktop/window_family.h"
#include "shell/win32/handles.h"
#include "shell/win32/native_window.h"
#include "shell/win32/webview2_host.h"
#include "shell/win32/device_permissions.h"
#include "shell/win32/webview2_shared_environment.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick::win32 {

class Win32App final : public EventSink {
public:
    Win32App(AppContext context, std::string invocation_key);
    ~Win32App() override;
    Win32App(Win32App const&) = delete;
    Win32App& operator=(Win32App const&) = delete;

    // Start-up (the configured windows, in list order), then the event loop. Returns
    // Success when the last window has closed or a quit message arrives, an error when a
    // configured window or its web view could not be created.
    Result<ExitStatus> run();

    // Creates one window from `record` and starts making its web view. A label already in
    // use, or a window that would need other web-engine settings than the run's, is
    // refused before anything is made.
    Result<void> create_window(WindowRecord const& record);

    // Null when no open window has that label.
    NativeWindow* find_window(std::string_view label) const;
    WebView2Host* find_webview(std::string_view label) const;
    // The labels of the open windows, in the order they were made.
    std::vector<std::string> const& window_labels() const { return m_window_order; }

    // Sets what a drop of files from outside onto a web view is reported to.
    void set_drop_handler(DropHandler handler) { m_drop_handler = std::move(handler); }

    // EventSink: runs the listener's handler in its web view.
    void deliver(EventDelivery const& delivery) override;

private:
    Result<ATOM> window_class_for(WindowRecord const& record);
    // Makes the window, then its web view with `make_webview`.
    using MakeWebView = std::function<std::unique_ptr<WebView2Host>(NativeWindow&, WebView2Setup)>;
    Result<void> add_window(WindowRecord const& record, bool configured, MakeWebView const& make_webview);
    // The run's one environment; the first call finds and loads the runtime (and shows the
    // missing-runtime dialog when there is none).
    Result<SharedEnvironment*> shared_environment();
    WebView2Setup webview_setup(SharedEnvironment& environment, WindowRecord const& record, bool configured);
    // A page of `opener_label` asked for a window under the app origin: a window of ours,
    // like its opener's, labelled "popup-<n>".
    void open_page_window(std::string const& opener_label, NewWindowRequest request);
    void on_page_message(std::string const& label, std::string_view page_url, std::string_view text);
    void on_window_destroyed(std::string const& label);
    void fail_startup(std::string const& description);

    AppContext m_context;
    std::string m_invocation_key;
    std::shared_ptr<EventBus> m_events;
    // The `window` and `webview` commands' answers; outlive the pipeline that calls them.
    std::unique_ptr<WindowCommandHooks> m_window_commands;
    std::unique_ptr<CallPipeline> m_pipeline;
    std::unique_ptr<AppOriginServer> m_app_origin_server;
    std::unique_ptr<SharedEnvironment> m_environment;
    std::unique_ptr<PermissionRequests> m_permissions;
    IconHandle m_default_icon;
    std::map<std::wstring, WindowClass> m_classes;
    std::map<std::string, std::unique_ptr<NativeWindow>, std::less<>> m_windows;
    std::map<std::string, std::unique_ptr<WebView2Host>, std::less<>> m_webviews;
    std::vector<std::string> m_window_order;
    // Which windows pages opened, from where, and how many they may open: they close with
    // their family's head.
    WindowFamilies m_families;
    DropHandler m_drop_handler;
    std::optional<Error> m_startup_failure;
    bool m_shutting_down { false };
};

// Ends the loop of the calling thread: every window closed, or WM_QUIT taken.
void run_event_loop();

}
