/*
 * Checks the rules for starting a web view in two steps, the environment and then the web view
 * itself. The caller reports to WebViewStart what happened and when: began opens a step, then
 * completed, failed or deadline_passed follows, and the last two return whether to wait, try again
 * or give up. Each step has its own count of failures, and a retry of the web view goes back to
 * the environment. The final test checks the words shown for a failure that ended the start.
 */
#include "shell/desktop/web_view_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orbelwick {
namespace {

using namespace std::chrono_literals;
using Failure = StartFailure;
using Step = StartStep;

// Times are passed in, so the tests do not read a clock or sleep; this fixed start is as good as
// any other.
StartClock::time_point const t0 {};

// What happens to one step's try, in order: it fails, or its deadline passes (after `after`).
struct Report {
    // No value means that nothing was reported and the deadline passed instead.
    std::optional<Failure> failure;
    std::chrono::seconds after { 0 };
};

struct Case {
    char const* name;
    // False allows a single try, even for a failure that would otherwise be tried again.
    bool may_try_again;
    Step first_step;
    std::vector<Report> reports;
    std::vector<StartAction> actions;
    Failure given_up_for;
};

TEST(WebViewStart, EachStepIsTriedOnceMoreUnlessTheFailureCannotGetBetter)
{
    using A = StartAction;
    // In the first row the web view begins at 0 s and is overdue at 20 s, which gives TryAgain. It
    // begins anew at 20 s and is overdue at 40 s, which gives GiveUp. The second row shows that
    // the reason given is that of the last failure, not the first.
    Case const cases[] = {
        { "a web view that never comes is made once more, then given up", true, Step::WebView,
            { { std::nullopt, 20s }, { std::nullopt, 20s } }, { A::TryAgain, A::GiveUp },
            Failure::NeverCompleted },
        { "an environment that fails and then never comes", true, Step::Environment,
            { { Failure::EngineFilesMissing }, { std::nullopt, 20s } }, { A::TryAgain, A::GiveUp },
            Failure::NeverCompleted },
        { "a data folder that cannot be written is tried again", true, Step::WebView,
            { { Failure::DataFolderDenied }, { Failure::DataFolderDenied } }, { A::TryAgain, A::GiveUp },
            Failure::DataFolderDenied },
        { "a data folder in use with other settings is final at once", true, Step::WebView,
            { { Failure::DataFolderInUse } }, { A::GiveUp }, Failure::DataFolderInUse },
        { "a window that went away is final at once", true, Step::WebView, { { Failure::WindowGone } },
            { A::GiveUp }, Failure::WindowGone },
        { "a web view in its opener's environment has one try", false, Step::WebView,
            { { std::nullopt, 20s } }, { A::GiveUp }, Failure::NeverCompleted },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        WebViewStart start(c.may_try_again);
        auto now = t0;
        EXPECT_EQ(start.began(c.first_step, now), now + start_step_limit);
        std::vector<StartAction> actions;
        StartDecision last {};
        for (Report const& report : c.reports) {
            now += report.after;
            // A failure brings its own cause, while a passed deadline is reported as
            // NeverCompleted.
            last = report.failure ? start.failed(*report.failure, now) : start.deadline_passed(now);
            actions.push_back(last.action);
            if (last.action != A::TryAgain)
                continue;
            // The retry gets a full limit counted from the moment of the failure, not what was
            // left of the old one.
            EXPECT_EQ(last.deadline, now + start_step_limit);
            // The web view is made again from a fresh environment, which comes.
            if (c.first_step == Step::WebView) {
                // The failed web view has put the start back to the environment, already under way
                // without a call to began. It must complete before the web view can begin again.
                EXPECT_EQ(start.step(), Step::Environment);
                start.completed();
                start.began(Step::WebView, now);
            }
        }
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(last.failure, c.given_up_for);
        // After giving up no step is pending, so a timer still running has nothing left to end.
        EXPECT_FALSE(start.waiting());
    }
}

TEST(WebViewStart, TheWebViewsSecondTryBeginsWithAFreshEnvironmentAndEachStepKeepsItsOwnCount)
{
    WebViewStart start;
    start.began(Step::Environment, t0);
    EXPECT_EQ(start.failed(Failure::Other, t0 + 1s).action, StartAction::TryAgain);
    EXPECT_EQ(start.step(), Step::Environment);
    start.completed();
    start.began(Step::WebView, t0 + 2s);
    // The web view's first failure is its own: tried again, from the environment on.
    EXPECT_EQ(start.failed(Failure::Other, t0 + 3s).action, StartAction::TryAgain);
    // Completing the environment earlier did not clear its count: it failed once at 1 s, so the
    // next failure is its last.
    EXPECT_EQ(start.step(), Step::Environment);
    // That environment failing is the environment's second failure.
    EXPECT_EQ(start.failed(Failure::Other, t0 + 4s).action, StartAction::GiveUp);
}

TEST(WebViewStart, EarlyOrLateTimersAndReportsAfterTheEndChangeNothing)
{
    WebViewStart start;
    auto const deadline = start.began(Step::WebView, t0);
    // A timer that fires early waits on for the same deadline.
    EXPECT_EQ(start.deadline_passed(t0 + 19s),
        (StartDecision { StartAction::Wait, deadline, Failure::NeverCompleted }));
    start.completed();
    // The step completed just before its timer: neither the timer nor a late report counts.
    EXPECT_EQ(start.deadline_passed(t0 + 25s).action, StartAction::Wait);
    // A late failure is not counted either, since no step is waiting for a result.
    EXPECT_EQ(start.failed(Failure::Other, t0 + 26s).action, StartAction::Wait);
    // Made anew long after (its browser process went): the tries start again.
    start.restart();
    start.began(Step::WebView, t0 + 3600s);
    // Exactly 20 s after the new beginning the deadline already counts as passed.
    EXPECT_EQ(start.deadline_passed(t0 + 3620s).action, StartAction::TryAgain);
}

TEST(WebViewStart, TheDialogNamesTheCauseAndWhatToTryInTheUsersLanguage)
{
    for (UiLanguage language : { UiLanguage::English, UiLanguage::Arabic }) {
        UiTexts const& t = ui_texts(language);
        struct Expected {
            Failure failure;
            std::string_view reason;
            std::string_view advice;
        };
        // Causes may share advice: three of these five suggest trying later, while the two about
        // the data folder each have their own.
        Expected const expected[] = {
            { Failure::NeverCompleted, t.start_never_completed, t.start_try_again_later },
            { Failure::EngineFilesMissing, t.start_engine_files_missing, t.start_try_again_later },
            { Failure::DataFolderDenied, t.start_data_folder_denied, t.start_ask_for_folder },
            { Failure::DataFolderInUse, t.start_data_folder_in_use, t.start_close_other_windows },
            { Failure::Other, t.start_other_failure, t.start_try_again_later },
        };
        for (Expected const& e : expected) {
            StartFailureText const text = start_failure_text(e.failure, language);
            EXPECT_EQ(text.summary, t.start_failed);
            EXPECT_EQ(text.reason, e.reason);
            EXPECT_EQ(text.advice, e.advice);
            // Comparing with the table alone would let a blank entry through, as both sides would
            // be empty.
            EXPECT_FALSE(text.reason.empty());
            EXPECT_FALSE(text.advice.empty());
        }
    }
    EXPECT_NE(ui_texts(UiLanguage::English).start_failed, ui_texts(UiLanguage::Arabic).start_failed);
}

}
}
