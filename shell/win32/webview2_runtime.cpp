#include "shell/win32/webview2_runtime.h"

#include "shell/win32/handles.h"

#include <windows.h>

namespace orbelwick::win32 {

namespace {

// The Evergreen WebView2 runtime's client identifier under EdgeUpdate.
constexpr wchar_t const* client_key
    = L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

struct Location {
    HKEY root;
    REGSAM view;
};

// Per machine: 64-bit Windows keeps the key in the 32-bit view (WOW6432Node), 32-bit
// Windows in the native one. Per user: one view.
Location const locations[] = {
    { HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY },
    { HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY },
    { HKEY_CURRENT_USER, 0 },
};

std::optional<std::wstring> version_at(Location const& location)
{
    HKEY raw = nullptr;
    if (RegOpenKeyExW(location.root, client_key, 0, KEY_QUERY_VALUE | location.view, &raw) != ERROR_SUCCESS)
        return std::nullopt;
    RegistryKey key(raw);
    wchar_t buffer[128] {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(key.get(), nullptr, L"pv", RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring version(buffer);
    if (version.empty() || version == L"0.0.0.0")
        return std::nullopt;
    return version;
}

}

std::optional<std::wstring> find_webview2_runtime_version()
{
    for (Location const& location : locations) {
        if (auto version = version_at(location))
            return version;
    }
    return std::nullopt;
}

}
