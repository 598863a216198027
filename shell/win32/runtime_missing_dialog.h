// The dialog shown when no WebView2 runtime is installed.
#pragma once

#include <functional>
#include <string_view>

namespace orbelwick::win32 {

// Microsoft's WebView2 download page: the dialog's hyperlink target and text.
inline constexpr std::wstring_view webview2_download_page
    = L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

// Opens a link the user clicked; the default hands it to the Windows shell.
using LinkOpener = std::function<void(wchar_t const* url)>;

// ShellExecuteW with the default verb and a normal window.
void open_with_shell(wchar_t const* url);

// The dialog's text, hyperlink included.
std::wstring runtime_missing_text();

// Shows the task dialog: no owner, title "Error", the error icon, one OK button, hyperlinks
// enabled, cancellable (Escape and the close box act as OK). A click on the link calls
// `open_link` with its target and leaves the dialog open. Returns when the dialog is
// closed; if it cannot be shown at all, returns at once (nothing is reported).
void show_runtime_missing_dialog(LinkOpener const& open_link = open_with_shell);

}
