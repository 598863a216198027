// The dialogs a page asks for (alert, confirm, prompt and the leave prompt of its leave
// handler), shown by the program as its own instead of the runtime's: titled with the
// program's name (and the page's host when it is another site), worded in the user's
// language, laid out right to left in Arabic, "Stay" the default of the leave prompt. The
// runtime leaves them to the host once its default dialogs are off
// (AreDefaultScriptDialogsEnabled) and waits for the answer through the event's deferral.
#pragma once

#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orbelwick::win32 {

// The host of `page_url` when it is another site than the hosted application and the
// program's own origin `app_origin`; nothing for those and for pages without a web origin
// (the program's own pages shown as text).
std::optional<std::string> other_site_host(std::string_view page_url, std::string_view app_origin);

class ScriptDialogs {
public:
    // Told when the leave prompt appears and how the user answered it.
    struct LeavePromptWatch {
        std::function<void()> shown;
        std::function<void(bool leave)> answered;
    };

    // Dialogs over `owner`, titled with `program_name`; `app_origin` is the program's own.
    ScriptDialogs(HWND owner, std::string program_name, std::string app_origin, LeavePromptWatch watch);
    ~ScriptDialogs();
    ScriptDialogs(ScriptDialogs const&) = delete;
    ScriptDialogs& operator=(ScriptDialogs const&) = delete;

    // Takes over the dialogs of `webview` from now on (the runtime's stay on when it cannot).
    void attach(ComPtr<webview2::ICoreWebView2> webview);
    void detach();

private:
    HRESULT on_dialog(webview2::ICoreWebView2ScriptDialogOpeningEventArgs* args);
    void show(ComPtr<webview2::ICoreWebView2ScriptDialogOpeningEventArgs> args);

    HWND m_owner;
    std::string m_program_name;
    std::string m_app_origin;
    LeavePromptWatch m_watch;
    ComPtr<webview2::ICoreWebView2> m_webview;
    std::optional<webview2::EventToken> m_token;
    std::shared_ptr<ScriptDialogs*> m_self;
};

}
