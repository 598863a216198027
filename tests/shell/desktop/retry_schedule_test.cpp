#include "shell/desktop/retry_schedule.h"

#include <gtest/gtest.h>

#include <limits>

namespace orbelwick {
namespace {

using std::chrono::seconds;

TEST(RetrySchedule, WaitsGrowThenStayAtHalfAMinute)
{
    struct Case {
        unsigned failed_tries;
        seconds wait;
    };
    // clang-format off
    constexpr Case cases[] = {
        { 0, seconds(0) },
        { 1, seconds(2) },
        { 2, seconds(4) },
        { 3, seconds(8) },
        { 4, seconds(16) },
        { 5, seconds(30) },
        { 6, seconds(30) },
        { 1000, seconds(30) },
        { std::numeric_limits<unsigned>::max(), seconds(30) },
    };
    // clang-format on
    for (auto const& c : cases) {
        SCOPED_TRACE(c.failed_tries);
        EXPECT_EQ(retry_wait(c.failed_tries), c.wait);
    }
}

TEST(RetrySchedule, CountsFailuresInARowAndStartsAgainAfterReset)
{
    RetrySchedule schedule;
    EXPECT_EQ(schedule.next_wait(), seconds(2));
    EXPECT_EQ(schedule.next_wait(), seconds(4));
    EXPECT_EQ(schedule.next_wait(), seconds(8));
    EXPECT_EQ(schedule.next_wait(), seconds(16));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(schedule.next_wait(), seconds(30));
    EXPECT_EQ(schedule.failed_tries(), 14u);
    schedule.reset();
    EXPECT_EQ(schedule.failed_tries(), 0u);
    EXPECT_EQ(schedule.next_wait(), seconds(2));
}

TEST(RetrySchedule, AServersAskedWaitIsFollowedWithinBoundsAndStillCounts)
{
    struct Case {
        seconds asked;
        seconds wait;
    };
    // clang-format off
    constexpr Case cases[] = {
        { seconds(0),     seconds(1) },
        { seconds(2),     seconds(2) },
        { seconds(45),    seconds(45) },
        { seconds(300),   seconds(300) },
        { seconds(301),   seconds(300) },
        { seconds(86400), seconds(300) },
    };
    // clang-format on
    RetrySchedule schedule;
    unsigned tries = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.asked.count());
        EXPECT_EQ(schedule.next_wait(c.asked), c.wait);
        EXPECT_EQ(schedule.failed_tries(), ++tries);
    }
    // Without an asked wait the schedule goes on where the count stands.
    EXPECT_EQ(schedule.next_wait(), seconds(30));
}

}
}
