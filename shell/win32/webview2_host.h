// One WebView2 web view filling a native window: its environment and controller, the
// settings taken from the window record, the app origin, the command bridge, new-window
// requests and the shell's drop target.
#pragma once

#include "settings/window_record.h"
#include "shell/win32/webview2_app_origin.h"
#include "shell/win32/webview2_com.h"
#include "shell/win32/webview2_drop_target.h"
#include "shell/win32/webview2_environment.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orbelwick::win32 {

struct WebView2Setup {
    // Must outlive the host.
    WebView2Entry const& entry;
    AppOriginServer const& app_origin_server;
    // "http://orbelwick.localhost" (https with `useHttpsScheme`).
    std::string app_origin;
    std::string start_url;
    // Added with AddScriptToExecuteOnDocumentCreated before the first navigation.
    std::string bridge_script;
    std::optional<std::filesystem::path> data_folder;
    std::wstring browser_arguments;
    // Developer tools and the default context menus.
    bool developer_tools { false };
    // A text the top-level document posted, with that document's URL as the runtime
    // reports it (the message's `Source`).
    std::function<void(std::string_view page_url, std::string_view text)> on_message;
    DropHandler on_drop;
    // The web view could not be made; runs once, later, from the message loop.
    std::function<void(std::string const& error)> on_failed;
};

class WebView2Host {
public:
    // Starts making the web view inside `parent` (asynchronously: the environment, then the
    // controller). Fails at once when the runtime cannot be started at all.
    static Result<std::unique_ptr<WebView2Host>> create(
        HWND parent, WindowRecord const& record, WebView2Setup setup);

    ~WebView2Host();
    WebView2Host(WebView2Host const&) = delete;
    WebView2Host& operator=(WebView2Host const&) = delete;

    // Fits the web view to the parent's client area.
    void resize();
    // The parent window moved.
    void moved();
    // Posts JSON text to the top-level document (PostWebMessageAsJson); dropped until the
    // web view exists.
    void post_json(std::string const& json);

private:
    WebView2Host(HWND parent, WindowRecord const& record, WebView2Setup setup);
    void on_environment(HRESULT result, ComPtr<webview2::ICoreWebView2Environment> environment);
    void on_controller(HRESULT result, ComPtr<webview2::ICoreWebView2Controller> controller);
    void apply_settings();
    HRESULT serve(webview2::ICoreWebView2WebResourceRequestedEventArgs* args);
    HRESULT receive(webview2::ICoreWebView2WebMessageReceivedEventArgs* args);
    HRESULT new_window(
        webview2::ICoreWebView2* sender, webview2::ICoreWebView2NewWindowRequestedEventArgs* args);
    void fail(std::string const& error);

    HWND m_parent;
    WindowRecord m_record;
    WebView2Setup m_setup;
    // Callbacks hold this weakly: the runtime may call them after the host has gone.
    std::shared_ptr<WebView2Host*> m_self;
    ComPtr<webview2::ICoreWebView2Environment> m_environment;
    ComPtr<webview2::ICoreWebView2Controller> m_controller;
    ComPtr<webview2::ICoreWebView2> m_webview;
    std::optional<webview2::EventToken> m_resource_token;
    std::optional<webview2::EventToken> m_message_token;
    std::optional<webview2::EventToken> m_new_window_token;
};

// What a new-window request for `uri` from a page at `page_url` gets.
enum class NewWindowDecision {
    // The runtime opens its own window (sharing the profile).
    LeaveToRuntime,
    // Opened in the user's default browser; the request is handled.
    OpenInBrowser,
    // Nothing is opened; the request is handled.
    Refuse,
};

// Schemes other than http and https are refused; a user-initiated request for a page of
// another origin than the requesting page's (and than the app origin) goes to the default
// browser; everything else (window.open of http(s) pages) is left to the runtime.
NewWindowDecision decide_new_window(std::string_view uri, std::string_view page_url, bool user_initiated);

}
