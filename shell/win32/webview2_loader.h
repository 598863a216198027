// Entering the WebView2 runtime: which library's CreateCoreWebView2EnvironmentWithOptions
// creates the environment.
//
// In this order:
//  1. WebView2Loader.dll beside the executable: Microsoft's loader, with its documented
//     export. It finds the installed runtime itself.
//  2. The installed Evergreen runtime found in the registry (webview2_runtime.h), entered
//     through this program's own contract, since Microsoft documents no entry point of the
//     runtime itself:
//       - the runtime's client library is
//         <location>\<version>\EBWebView\x64\EmbeddedBrowserWebView.dll, where <location> and
//         <version> are the "location" and "pv" values of the client key the runtime was
//         found under;
//       - it exports CreateCoreWebView2EnvironmentWithOptions with exactly the loader's
//         documented signature and behaviour, and is called as the loader's export is for
//         the Evergreen runtime (browserExecutableFolder null).
//     A runtime that does not keep this contract is reported as found but not loadable.
//
// Either way WEBVIEW2_BROWSER_EXECUTABLE_FOLDER is neither read nor written here.
#pragma once

#include "base/result.h"
#include "shell/win32/handles.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_runtime.h"

#include <filesystem>
#include <optional>

namespace orbelwick::win32 {

inline constexpr wchar_t const* webview2_loader_library = L"WebView2Loader.dll";

// The client library of `runtime` under the contract above; nullopt without a location.
std::optional<std::filesystem::path> webview2_client_library(InstalledRuntime const& runtime);

// A loaded library and its CreateCoreWebView2EnvironmentWithOptions. The library stays
// loaded as long as this lives.
struct WebView2Entry {
    ModuleHandle library;
    webview2::CreateEnvironmentWithOptions create_environment { nullptr };
};

// Loads the entry: the loader beside `executable_folder` when there is one, else the
// client library of `runtime`. Fails with a description of what was tried.
Result<WebView2Entry> load_webview2_entry(
    std::filesystem::path const& executable_folder, InstalledRuntime const& runtime);

// The folder of the running executable.
std::filesystem::path executable_folder();

}
