#include "shell/win32/runtime_missing_dialog.h"

#include "shell/win32/task_dialog.h"

#include <shellapi.h>

#include <string>

namespace orbelwick::win32 {

namespace {

HRESULT CALLBACK on_dialog_event(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR data)
{
    if (notification != task_dialog_hyperlink_clicked)
        return S_OK;
    auto const* open_link = reinterpret_cast<LinkOpener const*>(data);
    auto const* target = reinterpret_cast<wchar_t const*>(lparam);
    // Nothing may escape into the dialog's message loop.
    try {
        if (open_link && *open_link && target)
            (*open_link)(target);
    } catch (...) {
    }
    // The dialog stays open after a link click.
    return S_FALSE;
}

}

void open_with_shell(wchar_t const* url)
{
    ShellExecuteW(nullptr, nullptr, url, nullptr, nullptr, SW_SHOWNORMAL);
}

std::wstring runtime_missing_text()
{
    std::wstring const page(webview2_download_page);
    return L"Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it from <A HREF=\""
        + page + L"\">" + page
        + L"</A>\n\nYou may have it installed on another user account, but it is not available for this "
          L"one.\n";
}

void show_runtime_missing_dialog(LinkOpener const& open_link)
{
    std::wstring const text = runtime_missing_text();
    TaskDialogConfig config {};
    config.size = sizeof config;
    config.parent = nullptr;
    config.flags = task_dialog_enable_hyperlinks | task_dialog_allow_cancellation;
    config.common_buttons = task_dialog_ok_button;
    config.window_title = L"Error";
    config.main_icon.resource = task_dialog_error_icon;
    config.content = text.c_str();
    config.callback = on_dialog_event;
    config.callback_data = reinterpret_cast<LONG_PTR>(&open_link);
    int button = 0;
    TaskDialogIndirect(&config, &button, nullptr, nullptr);
}

}
