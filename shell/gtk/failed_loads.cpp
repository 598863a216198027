/*
 * Gets a web view past loads that fail. WebKit's load signals, the failure page's buttons, the
 * recovery bar, the network watch, the probe and two timers each become a call on one
 * LoadRecovery, which decides, and most of the RecoveryCommands it returns are applied by
 * carry_out(). Showing the failure page is itself a load, so its commit and finish come back
 * through the same signals and are told apart by flags. Work that ends later checks that the view,
 * or its own cancellable, is still live. A separate function sorts GLib and WebKit errors into the
 * failure kinds the recovery works with.
 */
#include "shell/gtk/failed_loads.h"

#include "shell/desktop/failure_pages.h"
#include "shell/desktop/load_recovery.h"
#include "shell/gtk/network_watch.h"
#include "shell/gtk/recovery_bar.h"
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
#include <utility>

namespace orbelwick {

namespace {

constexpr char const* failed_loads_key = "orbelwick-failed-loads";
// The script world of the shell's own scripts in its failure page. What runs there (the
// buttons' listeners, the status line's updates) and the message handler that only exists
// there are out of reach of every page's own scripts, the failure page's included: its
// document has the failed page's origin, which other pages of that site share.
constexpr char const* page_world = "orbelwick-failure-page";
// The same name serves the registration, the detail of the signal and the script that posts the
// messages; if one differs, the buttons' messages do not arrive.
constexpr char const* page_message_handler = "orbelwickFailurePage";

// Sorts by whole origin, not by host alone. A null address is looked up as an empty one, since a
// std::string cannot be built from null.
FailedPage failed_page_of(char const* uri)
{
    std::optional<std::string> const origin = origin_of_uri(uri ? uri : "");
    if (!origin)
        return FailedPage::NotAWebPage;
    return *origin == hosted_origin() ? FailedPage::HostedApplication : FailedPage::OtherWebSite;
}

// The shell's diagnostic log (GLib's debug messages), which nothing shows by default.
template<typename... Args> void log_debug(char const* format, Args... args)
{
    // The arguments go through C varargs to a printf-style format, so pass c_str() and plain
    // numbers, never a std::string.
    g_log("orbelwick", G_LOG_LEVEL_DEBUG, format, args...);
}

// The note as one line of the diagnostic log.
std::string note_text(RecoveryNote const& note)
{
    using Kind = RecoveryNote::Kind;
    // The order counts: "no automatic retry" wins over "stopped", and the wait is used only when
    // neither holds. A wait of 30 gives "next try in 30 s".
    std::string const next = note.retry == AutomaticRetry::No ? std::string("no automatic retry")
        : note.stopped                                        ? std::string("automatic retries stopped")
                       : "next try in " + std::to_string(note.wait.count()) + " s";
    switch (note.kind) {
    case Kind::None:
        // An empty text makes carry_out() log nothing.
        return {};
    case Kind::CouldNotLoad: {
        char const* reason = note.reason == FailureReason::NoConnection ? "no connection"
            : note.reason == FailureReason::NotAnswering                ? "not answering"
                                                                        : "secure connection failed";
        // A status of 0 stands for no HTTP answer and is left out. With status 503, reason
        // NotAnswering and a wait of 30, the line ends "(HTTP 503): can't-reach page shown (not
        // answering), next try in 30 s".
        return "could not load " + note.url
            + (note.http_status ? " (HTTP " + std::to_string(note.http_status) + ")" : std::string())
            + ": can't-reach page shown (" + reason + "), " + next;
    }
    case Kind::SitePageKept:
        return note.url + " answered with its own page, kept on show: " + next;
    case Kind::Trying:
        return "trying " + note.url + " again";
    case Kind::UserTriesAgain:
        return "the user asked to try " + note.url + " again";
    case Kind::UserLoadsAgain:
        return "the user asked to load " + note.url + " again";
    case Kind::RetriesStopped:
        return "automatic retries of " + note.url + " stopped";
    case Kind::RetriesStarted:
        return "automatic retries of " + note.url + " started";
    case Kind::NetworkBack:
        return "the network is back: trying " + note.url + " again";
    case Kind::PageBack:
        return note.url + " answers again: loading it";
    case Kind::StillNoAnswer:
        return "still no answer from " + note.url + ": " + next;
    case Kind::OurPageOnShow:
        return "can't-reach page on show for " + note.url;
    case Kind::ServiceSlow:
        return note.url + " has not answered in " + std::to_string(slow_service_wait.count())
            + " s: the service is slow";
    }
    return {};
}

// Wall-clock time, which can jump when the system clock is set. Each time handed to m_recovery in
// this class comes from here.
LoadRecovery::Time now() { return std::chrono::system_clock::now(); }

// One web view's failed loads: WebKit's events for LoadRecovery, and its commands carried out.
class FailedLoads {
public:
    // The bar and the network watch call back into this object through `this`, which is why it can
    // be neither copied nor assigned.
    FailedLoads(WebKitWebView* view, GtkBox* column)
        : m_view(view)
        , m_recovery(system_ui_language(), TryMethod::Probe)
        , m_bar(column, [this] { carry_out(m_recovery.bar_button_pressed(now())); })
        , m_network_watch(
              std::make_unique<NetworkWatch>([this] { carry_out(m_recovery.network_back(now())); }))
    {
        // These handlers are not disconnected by hand: the view that emits the signals also owns
        // this object through its data.
        g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
        g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), this);
        g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), this);
        WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
        // Without a content manager or a registered handler the rest still works, but no request
        // from the failure page's buttons gets here.
        if (manager
            && webkit_user_content_manager_register_script_message_handler_in_world(
                manager, page_message_handler, page_world)) {
            // The detail after "::" limits the signal to messages posted to this one handler.
            std::string const signal = std::string("script-message-received::") + page_message_handler;
            m_page_messages = std::make_unique<SignalConnection>(
                manager, signal.c_str(), G_CALLBACK(on_page_message), this);
        }
    }

    // The view's "destroy" has usually stopped everything before this runs. A second pass finds
    // the timer ids 0 and the watch and the answer check null, and leaves those alone.
    ~FailedLoads() { stop_everything(); }
    FailedLoads(FailedLoads const&) = delete;
    FailedLoads& operator=(FailedLoads const&) = delete;

private:
    // Returning TRUE tells WebKit that the failure is dealt with, so it shows no error page of its
    // own; FALSE leaves the failure to it.
    static gboolean on_load_failed(
        WebKitWebView* view, WebKitLoadEvent, char* failing_uri, GError* error, gpointer self)
    {
        try {
            auto* loads = static_cast<FailedLoads*>(self);
            std::string const uri = failing_uri ? failing_uri : "";
            // The load that failed is over, whoever began it. This has to come before carry_out(),
            // which sets the flag again when it loads the failure page.
            loads->m_own_navigation = false;
            RecoveryCommands commands = loads->m_recovery.load_failed(uri, failed_page_of(failing_uri),
                load_failure_kind_of(error), current_network_state(), now());
            // Set before carry_out(), which adds it to the logged note and then clears it: the
            // message "Connection refused" ends the line with " [Connection refused]".
            if (error)
                loads->m_engine_error = std::string(" [") + error->message + "]";
            // Both flags are read here because the commands are moved away just below.
            bool const certificate = commands.show_certificate_page;
            bool const engine = commands.engine_handles;
            loads->carry_out(std::move(commands));
            // The certificate case is looked at first, so its result is returned whatever
            // engine_handles says.
            if (certificate)
                return show_certificate_failure(view, failing_uri);
            return engine ? FALSE : TRUE;
        } catch (...) {
            // No exception may pass through the C code that called this, so one ends here and the
            // failure is left to WebKit.
            return FALSE;
        }
    }

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self)
    {
        try {
            auto* loads = static_cast<FailedLoads*>(self);
            char const* uri = webkit_web_view_get_uri(view);
            switch (event) {
            case WEBKIT_LOAD_STARTED:
                // The document whose data was being waited for is about to be replaced, so a late
                // result must not be reported for the new load.
                loads->cancel_answer_check();
                loads->carry_out(loads->m_recovery.load_started(uri ? uri : "", failed_page_of(uri), now()));
                break;
            case WEBKIT_LOAD_COMMITTED:
                loads->committed(uri);
                break;
            case WEBKIT_LOAD_FINISHED:
                loads->finished();
                break;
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
        // Alerts, confirms and prompts, and the leave prompt of a navigation that is not the
        // shell's, return FALSE and get WebKit's usual dialog.
        if (!loads->m_own_navigation
            || webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
            return FALSE;
        // Confirming a before-unload dialog means leaving the page, so the shell's navigation goes
        // on.
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        log_debug(
            "leave prompt of the page left for %s: not asked again", loads->m_recovery.failed_url().c_str());
        return TRUE;
    }

    static void on_page_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self)
    {
        try {
            JSCValue* value = webkit_javascript_result_get_js_value(result);
            // Only strings are considered, and of those only the ones failure_page_request_of()
            // recognises; anything else is dropped without an answer.
            if (!value || !jsc_value_is_string(value))
                return;
            std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value), g_free);
            if (std::optional<FailurePageRequest> const request
                = failure_page_request_of(text ? text.get() : "")) {
                auto* loads = static_cast<FailedLoads*>(self);
                loads->carry_out(loads->m_recovery.page_request(*request, now()));
            }
        } catch (...) {
        }
    }

    static void on_view_destroyed(WebKitWebView*, gpointer self)
    {
        auto* loads = static_cast<FailedLoads*>(self);
        // Cleared before anything is stopped: this object lives on until the view's data is
        // released, and carry_out(), fired() and run_in_page() do nothing once the view is null.
        loads->m_view = nullptr;
        loads->stop_everything();
    }

    void committed(char const* uri)
    {
        // The old page has been left by the time a new one commits, so its leave prompt can no
        // longer come.
        m_own_navigation = false;
        cancel_answer_check();
        // The first commit of the failed address after our page was asked for is that page.
        if (m_our_page_coming && uri && m_recovery.failed_url() == uri) {
            // The failure page is no answer from the site, so it returns before page_answered(),
            // which would otherwise take it for the page being back.
            m_our_page_coming = false;
            m_our_page_committed = true;
            return;
        }
        m_our_page_coming = false;
        // Another document has committed instead, so finished() must not run the failure page's
        // scripts in it.
        m_our_page_committed = false;
        WebKitWebResource* resource = webkit_web_view_get_main_resource(m_view);
        WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
        // 0 stands for no response at hand, as note_text() also takes it.
        int const status = response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
        RecoveryCommands commands
            = m_recovery.page_answered(uri ? uri : "", failed_page_of(uri), status, now());
        // Kept until the load finishes, as the document's data is complete only then; read before
        // the commands are moved away.
        m_answer_to_learn = commands.learn_answer;
        carry_out(std::move(commands));
    }

    void finished()
    {
        if (m_our_page_committed) {
            m_our_page_committed = false;
            // The buttons work from now on, and the status line says how things stand.
            run_in_page(failure_page_buttons_script("function(m){window.webkit.messageHandlers."
                + std::string(page_message_handler) + ".postMessage(m);}"));
            // Comes after the button script because the commands returned here may carry a script
            // of their own for the page.
            carry_out(m_recovery.our_page_shown(now()));
            return;
        }
        // Taking the flag back as it is read means one look at the answer for each commit that
        // asked for it.
        if (std::exchange(m_answer_to_learn, false))
            learn_answer();
    }

    // Whether the answer on show came with a body, and its Retry-After.
    void learn_answer()
    {
        WebKitWebResource* resource = webkit_web_view_get_main_resource(m_view);
        WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
        if (!response)
            return;
        // Copied out of the headers, because the body may be examined long after this method has
        // returned.
        std::optional<std::string> retry_after;
        // The length alone would not do, as libsoup also gives 0 when no Content-Length was sent.
        // "Content-Length: 0" settles it at once; an answer without that header goes on to the
        // data check below.
        bool said_empty = false;
        if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
            if (char const* value = soup_message_headers_get_one(headers, "Retry-After"))
                retry_after = value;
            // The engine hands the document's data, not the answer's: an answer that says it
            // has no body has none.
            said_empty = soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH
                && soup_message_headers_get_content_length(headers) == 0;
        }
        if (said_empty) {
            carry_out(
                m_recovery.answer_learned(AnswerBody::Empty, retry_after, current_network_state(), now()));
            return;
        }
        // Otherwise whether the answer had a body decides; it is known once its data is in.
        m_answer_check = g_cancellable_new();
        // The request gets a cancellable reference of its own, so on_answer_data() can still ask
        // whether it was cancelled after cancel_answer_check() has dropped the member's reference.
        webkit_web_resource_get_data(resource, m_answer_check, on_answer_data,
            new AnswerCheck { this, G_CANCELLABLE(g_object_ref(m_answer_check)), std::move(retry_after) });
    }

    // Travels with the asynchronous request and is freed by its callback. `loads` may be used only
    // while `cancellable` is not cancelled, since a cancelled request can end after the
    // FailedLoads has been deleted.
    struct AnswerCheck {
        FailedLoads* loads;
        GCancellable* cancellable;
        std::optional<std::string> retry_after;
    };

    static void on_answer_data(GObject* resource, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<AnswerCheck> check(static_cast<AnswerCheck*>(data));
        gsize length = 0;
        GError* error = nullptr;
        // Only the length matters, but the call hands over a copy of the data, which has to be
        // freed.
        guchar* bytes
            = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result, &length, &error);
        g_free(bytes);
        if (error)
            g_error_free(error);
        // Must be settled before `loads` is touched: stop_everything() cancels on destruction, so
        // a cancelled check may point to an object that is gone.
        bool const cancelled = g_cancellable_is_cancelled(check->cancellable);
        g_object_unref(check->cancellable);
        if (cancelled)
            return;
        try {
            FailedLoads* loads = check->loads;
            // The request is over, so cancelling stops nothing; the call is made to release the
            // reference and set the member back to null.
            loads->cancel_answer_check();
            loads->carry_out(
                loads->m_recovery.answer_learned(length == 0 ? AnswerBody::Empty : AnswerBody::NotEmpty,
                    check->retry_after, current_network_state(), now()));
        } catch (...) {
        }
    }

    // Applies one set of commands; fields left empty or false do nothing. The order is part of the
    // contract: stops come before starts, and the page's script runs before any navigation
    // replaces the page.
    void carry_out(RecoveryCommands commands)
    {
        if (!m_view)
            return;
        if (std::string const note = note_text(commands.note); !note.empty())
            log_debug("%s%s", note.c_str(), m_engine_error.c_str());
        // Cleared even when nothing was logged, so that one failure's words cannot end up on a
        // later note.
        m_engine_error.clear();
        // Stopping first lets a set of commands that asks for both end with a running timer; the
        // slow timer below works the same way.
        if (commands.stop_retry_timer)
            stop_timer(m_retry_source);
        if (commands.start_retry_timer)
            start_timer(m_retry_source, *commands.start_retry_timer, on_retry_time);
        if (commands.stop_slow_timer)
            stop_timer(m_slow_source);
        if (commands.start_slow_timer)
            start_timer(m_slow_source, *commands.start_slow_timer, on_slow_time);
        if (commands.hide_bar)
            m_bar.hide();
        if (commands.show_bar)
            m_bar.show(*commands.show_bar);
        if (!commands.page_script.empty())
            run_in_page(commands.page_script);
        if (commands.cancel_probe)
            m_probe.cancel();
        if (!commands.show_page.empty()) {
            // A probe still running belongs to the state before this page. One asked for in the
            // same commands starts further down, so it survives this cancel.
            m_probe.cancel();
            // Both flags are set before the load call, so that a signal it raises already finds
            // them.
            m_our_page_coming = true;
            m_own_navigation = true;
            // Passing the failed address as the content's own keeps it as the view's address, and
            // committed() recognises the page by it.
            webkit_web_view_load_alternate_html(
                m_view, commands.show_page.c_str(), m_recovery.failed_url().c_str(), nullptr);
        }
        // The answer comes back through carry_out(), so a probe can lead to a new timer, a
        // navigation or another status update.
        if (!commands.probe.empty())
            m_probe.start(commands.probe, [this](ProbeAnswer answer) {
                carry_out(m_recovery.probe_answered(answer.kind, answer.retry_after, now()));
            });
        if (!commands.navigate.empty()) {
            m_own_navigation = true;
            webkit_web_view_load_uri(m_view, commands.navigate.c_str());
        }
    }

    // Replaces a timer still running in `source`, so each slot has one at most. `wait` must not be
    // negative: the cast to an unsigned type would turn it into a huge delay.
    void start_timer(guint& source, std::chrono::seconds wait, GSourceFunc work)
    {
        stop_timer(source);
        source = g_timeout_add_seconds(static_cast<guint>(wait.count()), work, this);
    }

    static void stop_timer(guint& source)
    {
        // 0 marks an empty slot; GLib complains when asked to remove a source that does not exist.
        if (source != 0)
            g_source_remove(source);
        source = 0;
    }

    static gboolean on_retry_time(gpointer self) { return fired(self, RecoveryTimer::NextTry); }
    static gboolean on_slow_time(gpointer self) { return fired(self, RecoveryTimer::SlowService); }

    static gboolean fired(gpointer self, RecoveryTimer timer)
    {
        // The slot is emptied before the commands run, because they may start the same timer
        // again: clearing it afterwards would lose the new id, and leaving the old one would make
        // start_timer() remove the source now being dispatched.
        auto* loads = static_cast<FailedLoads*>(self);
        (timer == RecoveryTimer::NextTry ? loads->m_retry_source : loads->m_slow_source) = 0;
        try {
            // Needed although carry_out() checks too, as the view is asked whether it is loading
            // before that check is reached.
            if (loads->m_view)
                loads->carry_out(
                    loads->m_recovery.timer_fired(timer, webkit_web_view_is_loading(loads->m_view), now()));
        } catch (...) {
        }
        // Each timer fires once; another try needs a new start_retry_timer command.
        return G_SOURCE_REMOVE;
    }

    void run_in_page(std::string const& script)
    {
        // Runs in the shell's own script world, the only one where the message handler is
        // registered. The length -1 means the script ends at its terminating null.
        if (m_view)
            webkit_web_view_evaluate_javascript(
                m_view, script.c_str(), -1, page_world, nullptr, nullptr, on_page_script_done, nullptr);
    }

    // Gets no pointer to the FailedLoads, so it can run after that object is gone. A script that
    // fails is only logged.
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

    // Ends the sources that could still call back later: both timers, the probe, the network watch
    // and the pending data request.
    void stop_everything()
    {
        stop_timer(m_retry_source);
        stop_timer(m_slow_source);
        m_probe.cancel();
        m_network_watch.reset();
        cancel_answer_check();
    }

    void cancel_answer_check()
    {
        if (!m_answer_check)
            return;
        // Cancelling makes the callback return early, though it still runs and frees its
        // AnswerCheck along with the other reference.
        g_cancellable_cancel(m_answer_check);
        g_object_unref(m_answer_check);
        m_answer_check = nullptr;
    }

    // Null once the view is being destroyed.
    WebKitWebView* m_view;
    // Holds the decisions and the failed address; the other members only report to it or carry out
    // what it returns.
    LoadRecovery m_recovery;
    RecoveryBarStrip m_bar;
    // Our page has been asked for and not committed yet; it has committed and not finished.
    bool m_our_page_coming { false };
    bool m_our_page_committed { false };
    // The answer committed last is to be looked at once its data is in.
    bool m_answer_to_learn { false };
    // The engine's words for the failure being noted.
    std::string m_engine_error;
    // A navigation of ours is on its way (see on_script_dialog).
    bool m_own_navigation { false };
    // GLib source ids, 0 when no timer runs.
    guint m_retry_source { 0 };
    guint m_slow_source { 0 };
    ServiceProbe m_probe;
    std::unique_ptr<NetworkWatch> m_network_watch;
    // An owned reference, null while no answer's data is awaited.
    GCancellable* m_answer_check { nullptr };
    // Stays null when the message handler could not be registered.
    std::unique_ptr<SignalConnection> m_page_messages;
};

}

// The domain is tested before the code, since code numbers are only meaningful within their
// domain: the same number means different things in G_IO_ERROR and G_TLS_ERROR.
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
        // A load that was stopped or replaced by another navigation ends with this error, which
        // says nothing about the network.
        case WEBKIT_NETWORK_ERROR_CANCELLED:
        case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
        default:
            return LoadFailureKind::NotANetworkFailure;
        }
    }
    if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR
        || error->domain == WEBKIT_DOWNLOAD_ERROR)
        return LoadFailureKind::NotANetworkFailure;
    // Every resolver error counts as an unknown host, a temporary lookup failure included.
    if (error->domain == G_RESOLVER_ERROR)
        return LoadFailureKind::HostNotFound;
    if (error->domain == G_TLS_ERROR) {
        // Only a rejected certificate is set apart; other TLS errors, such as a failed handshake,
        // count as a connection that could not be secured.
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

// The view owns the FailedLoads through its data, so callers keep nothing and free nothing.
void recover_failed_loads(WebKitWebView* view, GtkBox* column)
{
    g_object_set_data_full(G_OBJECT(view), failed_loads_key, new FailedLoads(view, column),
        [](gpointer loads) { delete static_cast<FailedLoads*>(loads); });
}

}
