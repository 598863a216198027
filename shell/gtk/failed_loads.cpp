#include "shell/gtk/failed_loads.h"

#include "shell/desktop/failure_pages.h"
#include "shell/gtk/network_watch.h"
#include "shell/gtk/sign_in_prompt.h"
#include "shell/gtk/web_origin.h"
#include "shell/desktop/retry_schedule.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace orbelwick {

namespace {

constexpr char const* failed_loads_key = "orbelwick-failed-loads";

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

// One web view's failed load and its retries.
class FailedLoads {
public:
    explicit FailedLoads(WebKitWebView* view)
        : m_view(view)
    {
        g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
        g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), this);
    }

    ~FailedLoads() { stop_retrying(); }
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
    };

    static gboolean on_load_failed(
        WebKitWebView* view, WebKitLoadEvent, char* failing_uri, GError* error, gpointer self)
    {
        try {
            auto* loads = static_cast<FailedLoads*>(self);
            FailedPage const page = failed_page_of(failing_uri);
            LoadFailurePlan const plan
                = plan_for_load_failure(load_failure_kind_of(error), page, current_network_state());
            switch (plan.page) {
            case FailurePage::EngineOwn:
                return FALSE;
            case FailurePage::Certificate:
                return show_certificate_failure(view, failing_uri);
            case FailurePage::Unreachable:
                loads->show_failure_page(plan, page, failing_uri, error);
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
            if (event != WEBKIT_LOAD_COMMITTED)
                return;
            auto* loads = static_cast<FailedLoads*>(self);
            char const* uri = webkit_web_view_get_uri(view);
            if (loads->m_showing == Showing::FailurePageComing && uri && loads->m_failed_uri == uri) {
                loads->m_showing = Showing::FailurePage;
                return;
            }
            // Another page has arrived: the failed load is behind us.
            loads->m_showing = Showing::OtherPage;
            loads->m_schedule.reset();
            loads->stop_retrying();
        } catch (...) {
        }
    }

    static void on_view_destroyed(WebKitWebView*, gpointer self)
    {
        auto* loads = static_cast<FailedLoads*>(self);
        loads->m_view = nullptr;
        loads->stop_retrying();
    }

    void show_failure_page(
        LoadFailurePlan const& plan, FailedPage page, char const* failing_uri, GError const* error)
    {
        stop_retrying();
        m_failed_uri = failing_uri ? failing_uri : "";
        m_showing = Showing::FailurePageComing;
        std::string const html = unreachable_page_html(plan.reason, page, plan.retry, m_failed_uri);
        webkit_web_view_load_alternate_html(m_view, html.c_str(), m_failed_uri.c_str(), nullptr);

        switch (plan.retry) {
        case AutomaticRetry::Yes: {
            std::chrono::seconds const wait = m_schedule.next_wait();
            retry_after(wait);
            m_network_watch = std::make_unique<NetworkWatch>([this] { network_back(); });
            // The shell's diagnostic log (GLib's debug messages), which nothing shows by default.
            g_log("orbelwick", G_LOG_LEVEL_DEBUG,
                "could not load %s (%s): can't-reach page shown (%s), next try in %lld s",
                m_failed_uri.c_str(), error ? error->message : "", reason_name(plan.reason),
                static_cast<long long>(wait.count()));
            break;
        }
        case AutomaticRetry::No:
            m_schedule.reset();
            g_log("orbelwick", G_LOG_LEVEL_DEBUG,
                "could not load %s (%s): can't-reach page shown (%s), no automatic retry",
                m_failed_uri.c_str(), error ? error->message : "", reason_name(plan.reason));
            break;
        }
    }

    void retry_after(std::chrono::seconds wait)
    {
        if (m_retry_source != 0)
            g_source_remove(m_retry_source);
        m_retry_source = g_timeout_add(
            static_cast<guint>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()),
            on_retry_time, this);
    }

    static gboolean on_retry_time(gpointer self)
    {
        auto* loads = static_cast<FailedLoads*>(self);
        loads->m_retry_source = 0;
        try {
            loads->retry();
        } catch (...) {
        }
        return G_SOURCE_REMOVE;
    }

    void network_back()
    {
        if (m_showing != Showing::FailurePage)
            return;
        g_log("orbelwick", G_LOG_LEVEL_DEBUG, "the network is back: trying %s again", m_failed_uri.c_str());
        m_schedule.reset();
        retry();
    }

    void retry()
    {
        if (!m_view || m_showing != Showing::FailurePage)
            return;
        if (webkit_web_view_is_loading(m_view)) {
            // A load is on its way already (the Try-again link, a reload): its end decides.
            // Should it end without either, the next try still comes.
            retry_after(retry_wait(m_schedule.failed_tries()));
            return;
        }
        if (m_retry_source != 0) {
            g_source_remove(m_retry_source);
            m_retry_source = 0;
        }
        g_log("orbelwick", G_LOG_LEVEL_DEBUG, "trying %s again", m_failed_uri.c_str());
        webkit_web_view_load_uri(m_view, m_failed_uri.c_str());
    }

    void stop_retrying()
    {
        if (m_retry_source != 0) {
            g_source_remove(m_retry_source);
            m_retry_source = 0;
        }
        m_network_watch.reset();
    }

    // Null once the view is being destroyed.
    WebKitWebView* m_view;
    Showing m_showing { Showing::OtherPage };
    std::string m_failed_uri;
    RetrySchedule m_schedule;
    guint m_retry_source { 0 };
    // Only while a retry is due.
    std::unique_ptr<NetworkWatch> m_network_watch;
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
