// What the shell does when a process of the web engine fails under a window: the page's own
// content process ends (it crashed, ran out of memory or was killed), stops answering, or the
// engine's main process goes and takes the whole web view with it. Backends translate their
// engine's report into a ProcessFailureKind and tell what the window showed; the decision is
// made here, once: bring the page back at once, show the program's own page and bring it back
// after a pause, or, when the page keeps failing, stop and leave the choice to the user.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <string_view>

namespace orbelwick {

// Which process failed, in terms every engine can report.
enum class ProcessFailureKind {
    // The process that ran the top-level document ended: the page is gone.
    PageProcessEnded,
    // The process that runs the top-level document has stopped answering.
    PageProcessUnresponsive,
    // A process that ran only frames inside the page ended; the page itself stands.
    FrameProcessEnded,
    // The engine's main process ended: the web view is closed for good and must be made anew.
    EngineEnded,
    // A helper process of the engine (graphics, utility, sandbox helper, plug-in) ended; the
    // engine starts another one by itself.
    HelperProcessEnded,
};

// Whose page the window showed when the process failed.
enum class LostPage {
    HostedApplication,
    // An http or https page of any other origin.
    OtherWebSite,
    // A page of the program's own app origin (the start page).
    ProgramPage,
    // Nothing had committed yet, or something that is neither (about:, data:).
    Nothing,
};

// What the window showed: the URL of the top-level document it last committed (empty when
// none has), the window's start page and the hosted application's origin.
struct ShownPage {
    std::string_view committed_url;
    std::string_view start_url;
    std::string_view hosted_origin;
};

LostPage lost_page_of(ShownPage const& shown);

enum class ProcessRecovery {
    // Load the page again at once.
    ReloadNow,
    // Show the program's "the page stopped" page, then load the page again after `pause`.
    ShowPageThenReload,
    // Show the program's "the page stopped" page with its Try-again button and nothing more:
    // the page keeps failing, or it is another site's, which is never loaded again unasked.
    ShowPageAndStop,
    // Ask the user whether to wait for the page or to load it again.
    AskWaitOrReload,
    // Nothing to do but write it down: the engine recovers by itself.
    CarryOn,
};

enum class WebViewRecovery {
    // The web view lives on.
    Keep,
    // The web view is closed: a new one (on Windows, in a new environment) takes its place,
    // in the same window.
    MakeNew,
};

struct ProcessFailurePlan {
    ProcessRecovery recovery { ProcessRecovery::CarryOn };
    WebViewRecovery web_view { WebViewRecovery::Keep };
    // The page to load again (and the target of the Try-again button): the page the window
    // showed, or its start page when that was the program's own or nothing at all.
    std::string url;
    // Before loading again, for ShowPageThenReload.
    std::chrono::seconds pause { 0 };
};

// A third failure within this time is a crash loop.
inline constexpr std::chrono::seconds crash_loop_window { 120 };
inline constexpr unsigned crash_loop_failures = 3;
// How long "the page stopped" stays on show before the page is loaded again.
inline constexpr std::chrono::seconds reload_pause { 5 };
// How long a page may go without answering before the user is asked.
inline constexpr std::chrono::seconds unresponsive_patience { 10 };

// The plan for a failure of `kind` under a window that showed `shown`, when
// `recent_failures` pages of this window (this one included) ended within crash_loop_window
// (see ProcessFailureHistory).
ProcessFailurePlan plan_for_process_failure(
    ProcessFailureKind kind, ShownPage const& shown, unsigned recent_failures);

// The times a window's page ended, kept only as long as they count.
class ProcessFailureHistory {
public:
    using Clock = std::chrono::steady_clock;

    // Counts a page that ended at `now` and returns how many ended within crash_loop_window
    // up to `now`, this one included.
    unsigned record(Clock::time_point now);

private:
    std::deque<Clock::time_point> m_failures;
};

// How a kind and a recovery read in the diagnostic log.
char const* process_failure_kind_name(ProcessFailureKind kind);
char const* process_recovery_name(ProcessRecovery recovery);

}
