#include "shell/win32/webview2_environment.h"

#include "shell/win32/module_path.h"
#include "shell/win32/webview2_runtime.h"
#include "shell/win32/wide_text.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>

namespace orbelwick::win32 {

namespace {

class EnvironmentOptions final : public ComObject<webview2::ICoreWebView2EnvironmentOptions> {
public:
    explicit EnvironmentOptions(std::wstring arguments)
        : ComObject(webview2::iid_environment_options)
        , m_arguments(std::move(arguments))
    {
    }

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override
    {
        return copy_out(m_arguments, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override
    {
        m_arguments = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy_out(m_language, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override
    {
        m_language = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override
    {
        return copy_out(m_target_version, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override
    {
        m_target_version = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override
    {
        if (!allow)
            return E_POINTER;
        *allow = m_single_sign_on;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override
    {
        m_single_sign_on = allow;
        return S_OK;
    }

private:
    static HRESULT copy_out(std::wstring const& text, LPWSTR* value)
    {
        if (!value)
            return E_POINTER;
        *value = task_mem_copy(text);
        return *value ? S_OK : E_OUTOFMEMORY;
    }

    std::wstring m_arguments;
    std::wstring m_language;
    // The oldest runtime the program works with (the loader's default would be the version of
    // the SDK a program is built with; see webview2_runtime.h).
    std::wstring m_target_version { webview2_minimum_runtime_version_text };
    BOOL m_single_sign_on { FALSE };
};

using EnvironmentCompletedHandler
    = Callback<webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
        webview2::ICoreWebView2Environment*>;

}

StartFailure start_failure_of(HRESULT result)
{
    switch (result) {
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
        return StartFailure::EngineFilesMissing;
    case E_ACCESSDENIED:
        return StartFailure::DataFolderDenied;
    case HRESULT_FROM_WIN32(ERROR_INVALID_STATE):
        return StartFailure::DataFolderInUse;
    case E_ABORT:
        return StartFailure::WindowGone;
    default:
        return StartFailure::Other;
    }
}

std::string hresult_text(char const* what, HRESULT result)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return std::string(what) + " failed (HRESULT " + code + ")";
}

std::string webview2_browser_arguments(WindowRecord const& record)
{
    if (record.additional_browser_args)
        return *record.additional_browser_args;
    std::string arguments(default_browser_arguments);
    if (record.proxy_url) {
        Url const& proxy = *record.proxy_url;
        auto const port = proxy.port_or_default();
        if ((proxy.scheme == "http" || proxy.scheme == "socks5") && port) {
            arguments += " --proxy-server=" + proxy.scheme + "://" + proxy.host + ":" + std::to_string(*port);
        }
    }
    return arguments;
}

std::optional<std::wstring> webview2_data_folder(WindowRecord const& record, std::string_view identifier)
{
    if (auto chosen = webview2_data_folder_override(system_runtime_sources()))
        return chosen;
    if (record.data_directory)
        return *record.data_directory;
    PWSTR folder = nullptr;
    HRESULT const result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    std::optional<std::wstring> data;
    if (SUCCEEDED(result) && folder && *folder)
        data = joined_path(folder, to_wide(identifier));
    CoTaskMemFree(folder);
    return data;
}

EnvironmentSettings environment_settings_of(WindowRecord const& record, std::string_view identifier)
{
    return EnvironmentSettings {
        .data_folder = webview2_data_folder(record, identifier),
        .browser_arguments = to_wide(webview2_browser_arguments(record)),
    };
}

ComPtr<webview2::ICoreWebView2EnvironmentOptions> make_environment_options(std::wstring browser_arguments)
{
    return ComPtr<webview2::ICoreWebView2EnvironmentOptions>::adopt(
        new EnvironmentOptions(std::move(browser_arguments)));
}

HRESULT create_webview2_environment(
    WebView2Entry const& entry, EnvironmentSettings const& settings, EnvironmentCreated on_created)
{
    auto options = make_environment_options(settings.browser_arguments);
    auto handler = EnvironmentCompletedHandler::make(webview2::iid_environment_completed_handler,
        [on_created = std::move(on_created)](
            HRESULT result, webview2::ICoreWebView2Environment* environment) {
            on_created(result, ComPtr<webview2::ICoreWebView2Environment>::retain(environment));
            return S_OK;
        });
    // Sharing a browser process that already runs for the same data folder is what
    // Microsoft's loader asks for too.
    constexpr bool check_running_instance = true;
    return entry.create_environment(check_running_instance, static_cast<int>(entry.kind),
        settings.data_folder ? settings.data_folder->c_str() : nullptr, options.get(), handler.get());
}

}
