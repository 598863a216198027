#include "shell/win32/failed_loads.h"

#include "content/app_origin.h"
#include "shell/desktop/failure_pages.h"
#include "shell/desktop/site_origin.h"
#include "shell/win32/hosted_site.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/user_language.h"
#include "shell/win32/wide_text.h"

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
    : m_recovery(user_ui_language(), TryMethod::Navigation)
    , m_self(std::make_shared<FailedLoads*>(this))
{
}

FailedLoads::~FailedLoads()
{
    detach();
    m_self.reset();
}

void FailedLoads::attach(ComPtr<ICoreWebView2> webview, HWND parent, std::function<void()> relayout)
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
    m_service_answers.attach(
        m_webview,
        [this](std::wstring_view url) {
            if (m_awaited_answer && requested_part(*m_awaited_answer) == url)
                return true;
            for (auto const& [id, address] : m_navigations) {
                if (requested_part(address) == url)
                    return true;
            }
            return false;
        },
        [this](std::wstring const& url) { service_answer_known(url); });
    // Runtimes without DownloadStarting have no navigation that becomes a download for the
    // host to see: their aborted navigations wait in vain and then count as failures.
    if ((m_webview4 = m_webview.query<ICoreWebView2_4>(iid_webview4))) {
        auto downloads = DownloadStartingHandler::make(iid_download_starting_handler,
            [self](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                auto alive = self.lock();
                return alive ? (*alive)->on_download_starting(args) : S_OK;
            });
        if (SUCCEEDED(m_webview4->add_DownloadStarting(downloads.get(), &token)))
            m_download_token = token;
    }
    m_network_watch = std::make_unique<NetworkChangeWatch>([self] {
        if (auto alive = self.lock())
            (*alive)->carry_out((*alive)->m_recovery.network_back(std::chrono::system_clock::now()));
    });
    if (parent)
        m_bar = std::make_unique<RecoveryBarWindow>(RecoveryBarWindow::Setup {
            .parent = parent,
            .relayout = std::move(relayout),
            .pressed =
                [self] {
                    if (auto alive = self.lock())
                        (*alive)->carry_out(
                            (*alive)->m_recovery.bar_button_pressed(std::chrono::system_clock::now()));
                },
        });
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
    m_retry_timer.stop();
    m_slow_timer.stop();
    m_network_watch.reset();
    m_bar.reset();
    m_navigations.clear();
    m_download_before_end.reset();
    m_recovery = LoadRecovery(user_ui_language(), TryMethod::Navigation);
    m_webview4.reset();
    m_webview.reset();
}

int FailedLoads::lay_out(RECT const& client) { return m_bar ? m_bar->lay_out(client) : 0; }

bool FailedLoads::reload()
{
    std::optional<std::string> const url = m_recovery.reload_url();
    if (!m_webview || !url)
        return false;
    m_webview->Navigate(to_wide(*url).c_str());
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
    if (cancelled)
        return S_OK;
    m_navigations.clear();
    m_navigations[id] = uri.text();
    // The failed one that waited for its download is no longer what the window shows next.
    m_awaited_download.reset();
    m_download_wait.stop();
    m_awaited_answer.reset();
    m_answer_wait.stop();
    m_service_answers.forget();
    std::string const address = to_utf8(uri.text());
    carry_out(m_recovery.load_started(address, failed_page_of(address), std::chrono::system_clock::now()));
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
    auto const now = std::chrono::system_clock::now();

    BOOL success = FALSE;
    int status = 0;
    args->get_IsSuccess(&success);
    args->get_WebErrorStatus(&status);
    WebErrorStatus const error = static_cast<WebErrorStatus>(status);
    std::optional<int> const http_status = http_status_of(args);
    if (success && !is_web_page(address)) {
        // The page shown from a string (the program's own pages are web pages on Windows).
        if (m_recovery.our_page_wanted()) {
            // The "can't reach" page is on show: its buttons work from now on.
            run_in_page(failure_page_buttons_script(post_to_host));
            carry_out(m_recovery.our_page_shown(now));
        }
        return S_OK;
    }
    // Documented order: the download starts after the navigation ends; should a runtime start
    // it first, it still counts.
    DownloadOfTheAddress const download = std::exchange(m_download_before_end, std::nullopt) == id
        ? DownloadOfTheAddress::Started
        : DownloadOfTheAddress::NotYet;
    LoadFailureKind const kind
        = success ? LoadFailureKind::ServerAnswered : load_failure_kind_of(error, http_status);
    if (kind == LoadFailureKind::ServerAnswered) {
        RecoveryCommands commands
            = m_recovery.page_answered(address, failed_page_of(address), http_status.value_or(0), now);
        if (commands.learn_answer) {
            m_awaited_answer = url;
            std::optional<ServiceErrorAnswer> const answer = m_service_answers.answer_to(url);
            if (m_service_answers.attached() && !(answer && answer->body))
                m_answer_wait.start(service_answer_wait, [this] { take_service_error(); });
        }
        carry_out(std::move(commands));
        if (m_awaited_answer && !m_answer_wait.pending())
            take_service_error();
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
        // A try from our page that the server answered with a file: it answers again (the page
        // stays until the user goes elsewhere).
        std::string const address = to_utf8(awaited.url);
        if (m_recovery.our_page_wanted()
            && requested_part(awaited.url) == requested_part(to_wide(m_recovery.failed_url())))
            carry_out(m_recovery.page_answered(
                address, failed_page_of(address), 0, std::chrono::system_clock::now()));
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
    std::string const address = to_utf8(url);
    // A certificate page (show_certificate_page) is CertificateErrors' (webview2_certificate_errors.h);
    // only the user's Try again there verifies the certificate anew.
    carry_out(m_recovery.load_failed(
        address, failed_page_of(address), kind, current_network_state(), std::chrono::system_clock::now()));
}

void FailedLoads::service_answer_known(std::wstring const& url)
{
    if (m_awaited_answer && requested_part(*m_awaited_answer) == url)
        take_service_error();
}

void FailedLoads::take_service_error()
{
    if (!m_awaited_answer)
        return;
    m_answer_wait.stop();
    std::wstring const url = *std::exchange(m_awaited_answer, std::nullopt);
    std::optional<ServiceErrorAnswer> const answer = m_service_answers.answer_to(url);
    // Without word of the body (a runtime that does not tell, or not in time), whatever the
    // runtime shows for the answer stays and is tried again.
    AnswerBody const body = answer && answer->body ? *answer->body : AnswerBody::NotEmpty;
    carry_out(m_recovery.answer_learned(body, answer ? answer->retry_after : std::nullopt,
        current_network_state(), std::chrono::system_clock::now()));
}

HRESULT FailedLoads::on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args)
{
    if (!args || !m_recovery.our_page_wanted() || !m_navigations.empty())
        return S_OK;
    // Only the page shown from a string: a server's page never speaks for these buttons.
    TaskMemString source;
    TaskMemString message;
    if (FAILED(args->get_Source(source.put())) || is_web_page(to_utf8(source.text()))
        || FAILED(args->TryGetWebMessageAsString(message.put())))
        return S_OK;
    if (std::optional<FailurePageRequest> const request = failure_page_request_of(to_utf8(message.text())))
        carry_out(m_recovery.page_request(*request, std::chrono::system_clock::now()));
    return S_OK;
}

void FailedLoads::run_in_page(std::string const& script)
{
    auto done = Callback<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>::make(
        iid_execute_script_completed_handler, [](HRESULT, LPCWSTR) { return S_OK; });
    if (m_webview)
        m_webview->ExecuteScript(to_wide(script).c_str(), done.get());
}

void FailedLoads::timer_fired(RecoveryTimer timer)
{
    carry_out(m_recovery.timer_fired(timer, !m_navigations.empty(), std::chrono::system_clock::now()));
}

void FailedLoads::carry_out(RecoveryCommands commands)
{
    if (!m_webview)
        return;
    if (commands.stop_retry_timer)
        m_retry_timer.stop();
    if (commands.start_retry_timer)
        m_retry_timer.start(*commands.start_retry_timer, [this] { timer_fired(RecoveryTimer::NextTry); });
    if (commands.stop_slow_timer)
        m_slow_timer.stop();
    if (commands.start_slow_timer)
        m_slow_timer.start(*commands.start_slow_timer, [this] { timer_fired(RecoveryTimer::SlowService); });
    if (m_bar && commands.hide_bar)
        m_bar->hide();
    if (m_bar && commands.show_bar)
        m_bar->show(*commands.show_bar);
    if (!commands.page_script.empty())
        run_in_page(commands.page_script);
    if (!commands.show_page.empty()) {
        // Shown once the runtime has finished with the failed navigation, not from inside its
        // event, and only while no later page of ours has taken its place.
        std::wstring html = to_wide(commands.show_page);
        unsigned const page = ++m_pages_asked;
        std::weak_ptr<FailedLoads*> self = m_self;
        post_task([self, page, html = std::move(html)] {
            if (auto alive = self.lock(); alive && (*alive)->m_webview && (*alive)->m_pages_asked == page
                && (*alive)->m_recovery.our_page_wanted())
                (*alive)->m_webview->NavigateToString(html.c_str());
        });
    }
    if (!commands.navigate.empty())
        m_webview->Navigate(to_wide(commands.navigate).c_str());
}

}
