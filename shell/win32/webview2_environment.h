// The WebView2 environment of a window: its data folder, the web engine's argument text,
// and the environment options object that carries that text to the runtime.
#pragma once

#include "base/result.h"
#include "settings/window_record.h"
#include "shell/win32/webview2_com.h"
#include "shell/win32/webview2_loader.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orbelwick::win32 {

// The arguments every web engine starts with unless the window gives its own.
inline constexpr std::string_view default_browser_arguments
    = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";

// The web engine's argument text for `record`: `additionalBrowserArgs` alone when given;
// otherwise the default text, then " --proxy-server=http://<host>:<port>" for an HTTP
// proxy or " --proxy-server=socks5://<host>:<port>" for a SOCKS5 one from `proxyUrl`.
// This shell leaves autoplay to the engine's own policy, so it adds no autoplay switch.
std::string webview2_browser_arguments(WindowRecord const& record);

// The web view's data folder: `dataDirectory` when given; otherwise the user's local
// application-data folder (SHGetKnownFolderPath, FOLDERID_LocalAppData) joined with
// `identifier`; nullopt when that folder cannot be obtained (the runtime's default then
// applies).
std::optional<std::filesystem::path> webview2_data_folder(
    WindowRecord const& record, std::string_view identifier);

// ICoreWebView2EnvironmentOptions carrying the argument text; the other options keep the
// runtime's defaults.
ComPtr<webview2::ICoreWebView2EnvironmentOptions> make_environment_options(std::wstring browser_arguments);

using EnvironmentCreated = std::function<void(HRESULT, ComPtr<webview2::ICoreWebView2Environment>)>;

// Starts creating an environment through `entry` with the data folder (null when absent)
// and the options. `on_created` runs later on this thread, from the message loop, with
// the outcome. Fails at once when the runtime refuses to start.
Result<void> create_webview2_environment(WebView2Entry const& entry,
    std::optional<std::filesystem::path> const& data_folder, std::wstring browser_arguments,
    EnvironmentCreated on_created);

// "<what> failed (HRESULT 0x...)".
std::string hresult_text(char const* what, HRESULT result);

}
