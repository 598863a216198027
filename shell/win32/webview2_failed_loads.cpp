#include "shell/win32/webview2_failed_loads.h"

#include "content/app_origin.h"
#include "shell/desktop/failure_pages.h"
#include "shell/desktop/retry_after.h"
#include "shell/desktop/site_origin.h"
#include "shell/win32/hosted_site.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/user_language.h"
#include "shell/win32/wide_text.h"

#include <algorithm>
#include <utility>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using NavigationStartingHandler = Callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
    ICoreWebView2NavigationStartingEventArgs*>;
using NavigationCompletedHandler = Callback<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
    ICoreWebView2NavigationCompletedEventArgs*>;
using WebMessageReceivedHandler = Callback<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
    ICoreWebView2WebMessageReceivedEventArgs*>;

// How the page's buttons reach the host: its web messages, which only the page on show can
// send (the page shown from a string runs no script but the host's).
constexpr std::string_view post_to_host = "function(m){window.chrome.webview.postMessage(m);}";

using DownloadStartingHandler = Callback<ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
    ICoreWebView2DownloadStartingEventArgs*>;

// An http or https page: one that a server answers. The program's own app origin is one on
// Windows, but never a page that fails to reach its server.
bool is_web_page(std::string const& url) { return web_origin_of(url).has_value(); }

FailedPage failed_page_of(std::string const& url)
{
    std::optional<std::string> const origin = web_origin_of(url);
    if (!origin || app_origin_of_url(url))
        return FailedPage::NotAWebPage;
    return *origin == hosted_origin() ? FailedPage::HostedApplication : FailedPage::OtherWebSite;
}

// The answer's HTTP status, from the runtime versions that report it.
std::optional<int> http_status_of(ICoreWebView2NavigationCompletedEventArgs* args)
{
    auto const args2 = ComPtr<ICoreWebView2NavigationCompletedEventArgs>::retain(args)
                           .query<ICoreWebView2NavigationCompletedEventArgs2>(iid_navigation_completed_args2);
    int status = 0;
    if (!args2 || FAILED(args2->get_HttpStatusCode(&status)))
        return std::nullopt;
    return status;
}

// How long a service error answer waits for its body before it counts as one with a page:
// the runtime hands the body over soon after the answer, in no fixed order with the
// navigation's end.
constexpr std::chrono::milliseconds service_answer_wait { 1500 };

}

LoadFailureKind load_failure_kind_of(WebErrorStatus status, std::optional<int> http_status)
{
    // Any HTTP answer is the site's own, whatever the runtime thinks of it (a 4xx, or a page
    // that stopped its own loading).
    if (http_status && *http_status != 0)
        return LoadFailureKind::ServerAnswered;
    switch (status) {
    case WebErrorStatus::HostNameNotResolved:
        return LoadFailureKind::HostNotFound;
    case WebErrorStatus::Disconnected:
        return LoadFailureKind::NoNetwork;
    case WebErrorStatus::CannotConnect:
    case WebErrorStatus::ServerUnreachable:
        return LoadFailureKind::ConnectionRefused;
    case WebErrorStatus::ConnectionAborted:
    case WebErrorStatus::ConnectionReset:
        return LoadFailureKind::ConnectionLost;
    case WebErrorStatus::Timeout:
        return LoadFailureKind::TimedOut;
    case WebErrorStatus::CertificateCommonNameIsIncorrect:
    case WebErrorStatus::CertificateExpired:
    case WebErrorStatus::ClientCertificateContainsErrors:
    case WebErrorStatus::CertificateRevoked:
    case WebErrorStatus::CertificateIsInvalid:
        return LoadFailureKind::CertificateRejected;
    // Stopped, replaced, or waiting for the user's credentials: the runtime's own handling.
    case WebErrorStatus::OperationCanceled:
    case WebErrorStatus::ValidAuthenticationCredentialsRequired:
    case WebErrorStatus::ValidProxyAuthenticationRequired:
        return LoadFailureKind::NotANetworkFailure;
    case WebErrorStatus::ErrorHttpInvalidServerResponse:
    case WebErrorStatus::RedirectFailed:
    case WebErrorStatus::UnexpectedError:
        return LoadFailureKind::OtherNetworkFailure;
    case WebErrorStatus::Unknown:
        // Without the HTTP status, an unknown failure may be a server's error answer.
        return http_status ? LoadFailureKind::OtherNetworkFailure : LoadFailureKind::NotANetworkFailure;
    }
    // A status of a later runtime.
    return LoadFailureKind::OtherNetworkFailure;
}

NavigationEnding navigation_ending_of(WebErrorStatus status, std::optional<int> http_status)
{
    return status == WebErrorStatus::ConnectionAborted && http_status.value_or(0) == 0
        ? NavigationEnding::AbortedWithoutAnswer
        : NavigationEnding::Other;
}

FailedLoads::FailedLoads()
    : m_self(std::make_shared<FailedLoads*>(this))
{
}

FailedLoads::~FailedLoads()
{
    detach();
    m_self.reset();
}

void FailedLoads::attach(ComPtr<ICoreWebView2> webview)
{
    detach();
    if (!webview)
        return;
    m_webview = std::move(webview);
    std::weak_ptr<FailedLoads*> self = m_self;
    EventToken token {};
    auto starting = NavigationStartingHandler::make(iid_navigation_starting_handler,
        [self](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->on_navigation_starting(args) : S_OK;
        });
    if (SUCCEEDED(m_webview->add_NavigationStarting(starting.get(), &token)))
        m_starting_token = token;
    auto completed = NavigationCompletedHandler::make(iid_navigation_completed_handler,
        [self](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->on_navigation_completed(args) : S_OK;
        });
    if (SUCCEEDED(m_webview->add_NavigationCompleted(completed.get(), &token)))
        m_completed_token = token;
    auto messages = WebMessageReceivedHandler::make(iid_web_message_received_handler,
        [self](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->on_web_message(args) : S_OK;
        });
    if (SUCCEEDED(m_webview->add_WebMessageReceived(messages.get(), &token)))
        m_message_token = token;
    // Runtimes without DownloadStarting have no navigation that becomes a download for the
    // host to see: their aborted navigations wait in vain and then count as failures.
    m_service_answers.attach(
        m_webview,
        [this](std::wstring_view url) {
            if (m_awaited_answer && requested_part(m_awaited_answer->url) == url)
                return true;
            for (auto const& [id, address] : m_navigations) {
                if (requested_part(address) == url)
                    return true;
            }
            return false;
        },
        [this](std::wstring const& url) { service_answer_known(url); });
    if ((m_webview4 = m_webview.query<ICoreWebView2_4>(iid_webview4))) {
        auto downloads = DownloadStartingHandler::make(iid_download_starting_handler,
            [self](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                auto alive = self.lock();
                return alive ? (*alive)->on_download_starting(args) : S_OK;
            });
        if (SUCCEEDED(m_webview4->add_DownloadStarting(downloads.get(), &token)))
            m_download_token = token;
    }
}

void FailedLoads::detach()
{
    if (m_webview && m_starting_token)
        m_webview->remove_NavigationStarting(*m_starting_token);
    if (m_webview && m_completed_token)
        m_webview->remove_NavigationCompleted(*m_completed_token);
    if (m_webview && m_message_token)
        m_webview->remove_WebMessageReceived(*m_message_token);
    if (m_webview4 && m_download_token)
        m_webview4->remove_DownloadStarting(*m_download_token);
    m_starting_token.reset();
    m_completed_token.reset();
    m_message_token.reset();
    m_download_token.reset();
    m_awaited_download.reset();
    m_download_wait.stop();
    m_awaited_answer.reset();
    m_answer_wait.stop();
    m_service_answers.detach();
    m_service_page = false;
    stop_retrying();
    m_navigations.clear();
    m_download_before_end.reset();
    m_failure_page = false;
    m_failed_url.clear();
    m_schedule.reset();
    m_webview4.reset();
    m_webview.reset();
}

bool FailedLoads::reload()
{
    if (!m_webview || !m_failure_page)
        return false;
    m_webview->Navigate(m_failed_url.c_str());
    return true;
}

HRESULT FailedLoads::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    BOOL cancelled = FALSE;
    UINT64 id = 0;
    TaskMemString uri;
    if (FAILED(args->get_NavigationId(&id)) || FAILED(args->get_Uri(uri.put())))
        return S_OK;
    args->get_Cancel(&cancelled);
    // The top-level document has one navigation at a time: a new one replaces any other.
    // A navigation cancelled here (by the program's own rules, which come first) goes nowhere
    // and is no load failure: its end is not looked at.
    if (!cancelled) {
        m_navigations.clear();
        m_navigations[id] = uri.text();
        // The failed one that waited for its download is no longer what the window shows next.
        m_awaited_download.reset();
        m_download_wait.stop();
        m_awaited_answer.reset();
        m_answer_wait.stop();
        m_service_answers.forget();
    }
    return S_OK;
}

HRESULT FailedLoads::on_navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    UINT64 id = 0;
    args->get_NavigationId(&id);
    auto const found = m_navigations.find(id);
    if (found == m_navigations.end())
        return S_OK;
    std::wstring const url = std::move(found->second);
    m_navigations.erase(found);
    std::string const address = to_utf8(url);

    BOOL success = FALSE;
    int status = 0;
    args->get_IsSuccess(&success);
    args->get_WebErrorStatus(&status);
    WebErrorStatus const error = static_cast<WebErrorStatus>(status);
    std::optional<int> const http_status = http_status_of(args);
    if (http_status && is_service_error(*http_status)
        && failed_page_of(address) == FailedPage::HostedApplication) {
        await_service_answer(url, *http_status);
        return S_OK;
    }
    LoadFailureKind const kind
        = success ? LoadFailureKind::ServerAnswered : load_failure_kind_of(error, http_status);
    // Documented order: the download starts after the navigation ends; should a runtime start
    // it first, it still counts.
    DownloadOfTheAddress const download = std::exchange(m_download_before_end, std::nullopt) == id
        ? DownloadOfTheAddress::Started
        : DownloadOfTheAddress::NotYet;
    if (kind == LoadFailureKind::ServerAnswered) {
        // A page of a server is on show now (the page shown from a string is none).
        if (is_web_page(address)) {
            forget_failure();
        } else if (m_failure_page && success) {
            // The "can't reach" page is on show: its buttons work from now on.
            run_in_page(failure_page_buttons_script(post_to_host));
        }
        return S_OK;
    }
    switch (judge_failed_navigation(
        kind, navigation_ending_of(error, http_status), CancelledByUs::No, download)) {
    case FailedNavigationVerdict::NotALoadFailure:
        return S_OK;
    case FailedNavigationVerdict::WaitForDownload:
        m_awaited_download = AwaitedDownload { .url = url, .kind = kind };
        m_download_wait.start(std::chrono::duration_cast<std::chrono::milliseconds>(download_start_wait),
            [this] { download_wait_passed(); });
        return S_OK;
    case FailedNavigationVerdict::LoadFailure:
        take_failure(kind, url);
        return S_OK;
    }
    return S_OK;
}

HRESULT FailedLoads::on_download_starting(ICoreWebView2DownloadStartingEventArgs* args)
{
    if (!args)
        return S_OK;
    ComPtr<ICoreWebView2DownloadOperation> operation;
    TaskMemString uri;
    if (FAILED(args->get_DownloadOperation(operation.put())) || !operation
        || FAILED(operation->get_Uri(uri.put())))
        return S_OK;
    if (!m_awaited_download) {
        for (auto const& [id, url] : m_navigations) {
            if (requested_part(url) == requested_part(uri.text()))
                m_download_before_end = id;
        }
        return S_OK;
    }
    if (requested_part(uri.text()) != requested_part(m_awaited_download->url))
        return S_OK;
    // Whatever becomes of the download now (saved, refused, cancelled, interrupted), the
    // navigation was no failure to reach the server.
    AwaitedDownload const awaited = *std::exchange(m_awaited_download, std::nullopt);
    m_download_wait.stop();
    if (judge_failed_navigation(awaited.kind, NavigationEnding::AbortedWithoutAnswer, CancelledByUs::No,
            DownloadOfTheAddress::Started)
        == FailedNavigationVerdict::NotALoadFailure) {
        // A try from our page that the server answered with a file: it answers again, so no
        // more tries (the page stays until the user goes elsewhere).
        if (m_failure_page && requested_part(awaited.url) == requested_part(m_failed_url))
            forget_failure();
    }
    return S_OK;
}

void FailedLoads::download_wait_passed()
{
    if (!m_awaited_download)
        return;
    AwaitedDownload const awaited = *std::exchange(m_awaited_download, std::nullopt);
    if (judge_failed_navigation(awaited.kind, NavigationEnding::AbortedWithoutAnswer, CancelledByUs::No,
            DownloadOfTheAddress::NotWithinTheWait)
        == FailedNavigationVerdict::LoadFailure)
        take_failure(awaited.kind, awaited.url);
}

void FailedLoads::take_failure(LoadFailureKind kind, std::wstring const& url)
{
    FailedPage const page = failed_page_of(to_utf8(url));
    LoadFailurePlan const plan = plan_for_load_failure(kind, page, current_network_state());
    switch (plan.page) {
    case FailurePage::EngineOwn:
        return;
    case FailurePage::Certificate:
        // The certificate page takes over (webview2_certificate_errors.h); only the user's
        // Try again verifies the certificate anew.
        forget_failure();
        return;
    case FailurePage::Unreachable:
        show_failure_page(plan, page, url);
        return;
    }
}

void FailedLoads::await_service_answer(std::wstring const& url, int http_status)
{
    m_awaited_answer = AwaitedAnswer { .url = url, .http_status = http_status };
    std::optional<ServiceErrorAnswer> const answer = m_service_answers.answer_to(url);
    if (!m_service_answers.attached() || (answer && answer->body)) {
        take_service_error();
        return;
    }
    m_answer_wait.start(service_answer_wait, [this] { take_service_error(); });
}

void FailedLoads::service_answer_known(std::wstring const& url)
{
    if (m_awaited_answer && requested_part(m_awaited_answer->url) == url)
        take_service_error();
}

void FailedLoads::take_service_error()
{
    if (!m_awaited_answer)
        return;
    m_answer_wait.stop();
    AwaitedAnswer const awaited = *std::exchange(m_awaited_answer, std::nullopt);
    std::optional<ServiceErrorAnswer> const answer = m_service_answers.answer_to(awaited.url);
    // Without word of the body (a runtime that does not tell, or not in time), whatever the
    // runtime shows for the answer stays and is tried again.
    AnswerBody const body = answer && answer->body ? *answer->body : AnswerBody::NotEmpty;
    std::optional<std::chrono::seconds> const asked = answer && answer->retry_after
        ? retry_after_wait(*answer->retry_after, std::chrono::system_clock::now())
        : std::nullopt;
    FailedPage const page = FailedPage::HostedApplication;
    LoadFailurePlan const plan = plan_for_load_failure(
        load_failure_kind_of_answer(awaited.http_status, body), page, current_network_state());
    if (plan.page == FailurePage::Unreachable) {
        show_failure_page(plan, page, awaited.url, asked);
        return;
    }
    if (plan.retry == AutomaticRetry::No) {
        forget_failure();
        return;
    }
    // The site's page stays on show; its address is opened again when the wait has passed.
    stop_retrying();
    m_failure_page = false;
    m_service_page = true;
    m_failed_url = awaited.url;
    m_retry_timer.start(m_schedule.next_wait(asked), [this] { retry(); });
    m_network_watch = std::make_unique<NetworkChangeWatch>([this] { network_back(); });
}

void FailedLoads::show_failure_page(LoadFailurePlan const& plan, FailedPage page, std::wstring const& url,
    std::optional<std::chrono::seconds> server_asked)
{
    stop_retrying();
    m_failure_page = true;
    m_service_page = false;
    m_failed_url = url;
    switch (plan.retry) {
    case AutomaticRetry::Yes: {
        std::chrono::seconds const wait = m_schedule.next_wait(server_asked);
        m_status = { m_stopped_by_user ? RetryStatus::State::Stopped : RetryStatus::State::Waiting, wait };
        if (!m_stopped_by_user)
            m_retry_timer.start(wait, [this] { retry(); });
        m_network_watch = std::make_unique<NetworkChangeWatch>([this] { network_back(); });
        break;
    }
    case AutomaticRetry::No:
        m_schedule.reset();
        break;
    }
    std::wstring const html = to_wide(
        unreachable_page_html(plan.reason, page, plan.retry, to_utf8(url), user_ui_language(), m_status));
    // Shown once the runtime has finished with the failed navigation, not from inside its event.
    std::weak_ptr<FailedLoads*> self = m_self;
    post_task([self, html] {
        if (auto alive = self.lock(); alive && (*alive)->m_webview && (*alive)->m_failure_page)
            (*alive)->m_webview->NavigateToString(html.c_str());
    });
}

HRESULT FailedLoads::on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args)
{
    if (!args || !m_failure_page || !m_navigations.empty())
        return S_OK;
    // Only the page shown from a string: a server's page never speaks for these buttons.
    TaskMemString source;
    TaskMemString message;
    if (FAILED(args->get_Source(source.put())) || is_web_page(to_utf8(source.text()))
        || FAILED(args->TryGetWebMessageAsString(message.put())))
        return S_OK;
    std::optional<FailurePageRequest> const request = failure_page_request_of(to_utf8(message.text()));
    if (!request)
        return S_OK;
    switch (*request) {
    case FailurePageRequest::TryAgain:
        m_retry_timer.stop();
        m_webview->Navigate(m_failed_url.c_str());
        break;
    case FailurePageRequest::ToggleAutomaticRetries:
        m_stopped_by_user = !m_stopped_by_user;
        if (m_stopped_by_user) {
            m_retry_timer.stop();
            m_status = { RetryStatus::State::Stopped, m_status.wait };
            run_in_page(retry_status_script(m_status, user_ui_language()));
        } else {
            retry();
        }
        break;
    }
    return S_OK;
}

void FailedLoads::run_in_page(std::string const& script)
{
    auto done = Callback<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>::make(
        iid_execute_script_completed_handler, [](HRESULT, LPCWSTR) { return S_OK; });
    if (m_webview)
        m_webview->ExecuteScript(to_wide(script).c_str(), done.get());
}

void FailedLoads::forget_failure()
{
    m_failure_page = false;
    m_service_page = false;
    m_stopped_by_user = false;
    m_failed_url.clear();
    m_schedule.reset();
    stop_retrying();
}

void FailedLoads::retry()
{
    if (!m_webview || (!m_failure_page && !m_service_page))
        return;
    if (!m_navigations.empty()) {
        // A navigation is on its way (the page itself, the Try-again link, a reload): its end
        // decides. Should it end without either, the next try still comes.
        m_retry_timer.start(retry_wait(std::max(m_schedule.failed_tries(), 1U)), [this] { retry(); });
        return;
    }
    m_retry_timer.stop();
    m_webview->Navigate(m_failed_url.c_str());
}

void FailedLoads::network_back()
{
    if ((!m_failure_page && !m_service_page) || (m_failure_page && m_stopped_by_user))
        return;
    m_schedule.reset();
    retry();
}

void FailedLoads::stop_retrying()
{
    m_retry_timer.stop();
    m_network_watch.reset();
}

}
