// How long the making of a web view may take, and what follows when it fails or never ends.
// Making one has two steps that the engine completes later, each of which may never report
// (an engine that hangs while it starts or updates): its environment (the engine's main
// process and data folder) and then the web view in the window. Each step is bounded; a step
// that fails or runs out of time is made once more, the web view's in a fresh environment, and
// a second failure is the end of start-up, told to the user in words they and their IT can act
// on. Backends translate their engine's reports into a StartFailure and carry out the step.
#pragma once

#include "shell/desktop/ui_text.h"

#include <chrono>
#include <string_view>

namespace orbelwick {

using StartClock = std::chrono::steady_clock;

// How long one try of a step may take before it counts as never completed: two tries of the
// web view's step end within three quarters of a minute.
inline constexpr std::chrono::seconds start_step_limit { 20 };

enum class StartStep {
    Environment,
    WebView,
};

// Why a step failed, as every engine can report it.
enum class StartFailure {
    // The step never reported within start_step_limit.
    NeverCompleted,
    // The engine's files are missing: it is being updated or was removed meanwhile.
    EngineFilesMissing,
    // The data folder cannot be written (permissions, a read-only or redirected profile).
    DataFolderDenied,
    // The data folder is in use by an engine started with other settings.
    DataFolderInUse,
    // The window went away before the web view was made.
    WindowGone,
    // Anything else the engine reports.
    Other,
};

enum class StartAction {
    // Keep waiting until `deadline`.
    Wait,
    // Make the step once more (the web view's in a fresh environment), waiting until `deadline`.
    TryAgain,
    // Start-up has failed for `failure`.
    GiveUp,
};

struct StartDecision {
    StartAction action;
    StartClock::time_point deadline {};
    StartFailure failure { StartFailure::Other };

    bool operator==(StartDecision const&) const = default;
};

// One web view's making, from its first step until it is up or given up.
class WebViewStart {
public:
    // `may_try_again` false: every failure is final (a web view that must be made in its
    // opener's environment cannot move to another one).
    explicit WebViewStart(bool may_try_again = true);

    // `step` starts now: the deadline by which it must report.
    StartClock::time_point began(StartStep step, StartClock::time_point now);
    // The current step reported `failure` at `now`.
    StartDecision failed(StartFailure failure, StartClock::time_point now);
    // The timer set for the current step's deadline fired at `now`: Wait when it is not yet
    // due, else what a step that never completed calls for.
    StartDecision deadline_passed(StartClock::time_point now);
    // The current step completed; the next one must be began() again.
    void completed();
    // The steps' tries start again (a web view made anew much later, after it had been up).
    void restart();

    // Whether a step is under way (a timer's firing means something).
    bool waiting() const { return m_waiting; }
    StartStep step() const { return m_step; }

private:
    bool m_may_try_again;
    bool m_waiting { false };
    StartStep m_step { StartStep::Environment };
    StartClock::time_point m_deadline {};
    // Failed tries of each step so far.
    unsigned m_failed_environments { 0 };
    unsigned m_failed_web_views { 0 };
};

// Whether a failure can get better in a new try: the data folder in use with other settings
// and a window that has gone cannot.
bool worth_trying_again(StartFailure failure);

// What the start-up failure dialog says: that the web view could not be started, why in
// words for the user and their IT, and what to try.
struct StartFailureText {
    std::string_view summary;
    std::string_view reason;
    std::string_view advice;
};

StartFailureText start_failure_text(StartFailure failure, UiLanguage language);

}
