#include "shell/desktop/load_progress.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

TEST(LoadProgress, ShowsOnlyForANavigationStillUnderWayWhenItsTimerFires)
{
    LoadProgress slow;
    EXPECT_TRUE(slow.due(slow.started()));
    EXPECT_TRUE(slow.visible());
    slow.ended();
    EXPECT_FALSE(slow.visible());

    // Committed or failed before the delay: nothing at all.
    LoadProgress fast;
    unsigned const number = fast.started();
    fast.ended();
    EXPECT_FALSE(fast.due(number));
    EXPECT_FALSE(fast.visible());
}

TEST(LoadProgress, ANewNavigationHasATimerOfItsOwnAndKeepsABarOnShow)
{
    LoadProgress progress;
    unsigned const first = progress.started();
    unsigned const second = progress.started();
    // The first navigation's timer is stale: the second has waited less than the delay.
    EXPECT_FALSE(progress.due(first));
    EXPECT_TRUE(progress.due(second));
    // Still waiting when a third starts: the bar stays rather than flicker.
    unsigned const third = progress.started();
    EXPECT_TRUE(progress.visible());
    progress.ended();
    EXPECT_FALSE(progress.due(third));
}

}
}
