// Pages' requests for devices (PermissionRequested): decided as on every backend
// (shell/desktop/device_permissions_policy.h): only the hosted application's pages may ask,
// for themselves (the request's Uri names the frame that asks, and a frame of another site is
// refused), the user answers a dialog of ours that names the site, and the answer is kept per
// origin and device in the record beside the window state (shell/desktop/permission_record.h)
// until the user resets them. Requests for anything else are refused.
#pragma once

#include "shell/desktop/device_permissions_policy.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orbelwick::win32 {

// The device a request is for; nothing for kinds this program never grants.
std::vector<Device> devices_of(webview2::PermissionKind kind);

// How the question is put to the user; the real one shows a task dialog owned by `owner`.
// Answers whether the user allowed.
using AskUser = std::function<bool(HWND owner, DevicePrompt const& prompt)>;

// Titled `program_name`, as every dialog of the program is (a screen reader names a window by
// its title); the question itself says what it is about.
bool ask_in_task_dialog(HWND owner, std::string const& program_name, DevicePrompt const& prompt);

class PermissionRequests {
public:
    // `hosted_origin` is the only origin that may ask ("https://attendance.orbelwick.com").
    PermissionRequests(std::string hosted_origin, AskUser ask);
    ~PermissionRequests();
    PermissionRequests(PermissionRequests const&) = delete;
    PermissionRequests& operator=(PermissionRequests const&) = delete;

    // Keeps the answers in the file `record` from now on, reading those it holds; the first
    // call counts (every window of the program shares the one data folder). Called before
    // the first web view is made, so no answer of this run is lost.
    void keep_in(std::wstring record);

    // Whether any answer is kept (or was given in this run).
    bool has_answers() const { return m_answers.any(); }

    // Forgets every answer (the user's Reset permissions): each question is asked again.
    void reset();

    // Answers a request of the page of `sender`, shown in `window`: at once when it is
    // decided already; otherwise under the runtime's deferral, once the user has answered
    // (the same question still open takes this request too).
    HRESULT answer(HWND window, webview2::ICoreWebView2* sender,
        webview2::ICoreWebView2PermissionRequestedEventArgs* args);

private:
    struct Waiting {
        ComPtr<webview2::ICoreWebView2PermissionRequestedEventArgs> args;
        ComPtr<webview2::ICoreWebView2Deferral> deferral;
    };
    struct Question {
        HWND owner { nullptr };
        std::string origin;
        std::vector<Device> devices;
        std::vector<Waiting> requests;
    };
    static void ask(std::weak_ptr<PermissionRequests*> const& self, std::shared_ptr<Question> question);
    static void settle(Question& question, bool allowed);
    void save() const;

    std::string m_hosted_origin;
    AskUser m_ask;
    DeviceAnswers m_answers;
    std::optional<std::wstring> m_record;
    std::vector<std::shared_ptr<Question>> m_open;
    std::shared_ptr<PermissionRequests*> m_self;
};

}
