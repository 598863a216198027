#include "shell/win32/process_failures.h"

#include "content/app_origin.h"
#include "shell/desktop/failure_pages.h"
#include "shell/desktop/site_origin.h"
#include "shell/desktop/ui_text.h"
#include "shell/win32/hosted_site.h"
#include "shell/win32/question_dialog.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/user_language.h"
#include "shell/win32/wide_text.h"

#include <utility>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using ProcessFailedHandler
    = Callback<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
using NavigationStartingHandler = Callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
    ICoreWebView2NavigationStartingEventArgs*>;
using NavigationCompletedHandler = Callback<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
    ICoreWebView2NavigationCompletedEventArgs*>;

// A page that can be loaded again: a web page or a page of the app origin (not the data: and
// about: documents of pages shown from a string).
bool is_loadable(std::string const& url) { return web_origin_of(url) || app_origin_of_url(url); }

}

ProcessFailureKind process_failure_kind_of(ProcessFailedKind kind)
{
    switch (kind) {
    case ProcessFailedKind::BrowserProcessExited:
        return ProcessFailureKind::EngineEnded;
    case ProcessFailedKind::RenderProcessExited:
        return ProcessFailureKind::PageProcessEnded;
    case ProcessFailedKind::RenderProcessUnresponsive:
        return ProcessFailureKind::PageProcessUnresponsive;
    // Documented to leave the top-level document standing: its failed frames show the
    // runtime's error page.
    case ProcessFailedKind::FrameRenderProcessExited:
        return ProcessFailureKind::FrameProcessEnded;
    case ProcessFailedKind::UtilityProcessExited:
    case ProcessFailedKind::SandboxHelperProcessExited:
    case ProcessFailedKind::GpuProcessExited:
    case ProcessFailedKind::PpapiPluginProcessExited:
    case ProcessFailedKind::PpapiBrokerProcessExited:
    case ProcessFailedKind::UnknownProcessExited:
        return ProcessFailureKind::HelperProcessEnded;
    }
    // A kind of a later runtime: a process the runtime looks after itself.
    return ProcessFailureKind::HelperProcessEnded;
}

ProcessFailures::ProcessFailures(ProcessFailureSetup setup)
    : m_setup(std::move(setup))
    , m_self(std::make_shared<ProcessFailures*>(this))
{
}

ProcessFailures::~ProcessFailures()
{
    detach();
    m_self.reset();
}

void ProcessFailures::attach(ComPtr<ICoreWebView2> webview)
{
    detach();
    m_webview = std::move(webview);
    std::weak_ptr<ProcessFailures*> self = m_self;
    EventToken token {};
    auto failed = ProcessFailedHandler::make(
        iid_process_failed_handler, [self](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            auto alive = self.lock();
            return alive && args ? (*alive)->on_process_failed(args) : S_OK;
        });
    if (SUCCEEDED(m_webview->add_ProcessFailed(failed.get(), &token)))
        m_failed_token = token;
    auto starting = NavigationStartingHandler::make(iid_navigation_starting_handler,
        [self](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            if (auto alive = self.lock(); alive && args)
                (*alive)->on_navigation_starting(args);
            return S_OK;
        });
    if (SUCCEEDED(m_webview->add_NavigationStarting(starting.get(), &token)))
        m_starting_token = token;
    auto completed = NavigationCompletedHandler::make(iid_navigation_completed_handler,
        [self](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
            if (auto alive = self.lock(); alive && args)
                (*alive)->on_navigation_completed(args);
            return S_OK;
        });
    if (SUCCEEDED(m_webview->add_NavigationCompleted(completed.get(), &token)))
        m_completed_token = token;
}

void ProcessFailures::detach()
{
    m_reload_timer.stop();
    m_navigations.clear();
    m_stopped_page_coming = false;
    m_stopped_page_on_show = false;
    if (m_webview) {
        if (m_failed_token)
            m_webview->remove_ProcessFailed(*m_failed_token);
        if (m_starting_token)
            m_webview->remove_NavigationStarting(*m_starting_token);
        if (m_completed_token)
            m_webview->remove_NavigationCompleted(*m_completed_token);
    }
    m_failed_token.reset();
    m_starting_token.reset();
    m_completed_token.reset();
    m_webview.reset();
}

void ProcessFailures::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args)
{
    TaskMemString uri;
    BOOL cancelled = FALSE;
    UINT64 id = 0;
    if (FAILED(args->get_Uri(uri.put())) || FAILED(args->get_NavigationId(&id)))
        return;
    // The navigation guard has had its say: a refused navigation leaves the page as it was.
    if (SUCCEEDED(args->get_Cancel(&cancelled)) && cancelled)
        return;
    std::string const address = to_utf8(uri.text());
    if (m_stopped_page_coming && address.starts_with("data:")) {
        m_stopped_page_coming = false;
        m_stopped_page_on_show = true;
        return;
    }
    // Another page takes the place of "the page stopped": no reload of ours is due.
    m_stopped_page_on_show = false;
    m_reload_timer.stop();
    m_navigations[id] = uri.text();
}

void ProcessFailures::on_navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args)
{
    UINT64 id = 0;
    int status = 0;
    if (FAILED(args->get_NavigationId(&id)))
        return;
    auto const found = m_navigations.find(id);
    if (found == m_navigations.end())
        return;
    std::string const address = to_utf8(found->second);
    m_navigations.erase(found);
    // A navigation that ended before it was anything leaves the page as it was; one that
    // failed to reach its server still names the page on show (the "can't reach" page's).
    if (SUCCEEDED(args->get_WebErrorStatus(&status))
        && status == static_cast<int>(WebErrorStatus::OperationCanceled))
        return;
    if (is_loadable(address))
        m_last_url = address;
}

HRESULT ProcessFailures::on_process_failed(ICoreWebView2ProcessFailedEventArgs* args)
{
    ProcessFailedKind kind {};
    if (FAILED(args->get_ProcessFailedKind(&kind)))
        return S_OK;
    // The runtime's own numbers for the kind and reason (COREWEBVIEW2_PROCESS_FAILED_KIND and
    // _REASON), as a debugger's reader looks them up.
    std::string detail = "kind " + std::to_string(static_cast<int>(kind));
    if (auto args2 = ComPtr<ICoreWebView2ProcessFailedEventArgs>::retain(args)
                         .query<ICoreWebView2ProcessFailedEventArgs2>(iid_process_failed_args2)) {
        ProcessFailedReason reason {};
        int exit_code = 0;
        if (SUCCEEDED(args2->get_Reason(&reason)) && SUCCEEDED(args2->get_ExitCode(&exit_code)))
            detail += ", reason " + std::to_string(static_cast<int>(reason)) + ", exit code "
                + std::to_string(exit_code);
    }

    ProcessFailureKind const failure = process_failure_kind_of(kind);
    unsigned recent = 0;
    if (failure == ProcessFailureKind::PageProcessEnded || failure == ProcessFailureKind::EngineEnded)
        recent = m_history.record(ProcessFailureHistory::Clock::now());
    ProcessFailurePlan const plan = plan_for_process_failure(
        failure, ShownPage { m_last_url, m_setup.start_url, hosted_origin() }, recent);
    log("process failed under " + (m_last_url.empty() ? std::string("no page") : m_last_url) + " ("
        + process_failure_kind_name(failure) + ": " + detail + "): " + process_recovery_name(plan.recovery)
        + (plan.recovery == ProcessRecovery::CarryOn ? "" : ", " + plan.url));

    switch (plan.web_view) {
    case WebViewRecovery::MakeNew: {
        // The runtime has closed the web view and released its handlers: nothing more is
        // asked of it, and the new one is made once this event has returned.
        m_failed_token.reset();
        m_starting_token.reset();
        m_completed_token.reset();
        detach();
        if (m_setup.renew_web_view)
            post_task([renew = m_setup.renew_web_view, plan] { renew(plan); });
        return S_OK;
    }
    case WebViewRecovery::Keep:
        break;
    }
    if (plan.recovery == ProcessRecovery::AskWaitOrReload) {
        // Asked from the message loop, not inside the runtime's event.
        std::weak_ptr<ProcessFailures*> self = m_self;
        post_task([self] {
            if (auto alive = self.lock())
                (*alive)->ask_wait_or_reload();
        });
        return S_OK;
    }
    carry_out(plan);
    return S_OK;
}

void ProcessFailures::carry_out(ProcessFailurePlan const& plan)
{
    if (!m_webview)
        return;
    switch (plan.recovery) {
    case ProcessRecovery::ReloadNow: {
        std::wstring const url = to_wide(plan.url);
        m_webview->Navigate(url.c_str());
        return;
    }
    case ProcessRecovery::ShowPageThenReload: {
        show_stopped_page(AutomaticRetry::Yes, plan.url);
        std::weak_ptr<ProcessFailures*> self = m_self;
        m_reload_timer.start(plan.pause, [self] {
            auto alive = self.lock();
            if (!alive || !(*alive)->m_webview || !(*alive)->m_stopped_page_on_show)
                return;
            (*alive)->log("loading " + (*alive)->m_stopped_url + " again");
            std::wstring const url = to_wide((*alive)->m_stopped_url);
            (*alive)->m_webview->Navigate(url.c_str());
        });
        return;
    }
    case ProcessRecovery::ShowPageAndStop:
        show_stopped_page(AutomaticRetry::No, plan.url);
        return;
    case ProcessRecovery::AskWaitOrReload:
    case ProcessRecovery::CarryOn:
        return;
    }
}

bool ProcessFailures::reload()
{
    if (!m_webview || !(m_stopped_page_on_show || m_stopped_page_coming))
        return false;
    std::wstring const url = to_wide(m_stopped_url);
    m_webview->Navigate(url.c_str());
    return true;
}

void ProcessFailures::show_stopped_page(AutomaticRetry retry, std::string const& url)
{
    // Shown from a string: a document of its own (about:blank) that can call nothing of the
    // host's; its button opens the lost page again.
    m_stopped_url = url;
    m_stopped_page_coming = true;
    m_stopped_page_on_show = false;
    std::wstring const html = to_wide(page_stopped_html(retry, url, user_ui_language()));
    m_webview->NavigateToString(html.c_str());
}

void ProcessFailures::ask_wait_or_reload()
{
    // The runtime reports an unresponsive page every few seconds: one question at a time, and
    // after "wait", none until the page has had its time again.
    auto const now = std::chrono::steady_clock::now();
    if (m_asking || !m_webview || (m_waited_since && now - *m_waited_since < unresponsive_patience))
        return;
    m_asking = true;
    UiTexts const& texts = ui_texts(user_ui_language());
    std::wstring const reload = L"&" + to_wide(texts.reload);
    std::wstring const wait = L"&" + to_wide(texts.wait);
    // The dialog runs a message loop of its own, in which the window (and this) may go.
    std::weak_ptr<ProcessFailures*> self = m_self;
    bool const reload_chosen = ask_question(m_setup.window,
        Question {
            .title = m_setup.program_name,
            .question = texts.page_unresponsive_question,
            .detail = texts.page_unresponsive_detail,
            .agree = reload.c_str(),
            // Waiting is the default, as it is for Escape and the close box.
            .refuse = wait.c_str(),
        });
    if (self.expired())
        return;
    m_asking = false;
    if (reload_chosen && m_webview) {
        log("the user chose to reload the page that does not respond");
        m_waited_since.reset();
        m_webview->Reload();
        return;
    }
    log("the user chose to wait for the page");
    m_waited_since = std::chrono::steady_clock::now();
}

void ProcessFailures::log(std::string const& line) const
{
    // The shell's diagnostic log, which nothing shows unless a debugger listens.
    std::wstring const text = L"orbelwick: " + to_wide(line) + L"\n";
    OutputDebugStringW(text.c_str());
}

}
