#include "shell/win32/webview2_loader.h"

#include "shell/win32/wide_text.h"

#include <string>

namespace orbelwick::win32 {

namespace {

// The library's own folder is searched for the libraries it needs.
constexpr DWORD library_search_flags = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

Result<WebView2Entry> load_entry_from(std::filesystem::path const& library_path)
{
    ModuleHandle library(LoadLibraryExW(library_path.c_str(), nullptr, library_search_flags));
    if (!library)
        return Error { "could not load " + to_utf8(library_path.wstring()) + " (error "
            + std::to_string(GetLastError()) + ")" };
    auto const address = GetProcAddress(library.get(), webview2::create_environment_export);
    if (!address)
        return Error { to_utf8(library_path.wstring()) + " has no " + webview2::create_environment_export };
    WebView2Entry entry;
    entry.create_environment
        = reinterpret_cast<webview2::CreateEnvironmentWithOptions>(reinterpret_cast<void*>(address));
    entry.library = std::move(library);
    return entry;
}

}

std::optional<std::filesystem::path> webview2_client_library(InstalledRuntime const& runtime)
{
    if (!runtime.location)
        return std::nullopt;
    return std::filesystem::path(*runtime.location) / runtime.version / L"EBWebView" / L"x64"
        / L"EmbeddedBrowserWebView.dll";
}

std::filesystem::path executable_folder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD const length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

Result<WebView2Entry> load_webview2_entry(
    std::filesystem::path const& executable_folder, InstalledRuntime const& runtime)
{
    // (GetFileAttributesW rather than std::filesystem's status: that would link the
    // standard library's streams and locales into the executable.)
    auto const loader = executable_folder / webview2_loader_library;
    DWORD const attributes
        = executable_folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(loader.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return load_entry_from(loader);
    auto const client = webview2_client_library(runtime);
    if (!client)
        return Error { "the WebView2 runtime " + to_utf8(runtime.version)
            + " was found but its folder is not recorded, and there is no WebView2Loader.dll beside the "
              "program" };
    auto entry = load_entry_from(*client);
    if (!entry)
        return Error { "the WebView2 runtime " + to_utf8(runtime.version)
            + " was found but could not be loaded: " + entry.error().message };
    return entry;
}

}
