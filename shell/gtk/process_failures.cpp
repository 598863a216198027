#include "shell/gtk/process_failures.h"

#include "shell/desktop/failure_pages.h"
#include "shell/desktop/process_failure.h"
#include "shell/desktop/ui_text.h"
#include "shell/gtk/committed_document.h"
#include "shell/gtk/text_direction.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/web_origin.h"

#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <utility>

namespace orbelwick {

namespace {

constexpr char const* process_failures_key = "orbelwick-process-failures";

// The answers of the question about a page that does not respond.
constexpr gint wait_response = 1;
constexpr gint reload_response = 2;

char const* termination_reason_name(WebKitWebProcessTerminationReason reason)
{
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
        return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return "terminated by the program";
    }
    return "unknown reason";
}

// One web view's process failures.
class ProcessFailures {
public:
    ProcessFailures(WebKitWebView* view, std::string start_url)
        : m_view(view)
        , m_start_url(std::move(start_url))
    {
        g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), this);
        g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness), this);
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
        g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), this);
    }

    ~ProcessFailures() { stop_everything(); }
    ProcessFailures(ProcessFailures const&) = delete;
    ProcessFailures& operator=(ProcessFailures const&) = delete;

private:
    // Where the view stands with "the page stopped" page.
    enum class Showing {
        OtherPage,
        // Asked for and not committed yet.
        StoppedPageComing,
        StoppedPage,
    };

    // What the view showed; the page's URL is kept in `m_committed` for the log.
    ShownPage shown_page()
    {
        m_committed = committed_document_uri(m_view);
        return ShownPage { m_committed, m_start_url, hosted_origin() };
    }

    static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self)
    {
        try {
            static_cast<ProcessFailures*>(self)->terminated(reason);
        } catch (...) {
        }
    }

    void terminated(WebKitWebProcessTerminationReason reason)
    {
        if (!m_view)
            return;
        close_question();
        remove_source(m_unresponsive_source);
        remove_source(m_reload_source);
        if (m_reload_asked) {
            // The user asked for it in the question about a page that did not respond: no
            // failure of the page's own.
            m_reload_asked = false;
            ProcessFailurePlan const plan
                = plan_for_process_failure(ProcessFailureKind::PageProcessUnresponsive, shown_page(), 0);
            g_log("orbelwick", G_LOG_LEVEL_DEBUG, "the web process of %s was ended to reload it: loading %s",
                m_committed.c_str(), plan.url.c_str());
            load(plan.url);
            return;
        }
        unsigned const recent = m_history.record(ProcessFailureHistory::Clock::now());
        ProcessFailurePlan const plan
            = plan_for_process_failure(ProcessFailureKind::PageProcessEnded, shown_page(), recent);
        // The shell's diagnostic log (GLib's debug messages), which nothing shows by default.
        g_log("orbelwick", G_LOG_LEVEL_DEBUG, "web process ended under %s (%s: %s, %u within %lld s): %s, %s",
            m_committed.empty() ? "no page" : m_committed.c_str(),
            process_failure_kind_name(ProcessFailureKind::PageProcessEnded), termination_reason_name(reason),
            recent, static_cast<long long>(crash_loop_window.count()), process_recovery_name(plan.recovery),
            plan.url.c_str());
        switch (plan.recovery) {
        case ProcessRecovery::ReloadNow:
            load(plan.url);
            break;
        case ProcessRecovery::ShowPageThenReload:
            show_stopped_page(AutomaticRetry::Yes, plan.url);
            m_reload_source
                = g_timeout_add_seconds(static_cast<guint>(plan.pause.count()), on_reload_time, this);
            break;
        case ProcessRecovery::ShowPageAndStop:
            show_stopped_page(AutomaticRetry::No, plan.url);
            break;
        case ProcessRecovery::AskWaitOrReload:
        case ProcessRecovery::CarryOn:
            break;
        }
    }

    void load(std::string const& url)
    {
        m_showing = Showing::OtherPage;
        webkit_web_view_load_uri(m_view, url.c_str());
    }

    void show_stopped_page(AutomaticRetry retry, std::string const& url)
    {
        // As alternate content for the lost page: the view's URL stays that page's, so a
        // reload (F5) and the button load it again, and the page can call nothing of ours.
        m_stopped_url = url;
        m_showing = Showing::StoppedPageComing;
        std::string const html = page_stopped_html(retry, url, system_ui_language());
        webkit_web_view_load_alternate_html(m_view, html.c_str(), url.c_str(), nullptr);
    }

    static gboolean on_reload_time(gpointer self)
    {
        auto* failures = static_cast<ProcessFailures*>(self);
        failures->m_reload_source = 0;
        try {
            if (failures->m_view && failures->m_showing == Showing::StoppedPage
                && !webkit_web_view_is_loading(failures->m_view)) {
                g_log("orbelwick", G_LOG_LEVEL_DEBUG, "loading %s again", failures->m_stopped_url.c_str());
                failures->load(failures->m_stopped_url);
            }
        } catch (...) {
        }
        return G_SOURCE_REMOVE;
    }

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self)
    {
        try {
            if (event != WEBKIT_LOAD_COMMITTED)
                return;
            auto* failures = static_cast<ProcessFailures*>(self);
            char const* uri = webkit_web_view_get_uri(view);
            if (failures->m_showing == Showing::StoppedPageComing && uri && failures->m_stopped_url == uri) {
                failures->m_showing = Showing::StoppedPage;
                return;
            }
            // Another page has arrived (the button, a reload): no reload of ours is due.
            failures->m_showing = Showing::OtherPage;
            remove_source(failures->m_reload_source);
        } catch (...) {
        }
    }

    static void on_responsiveness(WebKitWebView* view, GParamSpec*, gpointer self)
    {
        try {
            auto* failures = static_cast<ProcessFailures*>(self);
            if (webkit_web_view_get_is_web_process_responsive(view)) {
                remove_source(failures->m_unresponsive_source);
                if (failures->m_question) {
                    g_log("orbelwick", G_LOG_LEVEL_DEBUG, "the page answers again");
                    failures->close_question();
                }
                return;
            }
            failures->wait_for_answer();
        } catch (...) {
        }
    }

    // Asks the user once the page has not answered for a while.
    void wait_for_answer()
    {
        if (m_unresponsive_source != 0 || m_question)
            return;
        m_unresponsive_source = g_timeout_add_seconds(
            static_cast<guint>(unresponsive_patience.count()),
            [](gpointer self) -> gboolean {
                auto* failures = static_cast<ProcessFailures*>(self);
                failures->m_unresponsive_source = 0;
                try {
                    if (failures->m_view && !webkit_web_view_get_is_web_process_responsive(failures->m_view))
                        failures->ask();
                } catch (...) {
                }
                return G_SOURCE_REMOVE;
            },
            this);
    }

    void ask()
    {
        ProcessFailurePlan const plan
            = plan_for_process_failure(ProcessFailureKind::PageProcessUnresponsive, shown_page(), 0);
        g_log("orbelwick", G_LOG_LEVEL_DEBUG, "web process not responding under %s (%s for %lld s): %s",
            m_committed.c_str(), process_failure_kind_name(ProcessFailureKind::PageProcessUnresponsive),
            static_cast<long long>(unresponsive_patience.count()), process_recovery_name(plan.recovery));

        UiLanguage const language = system_ui_language();
        UiTexts const& texts = ui_texts(language);
        GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(m_view));
        GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
        GtkWidget* dialog
            = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                GTK_BUTTONS_NONE, "%s", std::string(texts.page_unresponsive_question).c_str());
        gtk_message_dialog_format_secondary_text(
            GTK_MESSAGE_DIALOG(dialog), "%s", std::string(texts.page_unresponsive_detail).c_str());
        if (parent) {
            if (char const* title = gtk_window_get_title(parent))
                gtk_window_set_title(GTK_WINDOW(dialog), title);
            GList* icons = gtk_window_get_icon_list(parent);
            gtk_window_set_icon_list(GTK_WINDOW(dialog), icons);
            g_list_free(icons);
        }
        gtk_dialog_add_button(GTK_DIALOG(dialog), std::string(texts.reload).c_str(), reload_response);
        GtkWidget* wait
            = gtk_dialog_add_button(GTK_DIALOG(dialog), std::string(texts.wait).c_str(), wait_response);
        gtk_widget_set_can_default(wait, TRUE);
        gtk_widget_grab_default(wait);
        follow_language_direction(dialog, language);
        g_signal_connect(dialog, "response", G_CALLBACK(on_question_answered), this);
        g_signal_connect(dialog, "destroy", G_CALLBACK(on_question_destroyed), this);
        m_question = dialog;
        gtk_widget_show(dialog);
    }

    static void on_question_answered(GtkDialog*, gint response, gpointer self)
    {
        try {
            auto* failures = static_cast<ProcessFailures*>(self);
            failures->close_question();
            if (!failures->m_view)
                return;
            if (response == reload_response) {
                g_log("orbelwick", G_LOG_LEVEL_DEBUG,
                    "the user chose to reload the page that does not respond");
                // Its process is stuck: end it, and on_terminated() loads the page again.
                failures->m_reload_asked = true;
                webkit_web_view_terminate_web_process(failures->m_view);
                return;
            }
            g_log("orbelwick", G_LOG_LEVEL_DEBUG, "the user chose to wait for the page");
            if (!webkit_web_view_get_is_web_process_responsive(failures->m_view))
                failures->wait_for_answer();
        } catch (...) {
        }
    }

    static void on_question_destroyed(GtkWidget* dialog, gpointer self)
    {
        auto* failures = static_cast<ProcessFailures*>(self);
        if (failures->m_question == dialog)
            failures->m_question = nullptr;
    }

    void close_question()
    {
        if (GtkWidget* dialog = std::exchange(m_question, nullptr)) {
            g_signal_handlers_disconnect_matched(dialog, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
            gtk_widget_destroy(dialog);
        }
    }

    static void on_view_destroyed(WebKitWebView*, gpointer self)
    {
        auto* failures = static_cast<ProcessFailures*>(self);
        failures->stop_everything();
        failures->m_view = nullptr;
    }

    static void remove_source(guint& source)
    {
        if (source != 0)
            g_source_remove(std::exchange(source, 0));
    }

    void stop_everything()
    {
        remove_source(m_reload_source);
        remove_source(m_unresponsive_source);
        close_question();
    }

    // Null once the view is being destroyed.
    WebKitWebView* m_view;
    std::string m_start_url;
    // The committed URL the last plan was made for.
    std::string m_committed;
    ProcessFailureHistory m_history;
    Showing m_showing { Showing::OtherPage };
    std::string m_stopped_url;
    guint m_reload_source { 0 };
    guint m_unresponsive_source { 0 };
    GtkWidget* m_question { nullptr };
    // The user chose to reload a page that did not respond; its process is being ended.
    bool m_reload_asked { false };
};

}

void recover_process_failures(WebKitWebView* view, std::string start_url)
{
    g_object_set_data_full(G_OBJECT(view), process_failures_key,
        new ProcessFailures(view, std::move(start_url)),
        [](gpointer failures) { delete static_cast<ProcessFailures*>(failures); });
}

}
