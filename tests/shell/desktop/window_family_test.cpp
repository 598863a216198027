#include "shell/desktop/window_family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbelwick {
namespace {

using Labels = std::vector<std::string>;

// "main" and "second" are the program's own; main's page opened popup-1, whose page opened
// popup-2; second's page opened popup-3.
WindowFamilies families()
{
    WindowFamilies families;
    families.opened_by_page("popup-1", "main");
    families.opened_by_page("popup-2", "popup-1");
    families.opened_by_page("popup-3", "second");
    return families;
}

TEST(WindowFamilies, HeadsAndPageWindows)
{
    WindowFamilies const f = families();
    EXPECT_EQ(f.head_of("popup-2"), "main");
    EXPECT_EQ(f.head_of("popup-3"), "second");
    EXPECT_EQ(f.head_of("main"), "main");
    EXPECT_TRUE(f.is_opened_by_page("popup-1"));
    EXPECT_FALSE(f.is_opened_by_page("second"));
}

TEST(WindowFamilies, WhatClosesWithAWindow)
{
    struct Case {
        char const* name;
        char const* closed;
        Labels still_open;
        Labels closing;
    };
    Case const cases[] = {
        { "the last own window takes every page window along", "main", { "popup-1", "popup-2" },
            { "popup-1", "popup-2" } },
        { "an own window takes its family, another own window stays", "main",
            { "popup-1", "second", "popup-2", "popup-3" }, { "popup-1", "popup-2" } },
        { "a page window takes nothing with it", "popup-1", { "main", "popup-2" }, {} },
        { "a page window that stayed goes when the last own window does", "second", { "popup-1", "popup-3" },
            { "popup-3", "popup-1" } },
        { "the last window of all", "main", {}, {} },
        { "a page window closing last leaves nothing to close", "popup-2", {}, {} },
    };
    WindowFamilies const f = families();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.closing_after(c.closed, c.still_open), c.closing);
    }
}

TEST(WindowFamilies, NoOpenerCycles)
{
    WindowFamilies f;
    f.opened_by_page("popup-1", "main");
    f.opened_by_page("main", "popup-1");
    f.opened_by_page("popup-2", "popup-2");
    EXPECT_FALSE(f.is_opened_by_page("main"));
    EXPECT_FALSE(f.is_opened_by_page("popup-2"));
    EXPECT_EQ(f.head_of("popup-1"), "main");
}

}
}
