/*
 * Checks how a window opened by a page gets its record and its frame. page_window_record takes
 * over the opener's record under a new label, without its parent, place or special states.
 * page_window_frame turns the size and place a page asks for into ones that fit the work area,
 * with the opener's size for a side not asked. The size has to be settled before the place,
 * because how far right or down a window may start depends on it.
 */
#include "shell/desktop/page_window.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

TEST(PageWindow, TheRecordIsTheOpenersWithoutItsPlace)
{
    WindowRecord opener;
    opener.label = "main";
    opener.parent = "owner";
    opener.x = 10;
    opener.y = 20;
    opener.center = opener.maximized = opener.fullscreen = true;
    // A hidden opener shows that visibility is not taken over: the new record must say visible all
    // the same.
    opener.visible = false;
    opener.width = 1024;
    WindowRecord const record = page_window_record(opener, "popup-3");
    EXPECT_EQ(record.label, "popup-3");
    EXPECT_FALSE(record.parent || record.x || record.y);
    EXPECT_FALSE(record.center || record.maximized || record.fullscreen);
    EXPECT_TRUE(record.visible);
    EXPECT_EQ(record.width, 1024);
}

TEST(PageWindow, TheSizeAndPlaceAPageAsksForWithinTheWorkArea)
{
    // A 1280 x 1000 work area below a 24-pixel panel; the opener is 800 x 600.
    ScreenArea const area { .x = 0, .y = 24, .width = 1280, .height = 1000 };
    PageWindowFrame const opener { .width = 800, .height = 600 };
    struct Case {
        char const* name;
        // A member left out means the page did not ask. Zero is an asked value: a height of 0 is
        // raised to the minimum, not replaced by the opener's height.
        WindowFeatures features;
        PageWindowFrame frame;
    };
    // Places are pulled in from the far edges. Left 1000 with width 500 would end at 1500, so x
    // becomes 1280 - 500 = 780. The area ends at 24 + 1000 = 1024, so a window 400 high starts no
    // lower than 624. Top 0 lies under the panel and becomes 24.
    Case const cases[] = {
        { "nothing asked: the opener's size, placed by the system", {}, { .width = 800, .height = 600 } },
        { "a size asked", { .width = 500, .height = 400 }, { .width = 500, .height = 400 } },
        { "one side asked, the other the opener's", { .height = 300 }, { .width = 800, .height = 300 } },
        { "smaller than the minimum", { .width = 10, .height = 0 },
            { .width = page_window_min_width, .height = page_window_min_height } },
        { "larger than the work area", { .width = 5000, .height = 4000 }, { .width = 1280, .height = 1000 } },
        { "a place asked", { .left = 100, .top = 200, .width = 500, .height = 400 },
            { .width = 500, .height = 400, .x = 100, .y = 200 } },
        { "a place partly off the work area moves onto it",
            { .left = 1000, .top = 0, .width = 500, .height = 400 },
            { .width = 500, .height = 400, .x = 780, .y = 24 } },
        { "a place off to the left and below", { .left = -300, .top = 2000, .width = 500, .height = 400 },
            { .width = 500, .height = 400, .x = 0, .y = 624 } },
        { "only left: the system places it", { .left = 100 }, { .width = 800, .height = 600 } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PageWindowFrame const frame = page_window_frame(c.features, area, opener);
        EXPECT_EQ(frame.width, c.frame.width);
        EXPECT_EQ(frame.height, c.frame.height);
        EXPECT_EQ(frame.x, c.frame.x);
        EXPECT_EQ(frame.y, c.frame.y);
    }
}

TEST(PageWindow, AWorkAreaSmallerThanTheMinimumWinsAndAnUnknownOneLimitsNothing)
{
    PageWindowFrame const opener { .width = 800, .height = 600 };
    // The opener's 800 x 600 is cut to 300 x 200, although that is below the minimum. A window
    // filling the area leaves no room to move, so 50, 50 becomes 0, 0.
    PageWindowFrame const tiny = page_window_frame(
        { .left = 50, .top = 50 }, { .x = 0, .y = 0, .width = 300, .height = 200 }, opener);
    EXPECT_EQ(tiny.width, 300);
    EXPECT_EQ(tiny.height, 200);
    EXPECT_EQ(tiny.x, 0);
    EXPECT_EQ(tiny.y, 0);
    // An empty area stands for an unknown one. Taken as a real limit, it would squeeze the window
    // to nothing.
    PageWindowFrame const unknown = page_window_frame({ .width = 5000, .height = 4000 }, {}, opener);
    EXPECT_EQ(unknown.width, 5000);
    EXPECT_EQ(unknown.height, 4000);
}

}
}
