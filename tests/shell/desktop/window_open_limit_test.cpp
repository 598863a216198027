#include "shell/desktop/window_open_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbelwick {
namespace {

using namespace std::chrono_literals;
using Verdict = WindowOpenVerdict;

struct Step {
    std::string family;
    std::chrono::milliseconds at;
    bool gesture;
    std::size_t open;
    Verdict verdict;
    bool log;
};

void run_steps(std::vector<Step> const& steps)
{
    WindowOpenLimit limit;
    std::chrono::steady_clock::time_point const start {};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Step const& step = steps[i];
        WindowOpenAnswer const answer = limit.judge(WindowOpenRequest { .family = step.family,
            .user_gesture = step.gesture,
            .open_page_windows = step.open,
            .at = start + step.at });
        EXPECT_EQ(answer.verdict, step.verdict) << "step " << i << ": " << describe(answer.verdict);
        EXPECT_EQ(answer.log, step.log) << "step " << i;
    }
}

TEST(WindowOpenLimit, OneClickThatOpensWindowsInALoopOpensOneAndLogsOnce)
{
    std::vector<Step> steps { { "main", 0ms, true, 0, Verdict::Open, false } };
    for (int call = 1; call < 300; ++call)
        steps.push_back(
            { "main", std::chrono::milliseconds(call / 10), true, 1, Verdict::RefusedTooSoon, call == 1 });
    // The next click, a second later, opens the next window; its own loop is logged again.
    steps.push_back({ "main", 1000ms, true, 1, Verdict::Open, false });
    steps.push_back({ "main", 1001ms, true, 2, Verdict::RefusedTooSoon, true });
    steps.push_back({ "main", 1500ms, true, 2, Verdict::RefusedTooSoon, false });
    run_steps(steps);
}

TEST(WindowOpenLimit, WhereInputIsCountedAGestureThatTakesLongStillOpensOneWindow)
{
    WindowOpenLimit limit;
    std::chrono::steady_clock::time_point const start {};
    auto const judge = [&](std::uint64_t serial, std::chrono::milliseconds at) {
        return limit
            .judge({ .family = "main", .user_gesture = true, .input_serial = serial, .at = start + at })
            .verdict;
    };
    EXPECT_EQ(judge(7, 0ms), Verdict::Open);
    // A new click within the second is refused.
    EXPECT_EQ(judge(8, 500ms), Verdict::RefusedTooSoon);
    // The first click's handler, still calling window.open seconds later on a busy machine.
    EXPECT_EQ(judge(7, 5000ms), Verdict::RefusedTooSoon);
    // Another click opens one.
    EXPECT_EQ(judge(8, 6000ms), Verdict::Open);
    EXPECT_EQ(judge(8, 9000ms), Verdict::RefusedTooSoon);
    EXPECT_EQ(judge(9, 9000ms), Verdict::Open);
}

TEST(WindowOpenLimit, GesturesFamiliesAndTheFamilysWindowCount)
{
    run_steps({
        // Without a gesture nothing opens, and a loop of such requests is logged once.
        { "main", 0ms, false, 0, Verdict::RefusedWithoutGesture, true },
        { "main", 5000ms, false, 0, Verdict::RefusedWithoutGesture, false },
        // Such refusals do not start the spacing: the next click opens at once.
        { "main", 5001ms, true, 0, Verdict::Open, false },
        // Another family is judged on its own.
        { "other", 5002ms, true, 0, Verdict::Open, false },
        { "other", 5003ms, true, 1, Verdict::RefusedTooSoon, true },
        // Clicks far enough apart open windows until the family holds a handful.
        { "main", 7000ms, true, most_page_windows_in_family - 1, Verdict::Open, false },
        { "main", 9000ms, true, most_page_windows_in_family, Verdict::RefusedFamilyFull, true },
        { "main", 11000ms, true, most_page_windows_in_family + 3, Verdict::RefusedFamilyFull, false },
        // One of them closed: room again.
        { "main", 13000ms, true, most_page_windows_in_family - 1, Verdict::Open, false },
    });
}

}
}
