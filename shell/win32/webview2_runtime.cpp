#include "shell/win32/webview2_runtime.h"

#include "shell/win32/handles.h"
#include "shell/win32/module_path.h"
#include "shell/win32/wide_text.h"

#include <windows.h>

#include <algorithm>

namespace orbelwick::win32 {

namespace {

// EdgeUpdate's product identifiers of the runtime's channels, most stable first.
constexpr std::array<std::wstring_view, 4> channels {
    L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}", // WebView2 Runtime (stable)
    L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}", // Beta
    L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}", // Dev
    L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}", // Canary
};

constexpr std::wstring_view client_state_key = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\";
constexpr std::wstring_view policies_key = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\";
constexpr std::wstring_view client_library_path = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";

constexpr std::array<RegistryRoot, 2> roots { RegistryRoot::LocalMachine, RegistryRoot::CurrentUser };

// "C:\x", "\\server\share\x" and "\x" name a place of their own; anything else hangs off
// the executable's folder.
bool is_relative(std::wstring_view path)
{
    if (path.size() >= 2 && path[1] == L':')
        return false;
    return path.empty() || (path[0] != L'\\' && path[0] != L'/');
}

bool contains_case_insensitive(std::wstring_view text, std::wstring_view part)
{
    if (part.size() > text.size())
        return false;
    for (std::size_t start = 0; start + part.size() <= text.size(); ++start) {
        if (CompareStringOrdinal(text.data() + start, static_cast<int>(part.size()), part.data(),
                static_cast<int>(part.size()), TRUE)
            == CSTR_EQUAL)
            return true;
    }
    return false;
}

// A policy value for this program: the one named after the executable's file name, else
// the one named "*"; machine policies before user ones.
std::optional<std::wstring> policy(RuntimeLookupSources const& sources, std::wstring_view name)
{
    std::wstring const key = std::wstring(policies_key) + std::wstring(name);
    std::wstring const program(file_name_of(sources.executable_path));
    for (RegistryRoot root : roots) {
        for (std::wstring_view app : { std::wstring_view(program), std::wstring_view(L"*") }) {
            if (auto value = sources.registry_string(root, key, app); value && !value->empty())
                return value;
        }
    }
    return std::nullopt;
}

// The environment variable when set, else the policy.
std::optional<std::wstring> override_of(
    RuntimeLookupSources const& sources, std::wstring_view variable, std::wstring_view policy_name)
{
    if (auto value = sources.environment_variable(variable); value && !value->empty())
        return value;
    return policy(sources, policy_name);
}

bool at_least_minimum(std::array<unsigned, 4> const& version)
{
    return version >= webview2_minimum_runtime_version;
}

// The last component of `folder` ("...\Application\120.0.2210.91\" gives "120.0.2210.91").
std::wstring_view last_component(std::wstring_view folder)
{
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.remove_suffix(1);
    return file_name_of(folder);
}

std::optional<RuntimeLocation> installed_at(
    RuntimeLookupSources const& sources, RegistryRoot root, std::wstring_view channel)
{
    auto const folder
        = sources.registry_string(root, std::wstring(client_state_key) + std::wstring(channel), L"EBWebView");
    if (!folder || folder->empty())
        return std::nullopt;
    std::wstring const version_text(last_component(*folder));
    auto const version = parse_runtime_version(version_text);
    if (!version || !at_least_minimum(*version))
        return std::nullopt;
    std::wstring library = joined_path(*folder, client_library_path);
    // A registration whose files are gone (an update half done, a folder removed by hand).
    if (!sources.file_exists || !sources.file_exists(library))
        return std::nullopt;
    return RuntimeLocation { std::move(library), RuntimeKind::Installed, version_text };
}

// The channels the release channels name ("0,2": stable and dev); all of them when `list` is
// missing or names none.
std::array<bool, channels.size()> searched_channels(std::optional<std::wstring> const& list)
{
    std::array<bool, channels.size()> searched {};
    bool any = false;
    if (list) {
        std::size_t start = 0;
        while (start <= list->size()) {
            std::size_t const end = std::min(list->find(L',', start), list->size());
            std::wstring_view item = std::wstring_view(*list).substr(start, end - start);
            while (!item.empty() && item.front() == L' ')
                item.remove_prefix(1);
            while (!item.empty() && item.back() == L' ')
                item.remove_suffix(1);
            if (item.size() == 1 && item[0] >= L'0' && item[0] < L'0' + static_cast<int>(channels.size())) {
                searched[static_cast<std::size_t>(item[0] - L'0')] = true;
                any = true;
            }
            start = end + 1;
        }
    }
    if (!any)
        searched.fill(true);
    return searched;
}

}

std::optional<std::array<unsigned, 4>> parse_runtime_version(std::wstring_view text)
{
    std::array<unsigned, 4> parts {};
    std::size_t part = 0;
    std::size_t digits = 0;
    for (wchar_t c : text) {
        if (c == L'.') {
            if (digits == 0 || ++part == parts.size())
                return std::nullopt;
            digits = 0;
        } else if (c >= L'0' && c <= L'9') {
            if (++digits > 9)
                return std::nullopt;
            parts[part] = parts[part] * 10 + static_cast<unsigned>(c - L'0');
        } else {
            return std::nullopt;
        }
    }
    if (part != parts.size() - 1 || digits == 0)
        return std::nullopt;
    return parts;
}

std::optional<std::wstring> webview2_data_folder_override(RuntimeLookupSources const& sources)
{
    auto folder = override_of(sources, L"WEBVIEW2_USER_DATA_FOLDER", L"UserDataFolder");
    if (folder && is_relative(*folder))
        folder = joined_path(parent_folder(sources.executable_path), *folder);
    return folder;
}

RuntimeLookup find_webview2_runtime(RuntimeLookupSources const& sources)
{
    if (auto folder
        = override_of(sources, L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"BrowserExecutableFolder")) {
        // Microsoft's loader refuses a browser's own folder, which cannot host web views.
        if (contains_case_insensitive(*folder, L"\\Edge\\Application\\"))
            return Error { "the WebView2 runtime folder set for this computer (" + to_utf8(*folder)
                + ") is a Microsoft Edge browser folder, which cannot host this program's window" };
        std::wstring const base
            = is_relative(*folder) ? joined_path(parent_folder(sources.executable_path), *folder) : *folder;
        return RuntimeLocation { joined_path(base, client_library_path), RuntimeKind::FixedVersion, {} };
    }

    // The names since SDK 1.0.2478 first, then the older ones.
    auto search_kind = override_of(sources, L"WEBVIEW2_CHANNEL_SEARCH_KIND", L"ChannelSearchKind");
    if (!search_kind)
        search_kind
            = override_of(sources, L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"ReleaseChannelPreference");
    bool const least_stable_first = search_kind.value_or(L"") == L"1";
    auto const searched
        = searched_channels(override_of(sources, L"WEBVIEW2_RELEASE_CHANNELS", L"ReleaseChannels"));
    for (std::size_t i = 0; i < channels.size(); ++i) {
        std::size_t const index = least_stable_first ? channels.size() - 1 - i : i;
        if (!searched[index])
            continue;
        for (RegistryRoot root : roots) {
            if (auto location = installed_at(sources, root, channels[index]))
                return *location;
        }
    }
    return RuntimeMissing {};
}

RuntimeLookupSources system_runtime_sources()
{
    RuntimeLookupSources sources;
    sources.registry_string = [](RegistryRoot root, std::wstring_view key,
                                  std::wstring_view name) -> std::optional<std::wstring> {
        HKEY raw = nullptr;
        std::wstring const key_text(key);
        if (RegOpenKeyExW(root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                key_text.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &raw)
            != ERROR_SUCCESS)
            return std::nullopt;
        RegistryKey opened(raw);
        std::wstring const value_name(name);
        DWORD size = 0;
        if (RegGetValueW(opened.get(), nullptr, value_name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size)
            != ERROR_SUCCESS)
            return std::nullopt;
        std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        if (RegGetValueW(
                opened.get(), nullptr, value_name.c_str(), RRF_RT_REG_SZ, nullptr, value.data(), &size)
            != ERROR_SUCCESS)
            return std::nullopt;
        value.resize(wcsnlen(value.c_str(), value.size()));
        return value;
    };
    sources.environment_variable = [](std::wstring_view name) -> std::optional<std::wstring> {
        std::wstring const variable(name);
        DWORD const needed = GetEnvironmentVariableW(variable.c_str(), nullptr, 0);
        if (needed == 0)
            return std::nullopt;
        std::wstring value(needed, L'\0');
        DWORD const length = GetEnvironmentVariableW(variable.c_str(), value.data(), needed);
        if (length == 0 || length >= needed)
            return std::nullopt;
        value.resize(length);
        return value;
    };
    sources.executable_path = executable_path();
    sources.file_exists = [](std::wstring const& path) {
        DWORD const attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    return sources;
}

}
