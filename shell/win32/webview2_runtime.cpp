#include "shell/win32/webview2_runtime.h"

#include "shell/win32/handles.h"

#include <windows.h>

namespace orbelwick::win32 {

namespace {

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

std::optional<std::wstring> string_value(HKEY key, wchar_t const* name)
{
    DWORD size = 0;
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS || size < 2)
        return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, value.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

std::optional<InstalledRuntime> runtime_at(Location const& location)
{
    HKEY raw = nullptr;
    if (RegOpenKeyExW(location.root, webview2_client_key, 0, KEY_QUERY_VALUE | location.view, &raw)
        != ERROR_SUCCESS)
        return std::nullopt;
    RegistryKey key(raw);
    auto version = string_value(key.get(), L"pv");
    if (!version || version->empty() || *version == L"0.0.0.0")
        return std::nullopt;
    auto folder = string_value(key.get(), L"location");
    if (folder && folder->empty())
        folder.reset();
    return InstalledRuntime { std::move(*version), std::move(folder) };
}

}

std::optional<InstalledRuntime> find_webview2_runtime()
{
    for (Location const& location : locations) {
        if (auto runtime = runtime_at(location))
            return runtime;
    }
    return std::nullopt;
}

std::optional<std::wstring> find_webview2_runtime_version()
{
    if (auto runtime = find_webview2_runtime())
        return runtime->version;
    return std::nullopt;
}

}
