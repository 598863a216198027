#include "shell/win32/device_permissions.h"

#include "shell/desktop/permission_record.h"
#include "shell/desktop/site_origin.h"
#include "shell/win32/question_dialog.h"
#include "shell/win32/small_file.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/user_language.h"
#include "shell/win32/wide_text.h"

#include <algorithm>

namespace orbelwick::win32 {

std::vector<Device> devices_of(webview2::PermissionKind kind)
{
    switch (kind) {
    case webview2::PermissionKind::Camera:
        return { Device::Camera };
    case webview2::PermissionKind::Microphone:
        return { Device::Microphone };
    case webview2::PermissionKind::Geolocation:
        return { Device::Location };
    case webview2::PermissionKind::Notifications:
        return { Device::Notifications };
    case webview2::PermissionKind::Unknown:
    case webview2::PermissionKind::OtherSensors:
    case webview2::PermissionKind::ClipboardRead:
        return {};
    }
    return {};
}

bool ask_in_task_dialog(HWND owner, std::string const& program_name, DevicePrompt const& prompt)
{
    UiTexts const& texts = ui_texts(user_ui_language());
    std::wstring const allow = to_wide(windows_mnemonic(texts.allow));
    std::wstring const deny = to_wide(windows_mnemonic(texts.deny));
    return ask_question(owner,
        Question {
            .title = program_name,
            .question = prompt.question,
            .detail = prompt.detail,
            .agree = allow.c_str(),
            .refuse = deny.c_str(),
        });
}

PermissionRequests::PermissionRequests(std::string hosted_origin, AskUser ask)
    : m_hosted_origin(std::move(hosted_origin))
    , m_ask(std::move(ask))
    , m_self(std::make_shared<PermissionRequests*>(this))
{
}

PermissionRequests::~PermissionRequests()
{
    m_self.reset();
    // Unanswered requests are refused as the program goes.
    for (auto& question : std::exchange(m_open, {}))
        settle(*question, false);
}

void PermissionRequests::keep_in(std::wstring record)
{
    // Given before the first window's web view, so before any page could ask.
    if (m_record)
        return;
    m_answers = DeviceAnswers(parse_permission_record(read_small_file(record)));
    m_record = std::move(record);
}

void PermissionRequests::reset()
{
    m_answers.forget_all();
    save();
}

void PermissionRequests::save() const
{
    if (m_record)
        write_file_safely(*m_record, serialize_permission_record(m_answers.kept()));
}

HRESULT PermissionRequests::answer(
    HWND window, webview2::ICoreWebView2* sender, webview2::ICoreWebView2PermissionRequestedEventArgs* args)
{
    using webview2::PermissionState;
    if (!args)
        return E_INVALIDARG;
    TaskMemString uri;
    TaskMemString page;
    webview2::PermissionKind kind = webview2::PermissionKind::Unknown;
    args->get_Uri(uri.put());
    args->get_PermissionKind(&kind);
    if (sender)
        sender->get_Source(page.put());
    // The request's Uri names the content that asks (a frame's own), the web view's source
    // the document it is in.
    DeviceRequester const requester {
        .asking_origin = web_origin_of(to_utf8(uri.text())),
        .document_origin = web_origin_of(to_utf8(page.text())),
    };
    std::optional<std::string> const& origin = requester.asking_origin;
    std::vector<Device> const devices = devices_of(kind);
    switch (m_answers.decide(requester, m_hosted_origin, devices)) {
    case DeviceDecision::Allow:
        return args->put_State(PermissionState::Allow);
    case DeviceDecision::Deny:
        return args->put_State(PermissionState::Deny);
    case DeviceDecision::Ask:
        break;
    }

    ComPtr<webview2::ICoreWebView2Deferral> deferral;
    if (FAILED(args->GetDeferral(deferral.put())) || !deferral)
        return args->put_State(PermissionState::Deny);
    Waiting waiting { ComPtr<webview2::ICoreWebView2PermissionRequestedEventArgs>::retain(args), deferral };
    for (auto& question : m_open) {
        if (question->origin == *origin && question->devices == devices) {
            question->requests.push_back(std::move(waiting));
            return S_OK;
        }
    }
    auto question = std::make_shared<Question>(Question { window, *origin, devices, {} });
    question->requests.push_back(std::move(waiting));
    m_open.push_back(question);
    // The dialog runs from the message loop, not inside the runtime's event.
    std::weak_ptr<PermissionRequests*> self = m_self;
    if (!post_task([self, question] { ask(self, question); })) {
        m_open.pop_back();
        settle(*question, false);
    }
    return S_OK;
}

void PermissionRequests::ask(
    std::weak_ptr<PermissionRequests*> const& self, std::shared_ptr<Question> question)
{
    AskUser asking;
    if (auto alive = self.lock())
        asking = (*alive)->m_ask;
    if (!asking)
        return;
    // The dialog is modal: the program may begin to close while it is open.
    bool const allowed = asking(
        question->owner, device_prompt(question->origin, question->devices, ui_texts(user_ui_language())));
    auto alive = self.lock();
    if (!alive)
        return;
    PermissionRequests& requests = **alive;
    auto const open = std::find(requests.m_open.begin(), requests.m_open.end(), question);
    if (open == requests.m_open.end())
        return;
    requests.m_open.erase(open);
    if (requests.m_answers.remember(
            question->origin, question->devices, allowed ? DeviceAnswer::Allow : DeviceAnswer::Block))
        requests.save();
    settle(*question, allowed);
}

void PermissionRequests::settle(Question& question, bool allowed)
{
    for (Waiting& waiting : std::exchange(question.requests, {})) {
        waiting.args->put_State(allowed ? webview2::PermissionState::Allow : webview2::PermissionState::Deny);
        waiting.deferral->Complete();
    }
}

}
