#include "shell/gtk/failed_loads.h"

#include "shell/desktop/failure_pages.h"
#include "shell/desktop/retry_after.h"
#include "shell/desktop/retry_schedule.h"
#include "shell/gtk/network_watch.h"
#include "shell/gtk/service_probe.h"
#include "shell/gtk/sign_in_prompt.h"
#include "shell/gtk/signal_connection.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/web_origin.h"

#include <libsoup/soup.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace orbelwick {

namespace {

constexpr char const* failed_loads_key = "orbelwick-failed-loads";
// The script world of the shell's own scripts in its failure page. What runs there (the
// buttons' listeners, the status line's updates) and the message handler that only exists
// there are out of reach of every page's own scripts, the failure page's included: its
// document has the failed page's origin, which other pages of that site share.
constexpr char const* page_world = "orbelwick-failure-page";
constexpr char const* page_message_handler = "orbelwickFailurePage";

FailedPage failed_page_of(char const* uri)
{
    std::optional<std::string> const origin = origin_of_uri(uri ? uri : "");
    if (!origin)
        return FailedPage::NotAWebPage;
    return *origin == hosted_origin() ? FailedPage::HostedApplication : FailedPage::OtherWebSite;
}

// The reason as the diagnostic log names it.
char const* reason_name(FailureReason reason)
{
    switch (reason) {
    case FailureReason::NoConnection:
        return "no connection";
    case FailureReason::NotAnswering:
        return "not answering";
    case FailureReason::SecureConnectionFailed:
        return "secure connection failed";
    }
    return "";
}

// The shell's diagnostic log (GLib's debug messages), which nothing shows by default.
template<typename... Args> void log_debug(char const* format, Args... args)
{
    g_log("orbelwick", G_LOG_LEVEL_DEBUG, format, args...);
}

std::optional<std::chrono::seconds> asked_wait(std::optional<std::string> const& retry_after)
{
    if (!retry_after)
        return std::nullopt;
    return retry_after_wait(*retry_after, std::chrono::system_clock::now());
}

// One web view's failed load and its tries in the background.
class FailedLoads {
public:
    explicit FailedLoads(WebKitWebView* view)
        : m_view(view)
        , m_language(system_ui_language())
    {
        g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
        g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), this);
        g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), this);
        WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
        if (manager
            && webkit_user_content_manager_register_script_message_handler_in_world(
                manager, page_message_handler, page_world)) {
            std::string const signal = std::string("script-message-received::") + page_message_handler;
            m_page_messages = std::make_unique<SignalConnection>(
                manager, signal.c_str(), G_CALLBACK(on_page_message), this);
        }
    }

    ~FailedLoads()
    {
        stop_retrying();
        cancel_answer_check();
    }
    FailedLoads(FailedLoads const&) = delete;
    FailedLoads& operator=(FailedLoads const&) = delete;

private:
    // Where the view stands with its failed load.
    enum class Showing {
        // A page of its own, or WebKit's.
        OtherPage,
        // The "can't reach" page has been asked for and has not been committed yet.
        FailurePageComing,
        FailurePage,
        // The site's own page of a service error, to be replaced once the service is back.
        ServiceErrorPage,
    };

    static gboolean on_load_failed(
        WebKitWebView* view, WebKitLoadEvent, char* failing_uri, GError* error, gpointer self)
    {
        try {
            auto* loads = static_cast<FailedLoads*>(self);
            FailedPage const page = failed_page_of(failing_uri);
            LoadFailurePlan const plan
                = plan_for_load_failure(load_failure_kind_of(error), page, current_network_state());
            loads->m_own_navigation = false;
            switch (plan.page) {
            case FailurePage::EngineOwn:
                return FALSE;
            case FailurePage::Certificate:
                return show_certificate_failure(view, failing_uri);
            case FailurePage::Unreachable:
                loads->show_failure_page(
                    plan, page, failing_uri ? failing_uri : "", error ? error->message : "", std::nullopt);
                return TRUE;
            }
            return FALSE;
        } catch (...) {
            return FALSE;
        }
    }

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self)
    {
        try {
            auto* loads = static_cast<FailedLoads*>(self);
            char const* uri = webkit_web_view_get_uri(view);
            switch (event) {
            case WEBKIT_LOAD_COMMITTED:
                loads->committed(uri);
                break;
            case WEBKIT_LOAD_FINISHED:
                loads->finished(uri);
                break;
            case WEBKIT_LOAD_STARTED:
            case WEBKIT_LOAD_REDIRECTED:
                break;
            }
        } catch (...) {
        }
    }

    // A navigation of the shell's own (the failure page, or the page once it is back) leaves
    // a page whose leave handler the user has either answered already (the reload or link
    // that failed) or never asked for: the leave prompt is asked once per user action.
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self)
    {
        auto* loads = static_cast<FailedLoads*>(self);
        if (!loads->m_own_navigation
            || webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
            return FALSE;
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        log_debug("leave prompt of the page left for %s: not asked again", loads->m_failed_uri.c_str());
        return TRUE;
    }

    static void on_page_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self)
    {
        try {
            JSCValue* value = webkit_javascript_result_get_js_value(result);
            if (!value || !jsc_value_is_string(value))
                return;
            std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value), g_free);
            if (std::optional<FailurePageRequest> const request
                = failure_page_request_of(text ? text.get() : ""))
                static_cast<FailedLoads*>(self)->page_asked(*request);
        } catch (...) {
        }
    }

    static void on_view_destroyed(WebKitWebView*, gpointer self)
    {
        auto* loads = static_cast<FailedLoads*>(self);
        loads->m_view = nullptr;
        loads->stop_retrying();
        loads->cancel_answer_check();
    }

    void committed(char const* uri)
    {
        m_own_navigation = false;
        cancel_answer_check();
        if (m_showing == Showing::FailurePageComing && uri && m_failed_uri == uri) {
            m_showing = Showing::FailurePage;
            log_debug("can't-reach page on show for %s", m_failed_uri.c_str());
            return;
        }
        // Another page has arrived: the failed load is behind us (unless this one turns out
        // to be a service error, see finished()).
        m_showing = Showing::OtherPage;
        m_stopped_by_user = false;
        stop_retrying();
    }

    void finished(char const* uri)
    {
        switch (m_showing) {
        case Showing::FailurePage:
            // The buttons work from now on, and the status line says how things stand.
            run_in_page(failure_page_buttons_script("function(m){window.webkit.messageHandlers."
                + std::string(page_message_handler) + ".postMessage(m);}"));
            show_status();
            return;
        case Showing::OtherPage:
            check_answer(uri);
            return;
        case Showing::FailurePageComing:
        case Showing::ServiceErrorPage:
            return;
        }
    }

    // A hosted application's page that the server answered with a service error: our page
    // when it sent none of its own, its page otherwise, and tries in the background either
    // way. Any other answer ends the failures in a row.
    void check_answer(char const* uri)
    {
        FailedPage const page = failed_page_of(uri);
        WebKitWebResource* resource = webkit_web_view_get_main_resource(m_view);
        WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
        int const status = response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
        if (page != FailedPage::HostedApplication || !is_service_error(status)) {
            m_schedule.reset();
            return;
        }
        std::optional<std::string> retry_after;
        bool said_empty = false;
        if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
            if (char const* value = soup_message_headers_get_one(headers, "Retry-After"))
                retry_after = value;
            // The engine hands the document's data, not the answer's: an answer that says it
            // has no body has none.
            said_empty = soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH
                && soup_message_headers_get_content_length(headers) == 0;
        }
        AnswerCheck check { this, nullptr, uri ? uri : "", status, std::move(retry_after) };
        if (said_empty) {
            service_error_answered(check, AnswerBody::Empty);
            return;
        }
        // Otherwise whether the answer had a body decides; it is known once its data is in.
        m_answer_check = g_cancellable_new();
        check.cancellable = G_CANCELLABLE(g_object_ref(m_answer_check));
        webkit_web_resource_get_data(
            resource, m_answer_check, on_answer_data, new AnswerCheck(std::move(check)));
    }

    struct AnswerCheck {
        FailedLoads* loads;
        GCancellable* cancellable;
        std::string uri;
        int status;
        std::optional<std::string> retry_after;
    };

    static void on_answer_data(GObject* resource, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<AnswerCheck> check(static_cast<AnswerCheck*>(data));
        gsize length = 0;
        GError* error = nullptr;
        guchar* bytes
            = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result, &length, &error);
        g_free(bytes);
        if (error)
            g_error_free(error);
        bool const cancelled = g_cancellable_is_cancelled(check->cancellable);
        g_object_unref(check->cancellable);
        if (cancelled)
            return;
        try {
            check->loads->cancel_answer_check();
            check->loads->service_error_answered(
                *check, length == 0 ? AnswerBody::Empty : AnswerBody::NotEmpty);
        } catch (...) {
        }
    }

    void service_error_answered(AnswerCheck const& check, AnswerBody body)
    {
        if (!m_view || m_showing != Showing::OtherPage)
            return;
        FailedPage const page = FailedPage::HostedApplication;
        LoadFailurePlan const plan = plan_for_load_failure(
            load_failure_kind_of_answer(check.status, body), page, current_network_state());
        std::string const what = "HTTP " + std::to_string(check.status);
        switch (plan.page) {
        case FailurePage::Unreachable:
            show_failure_page(plan, page, check.uri, what.c_str(), asked_wait(check.retry_after));
            return;
        case FailurePage::EngineOwn:
            if (plan.retry == AutomaticRetry::No)
                return;
            m_failed_uri = check.uri;
            m_showing = Showing::ServiceErrorPage;
            log_debug("%s answered %s with its own page, kept on show: next try in %lld s", check.uri.c_str(),
                what.c_str(),
                static_cast<long long>(wait_for_next_try(asked_wait(check.retry_after)).count()));
            return;
        case FailurePage::Certificate:
            return;
        }
    }

    void show_failure_page(LoadFailurePlan const& plan, FailedPage page, std::string const& failing_uri,
        char const* what, std::optional<std::chrono::seconds> server_asked)
    {
        stop_retrying();
        m_failed_uri = failing_uri;
        m_showing = Showing::FailurePageComing;
        switch (plan.retry) {
        case AutomaticRetry::Yes: {
            std::chrono::seconds const wait = wait_for_next_try(server_asked);
            log_debug("could not load %s (%s): can't-reach page shown (%s), next try in %lld s",
                m_failed_uri.c_str(), what, reason_name(plan.reason), static_cast<long long>(wait.count()));
            break;
        }
        case AutomaticRetry::No:
            m_schedule.reset();
            log_debug("could not load %s (%s): can't-reach page shown (%s), no automatic retry",
                m_failed_uri.c_str(), what, reason_name(plan.reason));
            break;
        }
        std::string const html
            = unreachable_page_html(plan.reason, page, plan.retry, m_failed_uri, m_language, m_status);
        m_own_navigation = true;
        webkit_web_view_load_alternate_html(m_view, html.c_str(), m_failed_uri.c_str(), nullptr);
    }

    // Counts a failure and sets the next try going (unless the user stopped them); returns
    // the wait before it.
    std::chrono::seconds wait_for_next_try(std::optional<std::chrono::seconds> server_asked)
    {
        std::chrono::seconds const wait = m_schedule.next_wait(server_asked);
        if (m_stopped_by_user) {
            m_status = { RetryStatus::State::Stopped, wait };
            return wait;
        }
        m_status = { RetryStatus::State::Waiting, wait };
        if (m_retry_source != 0)
            g_source_remove(m_retry_source);
        m_retry_source = g_timeout_add_seconds(static_cast<guint>(wait.count()), on_retry_time, this);
        if (!m_network_watch)
            m_network_watch = std::make_unique<NetworkWatch>([this] { network_back(); });
        return wait;
    }

    static gboolean on_retry_time(gpointer self)
    {
        auto* loads = static_cast<FailedLoads*>(self);
        loads->m_retry_source = 0;
        try {
            log_debug("trying %s again", loads->m_failed_uri.c_str());
            loads->try_in_background();
        } catch (...) {
        }
        return G_SOURCE_REMOVE;
    }

    void network_back()
    {
        if (!waiting_for_the_page() || m_stopped_by_user)
            return;
        log_debug("the network is back: trying %s again", m_failed_uri.c_str());
        m_schedule.reset();
        try_in_background();
    }

    void page_asked(FailurePageRequest request)
    {
        if (m_showing != Showing::FailurePage)
            return;
        switch (request) {
        case FailurePageRequest::TryAgain:
            log_debug("the user asked to try %s again", m_failed_uri.c_str());
            try_in_background();
            return;
        case FailurePageRequest::ToggleAutomaticRetries:
            m_stopped_by_user = !m_stopped_by_user;
            if (m_stopped_by_user) {
                log_debug("automatic retries of %s stopped", m_failed_uri.c_str());
                stop_retrying();
                m_status = { RetryStatus::State::Stopped, m_status.wait };
                show_status();
            } else {
                log_debug("automatic retries of %s started", m_failed_uri.c_str());
                try_in_background();
            }
            return;
        }
    }

    bool waiting_for_the_page() const
    {
        return m_view
            && (m_showing == Showing::FailurePageComing || m_showing == Showing::FailurePage
                || m_showing == Showing::ServiceErrorPage);
    }

    // One request off the view: the page on show stays until the server answers again.
    void try_in_background()
    {
        if (!waiting_for_the_page())
            return;
        if (m_retry_source != 0) {
            g_source_remove(m_retry_source);
            m_retry_source = 0;
        }
        if (m_showing != Showing::FailurePageComing && webkit_web_view_is_loading(m_view)) {
            // A load is on its way already (a reload, a link): its end decides. Should it end
            // without either, the next try still comes.
            wait_for_next_try(std::nullopt);
            return;
        }
        if (!m_stopped_by_user)
            m_status = { RetryStatus::State::Trying, m_status.wait };
        show_status();
        m_probe.start(m_failed_uri, [this](ProbeAnswer answer) { tried(std::move(answer)); });
    }

    void tried(ProbeAnswer answer)
    {
        if (!waiting_for_the_page())
            return;
        if (try_found_page_back(answer.kind)) {
            log_debug("%s answers again: loading it", m_failed_uri.c_str());
            m_own_navigation = true;
            webkit_web_view_load_uri(m_view, m_failed_uri.c_str());
            return;
        }
        std::chrono::seconds const wait = wait_for_next_try(asked_wait(answer.retry_after));
        log_debug("still no answer from %s: next try in %lld s", m_failed_uri.c_str(),
            static_cast<long long>(wait.count()));
        show_status();
    }

    // The status line of the failure page on show, updated in place.
    void show_status()
    {
        if (m_showing == Showing::FailurePage)
            run_in_page(retry_status_script(m_status, m_language));
    }

    void run_in_page(std::string const& script)
    {
        if (m_view)
            webkit_web_view_evaluate_javascript(
                m_view, script.c_str(), -1, page_world, nullptr, nullptr, on_page_script_done, nullptr);
    }

    static void on_page_script_done(GObject* view, GAsyncResult* result, gpointer)
    {
        GError* error = nullptr;
        if (JSCValue* value
            = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
            g_object_unref(value);
        if (error) {
            log_debug("the failure page's script failed: %s", error->message);
            g_error_free(error);
        }
    }

    void stop_retrying()
    {
        if (m_retry_source != 0) {
            g_source_remove(m_retry_source);
            m_retry_source = 0;
        }
        m_probe.cancel();
        m_network_watch.reset();
    }

    void cancel_answer_check()
    {
        if (!m_answer_check)
            return;
        g_cancellable_cancel(m_answer_check);
        g_object_unref(m_answer_check);
        m_answer_check = nullptr;
    }

    // Null once the view is being destroyed.
    WebKitWebView* m_view;
    UiLanguage m_language;
    Showing m_showing { Showing::OtherPage };
    std::string m_failed_uri;
    RetrySchedule m_schedule;
    RetryStatus m_status;
    bool m_stopped_by_user { false };
    // A navigation of ours is on its way (see on_script_dialog).
    bool m_own_navigation { false };
    guint m_retry_source { 0 };
    ServiceProbe m_probe;
    // Only while a try is due.
    std::unique_ptr<NetworkWatch> m_network_watch;
    GCancellable* m_answer_check { nullptr };
    std::unique_ptr<SignalConnection> m_page_messages;
};

}

LoadFailureKind load_failure_kind_of(GError const* error)
{
    if (!error)
        return LoadFailureKind::NotANetworkFailure;
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
        case WEBKIT_NETWORK_ERROR_FAILED:
        case WEBKIT_NETWORK_ERROR_TRANSPORT:
            return LoadFailureKind::OtherNetworkFailure;
        case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
        case WEBKIT_NETWORK_ERROR_CANCELLED:
        case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
        default:
            return LoadFailureKind::NotANetworkFailure;
        }
    }
    if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR
        || error->domain == WEBKIT_DOWNLOAD_ERROR)
        return LoadFailureKind::NotANetworkFailure;
    if (error->domain == G_RESOLVER_ERROR)
        return LoadFailureKind::HostNotFound;
    if (error->domain == G_TLS_ERROR) {
        return error->code == G_TLS_ERROR_BAD_CERTIFICATE ? LoadFailureKind::CertificateRejected
                                                          : LoadFailureKind::SecureConnectionFailed;
    }
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_HOST_NOT_FOUND:
            return LoadFailureKind::HostNotFound;
        case G_IO_ERROR_NETWORK_UNREACHABLE:
            return LoadFailureKind::NoNetwork;
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_HOST_UNREACHABLE:
            return LoadFailureKind::ConnectionRefused;
        case G_IO_ERROR_CONNECTION_CLOSED:
        case G_IO_ERROR_NOT_CONNECTED:
            return LoadFailureKind::ConnectionLost;
        // The network layer gives up on a server that accepts the connection but never
        // completes the handshake with "cancelled" (WebKit's own cancelling is its network
        // error above).
        case G_IO_ERROR_TIMED_OUT:
        case G_IO_ERROR_CANCELLED:
            return LoadFailureKind::TimedOut;
        default:
            return LoadFailureKind::OtherNetworkFailure;
        }
    }
    // The HTTP library's own errors (a malformed answer, too many redirects) and whatever
    // else the network layer reports.
    return LoadFailureKind::OtherNetworkFailure;
}

void recover_failed_loads(WebKitWebView* view)
{
    g_object_set_data_full(G_OBJECT(view), failed_loads_key, new FailedLoads(view),
        [](gpointer loads) { delete static_cast<FailedLoads*>(loads); });
}

}
