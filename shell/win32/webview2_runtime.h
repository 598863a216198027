// Finding an installed Microsoft Edge WebView2 runtime (Evergreen).
#pragma once

#include <optional>
#include <string>

namespace orbelwick::win32 {

// The error text when no runtime is found.
inline constexpr char const* webview2_runtime_missing
    = "Could not find the webview runtime, make sure it is installed";

// The installed runtime's version ("pv" of its EdgeUpdate client key), searching the
// locations Microsoft documents for the Evergreen runtime: per machine (the 32-bit registry
// view, then the native one) and per user. A missing, empty or "0.0.0.0" version means
// not installed.
std::optional<std::wstring> find_webview2_runtime_version();

}
