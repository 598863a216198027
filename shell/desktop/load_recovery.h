// How one window comes back from page loads that fail: the program's "can't reach" page and
// its status line, the tries that follow on a schedule (or the server's Retry-After) and when
// the network comes back, the user's Try again and Stop/Start, the bar over a site's own
// outage page, and the line that says the service is slow. Backends turn their engine's events
// into the calls below and carry out the commands each returns; every decision is made here.
// Each event takes the time now, so that a test runs the whole story on a clock of its own.
#pragma once

#include "shell/desktop/failure_pages.h"
#include "shell/desktop/load_failure.h"
#include "shell/desktop/retry_schedule.h"
#include "shell/desktop/ui_text.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orbelwick {

// How a backend tries a failed page again.
enum class TryMethod {
    // One request off the view (the page on show stays, with the focus in it); its answer comes
    // back as probe_answered(), and only a page that is back is opened in the view.
    Probe,
    // The view opens the page again; its load answers as any other.
    Navigation,
};

// The two timers a window's recovery runs.
enum class RecoveryTimer {
    // The next automatic try.
    NextTry,
    // The wait before the service counts as slow.
    SlowService,
};

// The wait for the hosted page after which the window says the service is slow.
constexpr std::chrono::seconds slow_service_wait { 10 };

// The bar of the program's own above the page: its sentence and its one button.
struct RecoveryBar {
    std::string text;
    std::string button;
};

// What a decision was, for the diagnostic log (each backend words it for its own log).
struct RecoveryNote {
    enum class Kind {
        None,
        // The "can't reach" page was shown for `url` (answered `http_status`, 0 for none).
        CouldNotLoad,
        // A site's own page of a service error stays, tried again after `wait`.
        SitePageKept,
        Trying,
        UserTriesAgain,
        UserLoadsAgain,
        RetriesStopped,
        RetriesStarted,
        NetworkBack,
        PageBack,
        StillNoAnswer,
        OurPageOnShow,
        ServiceSlow,
    };
    Kind kind { Kind::None };
    std::string url;
    int http_status { 0 };
    FailureReason reason { FailureReason::NotAnswering };
    AutomaticRetry retry { AutomaticRetry::No };
    // The automatic tries are stopped by the user; otherwise the next comes after `wait`.
    bool stopped { false };
    std::chrono::seconds wait { 0 };
};

// What the backend does after an event; everything left empty is left as it is.
struct RecoveryCommands {
    RecoveryNote note;
    // The failure is the engine's to handle (its own page, or nothing for a stopped load).
    bool engine_handles { false };
    // Show the "can't reach" page (this document) in place of the page that failed.
    std::string show_page;
    // Show the certificate page in place of the page that failed.
    bool show_certificate_page { false };
    // Find out whether the answer just reported came with a body, and its Retry-After; then
    // call answer_learned().
    bool learn_answer { false };
    // Run this script in the "can't reach" page on show (its status line and button).
    std::string page_script;
    // Start `timer` (in place of any pending run of it), or stop it.
    std::optional<std::chrono::seconds> start_retry_timer;
    bool stop_retry_timer { false };
    std::optional<std::chrono::seconds> start_slow_timer;
    bool stop_slow_timer { false };
    // Ask this address once in the background (TryMethod::Probe); cancel a try under way.
    std::string probe;
    bool cancel_probe { false };
    // Open this address in the view.
    std::string navigate;
    // Show the bar above the page with these words, or take it away.
    std::optional<RecoveryBar> show_bar;
    bool hide_bar { false };
};

class LoadRecovery {
public:
    using Time = std::chrono::system_clock::time_point;

    LoadRecovery(UiLanguage language, TryMethod method);

    // A top-level load of `url` started in the view.
    RecoveryCommands load_started(std::string_view url, FailedPage page, Time now);
    // A top-level load of `url` failed before any answer of its server (`kind` says why).
    RecoveryCommands load_failed(
        std::string_view url, FailedPage page, LoadFailureKind kind, NetworkState network, Time now);
    // A server answered a top-level load of `url` with `http_status` (0 when the engine does
    // not say) and the view shows its page.
    RecoveryCommands page_answered(std::string_view url, FailedPage page, int http_status, Time now);
    // What came with the answer that learn_answer asked about. `retry_after` is its header.
    RecoveryCommands answer_learned(
        AnswerBody body, std::optional<std::string> const& retry_after, NetworkState network, Time now);
    // The "can't reach" page asked for has loaded: its buttons work from now on.
    RecoveryCommands our_page_shown(Time now);
    // A button of the "can't reach" page.
    RecoveryCommands page_request(FailurePageRequest request, Time now);
    // The button of the bar above the page.
    RecoveryCommands bar_button_pressed(Time now);
    // The system reports the network back.
    RecoveryCommands network_back(Time now);
    // The try in the background ended in `kind` (see ProbeAnswer).
    RecoveryCommands probe_answered(
        LoadFailureKind kind, std::optional<std::string> const& retry_after, Time now);
    // `timer` ran out; `view_loading` says whether the view is loading a page right now.
    RecoveryCommands timer_fired(RecoveryTimer timer, bool view_loading, Time now);

    // The address that a reload of the view opens while the "can't reach" page is on show
    // (that page has no address of its own on every engine); nothing otherwise.
    std::optional<std::string> reload_url() const;
    // Whether the "can't reach" page is wanted on show (asked for, or shown).
    bool our_page_wanted() const
    {
        return m_showing == Showing::OurPageComing || m_showing == Showing::OurPage;
    }
    // The address that failed, while a failure is being recovered from.
    std::string const& failed_url() const { return m_failed_url; }

private:
    enum class Showing {
        // A page of a server, of the program's, or the engine's own error page.
        OtherPage,
        // The "can't reach" page has been asked for and has not loaded yet.
        OurPageComing,
        OurPage,
        // A site's own page for a service error, tried again until another answer replaces it.
        SitePage,
    };
    // An answer whose body is being looked at.
    struct PendingAnswer {
        std::string url;
        FailedPage page;
        int http_status;
    };

    void show_failure(RecoveryCommands& commands, LoadFailurePlan const& plan, std::string_view url,
        FailedPage page, std::optional<std::chrono::seconds> server_asked, int http_status);
    void keep_site_page(
        RecoveryCommands& commands, std::string_view url, std::optional<std::chrono::seconds> server_asked);
    // Counts one more failure and sets the next try going unless the user stopped them.
    void wait_for_next_try(RecoveryCommands& commands, std::optional<std::chrono::seconds> server_asked);
    void try_now(RecoveryCommands& commands);
    void forget_failure(RecoveryCommands& commands);
    void stop_slow_line(RecoveryCommands& commands);
    // Notes `kind` of decision about the failed page.
    void note(RecoveryCommands& commands, RecoveryNote::Kind kind) const;
    // The status line of the page on show, or the bar over the site's page, says m_status.
    void show_status(RecoveryCommands& commands);
    bool recovering() const { return m_showing != Showing::OtherPage; }
    // Whether the page that failed is tried again by itself now (the user may have stopped it).
    bool retrying_by_itself() const
    {
        return recovering() && m_automatic == AutomaticRetry::Yes
            && (!m_stopped_by_user || m_showing == Showing::SitePage);
    }

    UiLanguage m_language;
    TryMethod m_method;
    Showing m_showing { Showing::OtherPage };
    std::string m_failed_url;
    AutomaticRetry m_automatic { AutomaticRetry::No };
    RetrySchedule m_schedule;
    RetryStatus m_status;
    bool m_stopped_by_user { false };
    // A try of ours is under way (a probe, or a navigation it opened).
    bool m_trying { false };
    std::optional<PendingAnswer> m_pending_answer;
    // A hosted page's load that has not answered yet, and whether the slow line shows for it.
    std::optional<std::string> m_awaited_hosted;
    bool m_slow_line { false };
    // A page of the hosted application has been on show in this window.
    bool m_hosted_page_seen { false };
    bool m_outage_bar { false };
};

// Whether an answer of `http_status` to `page` may be anything but the site's own answer, so
// that what came with it (its body, its Retry-After) is looked at before the decision; backends
// find those out only for these answers.
bool answer_is_looked_at(int http_status, FailedPage page);

// A wait as the bar says it: "30 s", "2 min" (rounded up), in `language`.
std::string wait_words(std::chrono::seconds wait, UiLanguage language);

}
