// Finding an installed Microsoft Edge WebView2 runtime (Evergreen).
#pragma once

#include <optional>
#include <string>

namespace orbelwick::win32 {

// The error text when no runtime is found.
inline constexpr char const* webview2_runtime_missing
    = "Could not find the webview runtime, make sure it is installed";

// The Evergreen runtime's client key under EdgeUpdate (relative to HKLM or HKCU).
inline constexpr wchar_t const* webview2_client_key
    = L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

struct InstalledRuntime {
    // "pv" of the client key.
    std::wstring version;
    // "location" of the same client key: the folder that holds one folder per installed
    // version. Absent when the key has none.
    std::optional<std::wstring> location;
};

// The installed runtime, searching the locations Microsoft documents for the Evergreen
// runtime: per machine (the 32-bit registry view, then the native one) and per user. A
// missing, empty or "0.0.0.0" version means not installed there.
std::optional<InstalledRuntime> find_webview2_runtime();

// find_webview2_runtime()'s version alone.
std::optional<std::wstring> find_webview2_runtime_version();

}
