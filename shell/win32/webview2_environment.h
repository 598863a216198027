// What a WebView2 environment is made of: the data folder and the web engine's argument
// text taken from a window record, and the environment options object that carries the
// text (and the runtime version these declarations need) to the runtime.
#pragma once

#include "settings/window_record.h"
#include "shell/desktop/web_view_start.h"
#include "shell/win32/webview2_com.h"
#include "shell/win32/webview2_loader.h"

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

// The web view's data folder: the one the machine's owner chose (webview2_data_folder_override()
// in webview2_runtime.h), as Microsoft's loader would use it in place of ours; else
// `dataDirectory` when given; otherwise the user's local
// application-data folder (SHGetKnownFolderPath, FOLDERID_LocalAppData) joined with
// `identifier`; nullopt when that folder cannot be obtained (the runtime's default then
// applies).
std::optional<std::wstring> webview2_data_folder(WindowRecord const& record, std::string_view identifier);

// What an environment is created with. Every web view of a run shares one environment,
// so every window of a run must ask for the same.
struct EnvironmentSettings {
    std::optional<std::wstring> data_folder;
    std::wstring browser_arguments;

    bool operator==(EnvironmentSettings const&) const = default;
};

EnvironmentSettings environment_settings_of(WindowRecord const& record, std::string_view identifier);

// ICoreWebView2EnvironmentOptions carrying the argument text and, as the target
// compatible browser version, the oldest runtime the program works with (webview2_runtime.h);
// the other options keep the runtime's defaults.
ComPtr<webview2::ICoreWebView2EnvironmentOptions> make_environment_options(std::wstring browser_arguments);

using EnvironmentCreated = std::function<void(HRESULT, ComPtr<webview2::ICoreWebView2Environment>)>;

// One call of the client library's entry: asks it to look for a running browser process of
// the same data folder (checkRunningInstance), names the kind of runtime the library
// belongs to, and passes the data folder (null when absent) and the options. `on_created`
// runs later on this thread, from the message loop, with the outcome. Answers the call's
// failure when the runtime refuses it at once (`on_created` then never runs).
HRESULT create_webview2_environment(
    WebView2Entry const& entry, EnvironmentSettings const& settings, EnvironmentCreated on_created);

// What a failed environment or controller creation means, from the failures Microsoft's
// reference documents for them: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the runtime's
// files went away (an update), E_ACCESSDENIED when the data folder cannot be written,
// HRESULT_FROM_WIN32(ERROR_INVALID_STATE) when it is in use with other settings, E_ABORT
// when the window went away.
StartFailure start_failure_of(HRESULT result);

// "<what> failed (HRESULT 0x...)".
std::string hresult_text(char const* what, HRESULT result);

}
