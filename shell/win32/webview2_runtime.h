// Finding the Microsoft Edge WebView2 runtime to enter, the way Microsoft's loader does it
// for an application that names no runtime folder of its own:
//
//  1. A fixed-version runtime folder chosen by the machine's owner wins: the environment
//     variable WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, or else the BrowserExecutableFolder
//     policy (Software\Policies\Microsoft\Edge\WebView2\BrowserExecutableFolder, machine
//     first, then user; the value named after the executable's file name, else "*"). A
//     relative folder is taken relative to the executable's folder. Its client library is
//     entered with runtime type 1.
//  2. Otherwise the installed (Evergreen) runtime: the channels stable, beta, dev and canary
//     in this order, reversed when the channel search kind is "1" (the variable
//     WEBVIEW2_CHANNEL_SEARCH_KIND, else the ChannelSearchKind policy, else the older names
//     WEBVIEW2_RELEASE_CHANNEL_PREFERENCE and ReleaseChannelPreference), and only those that
//     the release channels name (WEBVIEW2_RELEASE_CHANNELS, else the ReleaseChannels policy:
//     a comma-separated list of 0 stable, 1 beta, 2 dev, 3 canary; all when unset or naming
//     none). For each channel the machine-wide install (HKLM), then the per-user one (HKCU),
//     both in the registry's 32-bit view. An install counts when EdgeUpdate\ClientState\
//     {channel} names its version folder in "EBWebView", the folder's last component is a
//     version of at least 86.0.616.0 (the first runtime with the interfaces this program was
//     written against) and its client library is there; otherwise the search goes on with
//     the next candidate. (EdgeUpdate's "pv" is not needed: the folder says the version.)
//     Its client library is entered with runtime type 0.
//
// The client library is always <folder>\EBWebView\x64\EmbeddedBrowserWebView.dll. This
// program never sets any of these variables or policies itself; it only honours them.
#pragma once

#include "base/result.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orbelwick::win32 {

// The error text when no runtime is found.
inline constexpr char const* webview2_runtime_missing
    = "Could not find the webview runtime, make sure it is installed";

// The oldest runtime this program works with: the first with the interfaces it needs
// (ICoreWebView2 and its first companions, SDK 1.0.622.22); every later interface is asked for
// and done without where a runtime lacks it. An older installed runtime counts as missing, and
// the environment options name it as their TargetCompatibleBrowserVersion, which Microsoft's
// reference defines as "the version of the WebView2 Runtime binaries required to be compatible
// with your app" (not the SDK the declarations come from).
inline constexpr std::array<unsigned, 4> webview2_minimum_runtime_version { 86, 0, 616, 0 };
inline constexpr wchar_t const* webview2_minimum_runtime_version_text = L"86.0.616.0";

enum class RegistryRoot {
    LocalMachine,
    CurrentUser,
};

// How the client library is told which kind of runtime it belongs to (the runtimeType
// argument of CreateWebViewEnvironmentWithOptionsInternal).
enum class RuntimeKind : int {
    Installed = 0,
    FixedVersion = 1,
};

// What the lookup reads from the machine. The real one (system_runtime_sources()) reads the
// registry's 32-bit view and the process environment; tests hand in tables.
struct RuntimeLookupSources {
    // The REG_SZ value `name` of `key` under `root`; nullopt when the key or value is
    // missing or not a string.
    std::function<std::optional<std::wstring>(
        RegistryRoot root, std::wstring_view key, std::wstring_view name)>
        registry_string;
    // The environment variable `name`; nullopt when it is not set.
    std::function<std::optional<std::wstring>(std::wstring_view name)> environment_variable;
    // The running executable's full path ("C:\Apps\Orbelwick.exe").
    std::wstring executable_path;
    // Whether a file is at `path`.
    std::function<bool(std::wstring const& path)> file_exists;
};

RuntimeLookupSources system_runtime_sources();

// A runtime to enter.
struct RuntimeLocation {
    std::wstring client_library;
    RuntimeKind kind { RuntimeKind::Installed };
    // The installed runtime's version (its folder's name); empty for a fixed-version folder.
    std::wstring version;

    bool operator==(RuntimeLocation const&) const = default;
};

// No runtime that counts is installed: the missing-runtime dialog's case.
struct RuntimeMissing {
    bool operator==(RuntimeMissing const&) const = default;
};

// A runtime, none, or an override that cannot be used (with why).
using RuntimeLookup = std::variant<RuntimeLocation, RuntimeMissing, Error>;

RuntimeLookup find_webview2_runtime(RuntimeLookupSources const& sources);

// The data folder the machine's owner chose for this program, as Microsoft's loader honours
// it in place of the one a program passes: the environment variable WEBVIEW2_USER_DATA_FOLDER,
// else the UserDataFolder policy (Software\Policies\Microsoft\Edge\WebView2\UserDataFolder,
// machine first, then user; the value named after the executable's file name, else "*"). A
// relative folder is taken relative to the executable's folder. nullopt when neither is set.
std::optional<std::wstring> webview2_data_folder_override(RuntimeLookupSources const& sources);

// "86.0.616.0" as four numbers; nullopt for anything that is not four dot-separated
// decimal numbers.
std::optional<std::array<unsigned, 4>> parse_runtime_version(std::wstring_view text);

}
