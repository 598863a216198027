#include "shell/win32/script_dialogs.h"

#include "settings/url.h"
#include "shell/desktop/site_origin.h"
#include "shell/desktop/ui_text.h"
#include "shell/win32/hosted_site.h"
#include "shell/win32/prompt_dialog.h"
#include "shell/win32/task_dialog.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/user_language.h"
#include "shell/win32/wide_text.h"

#include <iterator>
#include <vector>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using DialogOpeningHandler = Callback<ICoreWebView2ScriptDialogOpeningEventHandler, ICoreWebView2*,
    ICoreWebView2ScriptDialogOpeningEventArgs*>;

// Buttons of the task dialogs; IDCANCEL is what Escape and the close box give.
constexpr int ok_button = IDOK;
constexpr int cancel_button = IDCANCEL;
constexpr int leave_button = 100;
constexpr int stay_button = 101;

// A button's label with its first letter as the Alt key that presses it.
std::wstring button_label(std::string_view text) { return L"&" + to_wide(text); }

struct TaskDialogText {
    std::wstring title;
    std::wstring instruction;
    std::wstring content;
};

// The button chosen, or IDCANCEL when the dialog could not be shown.
int ask(HWND owner, TaskDialogText const& text, std::vector<TaskDialogButton> const& buttons,
    int default_button, bool right_to_left)
{
    TaskDialogConfig config {};
    config.size = sizeof config;
    config.parent = owner && IsWindow(owner) ? owner : nullptr;
    config.flags = task_dialog_allow_cancellation
        | (config.parent ? task_dialog_position_relative_to_window : 0)
        | (right_to_left ? task_dialog_right_to_left : 0);
    config.window_title = text.title.c_str();
    config.main_instruction = text.instruction.empty() ? nullptr : text.instruction.c_str();
    config.content = text.content.empty() ? nullptr : text.content.c_str();
    config.button_count = static_cast<UINT>(buttons.size());
    config.buttons = buttons.data();
    config.default_button = default_button;
    int button = cancel_button;
    if (FAILED(TaskDialogIndirect(&config, &button, nullptr, nullptr)))
        return cancel_button;
    return button;
}

std::wstring text_of(HRESULT (STDMETHODCALLTYPE ICoreWebView2ScriptDialogOpeningEventArgs::*getter)(LPWSTR*),
    ICoreWebView2ScriptDialogOpeningEventArgs* args)
{
    TaskMemString text;
    if (FAILED((args->*getter)(text.put())))
        return {};
    return text.text();
}

}

std::optional<std::string> other_site_host(std::string_view page_url, std::string_view app_origin)
{
    std::optional<std::string> const origin = web_origin_of(page_url);
    if (!origin || *origin == hosted_origin() || *origin == app_origin)
        return std::nullopt;
    auto const url = parse_url(page_url);
    if (!url || url->host.empty())
        return std::nullopt;
    return url->host;
}

ScriptDialogs::ScriptDialogs(
    HWND owner, std::string program_name, std::string app_origin, LeavePromptWatch watch)
    : m_owner(owner)
    , m_program_name(std::move(program_name))
    , m_app_origin(std::move(app_origin))
    , m_watch(std::move(watch))
    , m_self(std::make_shared<ScriptDialogs*>(this))
{
}

ScriptDialogs::~ScriptDialogs()
{
    detach();
    m_self.reset();
}

void ScriptDialogs::attach(ComPtr<ICoreWebView2> webview)
{
    detach();
    if (!webview)
        return;
    ComPtr<ICoreWebView2Settings> settings;
    if (FAILED(webview->get_Settings(settings.put())) || !settings)
        return;
    std::weak_ptr<ScriptDialogs*> self = m_self;
    auto handler = DialogOpeningHandler::make(iid_script_dialog_opening_handler,
        [self](ICoreWebView2*, ICoreWebView2ScriptDialogOpeningEventArgs* args) {
            auto alive = self.lock();
            // Unanswered, the page's call returns as if cancelled.
            return alive ? (*alive)->on_dialog(args) : S_OK;
        });
    EventToken token {};
    // The host turned the runtime's dialogs off with the other settings, before the page's
    // first document; without our handler the runtime's own are better than none.
    if (FAILED(webview->add_ScriptDialogOpening(handler.get(), &token))) {
        settings->put_AreDefaultScriptDialogsEnabled(TRUE);
        return;
    }
    m_token = token;
    m_webview = std::move(webview);
    settings->put_AreDefaultScriptDialogsEnabled(FALSE);
}

void ScriptDialogs::detach()
{
    if (m_webview && m_token)
        m_webview->remove_ScriptDialogOpening(*m_token);
    m_token.reset();
    m_webview.reset();
}

HRESULT ScriptDialogs::on_dialog(ICoreWebView2ScriptDialogOpeningEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    auto kept = ComPtr<ICoreWebView2ScriptDialogOpeningEventArgs>::retain(args);
    ComPtr<ICoreWebView2Deferral> deferral;
    if (FAILED(args->GetDeferral(deferral.put())) || !deferral)
        return S_OK;
    // Runtimes 101 to 114 go on with the navigation without waiting for the deferral: a
    // NavigationStarting may come before the posted task below runs. So the leave prompt
    // counts as on screen from now on, before this event returns.
    ScriptDialogKind kind {};
    if (SUCCEEDED(args->get_Kind(&kind)) && kind == ScriptDialogKind::BeforeUnload && m_watch.shown)
        m_watch.shown();
    // Shown from the message loop, not inside the runtime's event; the page waits for the
    // deferral.
    std::weak_ptr<ScriptDialogs*> self = m_self;
    bool const queued = post_task([self, kept, deferral] {
        if (auto alive = self.lock())
            (*alive)->show(kept);
        deferral->Complete();
    });
    if (!queued) {
        deferral->Complete();
        // Unanswered, the page stays.
        if (kind == ScriptDialogKind::BeforeUnload && m_watch.answered)
            m_watch.answered(false);
    }
    return S_OK;
}

void ScriptDialogs::show(ComPtr<ICoreWebView2ScriptDialogOpeningEventArgs> args)
{
    ScriptDialogKind kind {};
    if (FAILED(args->get_Kind(&kind)))
        return;
    UiLanguage const language = user_ui_language();
    UiTexts const& texts = ui_texts(language);
    bool const right_to_left = language == UiLanguage::Arabic;
    std::optional<std::string> const host = other_site_host(
        to_utf8(text_of(&ICoreWebView2ScriptDialogOpeningEventArgs::get_Uri, args.get())), m_app_origin);
    std::wstring const title = to_wide(
        page_dialog_title(m_program_name, host ? std::optional<std::string_view>(*host) : std::nullopt));
    std::wstring const message = text_of(&ICoreWebView2ScriptDialogOpeningEventArgs::get_Message, args.get());

    switch (kind) {
    case ScriptDialogKind::Alert: {
        std::wstring const ok = button_label(texts.ok);
        ask(m_owner, { title, {}, message }, { { ok_button, ok.c_str() } }, ok_button, right_to_left);
        return;
    }
    case ScriptDialogKind::Confirm: {
        std::wstring const ok = button_label(texts.ok);
        std::wstring const cancel = button_label(texts.cancel);
        int const button = ask(m_owner, { title, {}, message },
            { { ok_button, ok.c_str() }, { cancel_button, cancel.c_str() } }, ok_button, right_to_left);
        if (button == ok_button)
            args->Accept();
        return;
    }
    case ScriptDialogKind::Prompt: {
        std::optional<std::wstring> const typed = show_prompt_dialog(m_owner,
            PromptDialogText {
                .title = title,
                .message = message,
                .default_text
                = text_of(&ICoreWebView2ScriptDialogOpeningEventArgs::get_DefaultText, args.get()),
                .ok = to_wide(texts.ok),
                .cancel = to_wide(texts.cancel),
                .right_to_left = right_to_left,
            });
        if (typed) {
            args->put_ResultText(typed->c_str());
            args->Accept();
        }
        return;
    }
    case ScriptDialogKind::BeforeUnload: {
        // The runtime gives no page text for it: the prompt says what leaving means.
        std::wstring const leave = button_label(texts.leave);
        std::wstring const stay = button_label(texts.stay);
        // Already reported as shown, from inside the runtime's event (on_dialog()).
        std::weak_ptr<ScriptDialogs*> self = m_self;
        // Enter keeps the page and what the user typed into it; so do Escape and the close box.
        int const button = ask(m_owner, { title, to_wide(texts.leave_question), to_wide(texts.leave_detail) },
            { { leave_button, leave.c_str() }, { stay_button, stay.c_str() } }, stay_button, right_to_left);
        bool const leaving = button == leave_button;
        if (leaving)
            args->Accept();
        // The window may have gone while the dialog was open.
        if (auto alive = self.lock(); alive && (*alive)->m_watch.answered)
            (*alive)->m_watch.answered(leaving);
        return;
    }
    }
}

}
