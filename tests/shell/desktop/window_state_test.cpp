#include "shell/desktop/window_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbelwick {
namespace {

TEST(WindowState, WhatIsWrittenIsReadBack)
{
    WindowStates const states {
        { "main", { .x = 120, .y = 80, .width = 1000, .height = 700, .maximized = false } },
        { "report", { .x = -1800, .y = -20, .width = 640, .height = 480, .maximized = true } },
    };
    std::string const text = serialize_window_states(states);
    EXPECT_TRUE(text.starts_with("[main]\nx=120\ny=80\nwidth=1000\nheight=700\nmaximized=0\n[report]\n"));
    EXPECT_EQ(parse_window_states(text), states);
}

TEST(WindowState, WhatCannotBeReadIsLeftOutAndNeverAnError)
{
    struct Case {
        char const* name;
        std::string text;
        std::vector<std::string> labels;
    };
    Case const cases[] = {
        { "empty", "", {} },
        { "garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), {} },
        { "crlf and spaces", "[main]\r\n x = 1\r\ny=2\r\nwidth=3\r\nheight=4\r\nmaximized=1\r\n",
            { "main" } },
        { "a later version's key", "[main]\nx=1\ny=2\nwidth=3\nheight=4\nmaximized=0\nscreen=2\n",
            { "main" } },
        { "missing height", "[main]\nx=1\ny=2\nwidth=3\nmaximized=0\n", {} },
        { "cut short", "[main]\nx=1\ny=2\nwidth=3\nhei", {} },
        { "not a number", "[main]\nx=1\ny=two\nwidth=3\nheight=4\nmaximized=0\n", {} },
        { "zero width", "[main]\nx=1\ny=2\nwidth=0\nheight=4\nmaximized=0\n", {} },
        { "far away", "[main]\nx=99999999\ny=2\nwidth=3\nheight=4\nmaximized=0\n", {} },
        { "said twice", "[main]\nx=1\nx=5\ny=2\nwidth=3\nheight=4\nmaximized=0\n", {} },
        { "not a yes or no", "[main]\nx=1\ny=2\nwidth=3\nheight=4\nmaximized=yes\n", {} },
        { "values before any section", "x=1\n[main]\nx=1\ny=2\nwidth=3\nheight=4\nmaximized=0\n",
            { "main" } },
        { "one damaged of two", "[a]\nx=1\ny=2\nwidth=3\nheight=4\nmaximized=0\n[b]\nx=1\n", { "a" } },
    };
    for (Case const& c : cases) {
        WindowStates const states = parse_window_states(c.text);
        std::vector<std::string> labels;
        for (auto const& [label, placement] : states)
            labels.push_back(label);
        EXPECT_EQ(labels, c.labels) << c.name;
    }
}

TEST(WindowState, ASavedWindowComesBackWhollyOnAMonitorThatExistsNow)
{
    // The primary monitor (a panel takes its top 30 pixels) and one to its left.
    ScreenArea const monitors[] = { { 0, 30, 1920, 1050 }, { -1280, 0, 1280, 1024 } };
    struct Case {
        char const* name;
        WindowPlacement saved;
        WindowPlacement placed;
    };
    // clang-format off
    Case const cases[] = {
        { "on screen",                 { 100, 80, 1000, 700, false },    { 100, 80, 1000, 700, false } },
        { "on the left monitor",       { -1200, 10, 800, 600, false },   { -1200, 10, 800, 600, false } },
        { "maximized keeps its place", { 100, 80, 1000, 700, true },     { 100, 80, 1000, 700, true } },
        { "under the panel",           { 100, 0, 1000, 700, false },     { 100, 30, 1000, 700, false } },
        { "partly off the right",      { 1500, 100, 800, 600, false },   { 1120, 100, 800, 600, false } },
        { "partly off the bottom",     { 10, 900, 800, 600, false },     { 10, 480, 800, 600, false } },
        { "across both, mostly left",  { -1000, 50, 1200, 600, false },  { -1200, 50, 1200, 600, false } },
        { "on a monitor that is gone", { 4000, 200, 800, 600, false },   { 1920 - 800, 200, 800, 600, false } },
        { "far above every monitor",   { 300, -5000, 800, 600, true },   { 300, 30, 800, 600, true } },
        { "larger than any monitor",   { -50, -50, 4000, 3000, false },  { 0, 30, 1920, 1050, false } },
    };
    // clang-format on
    for (Case const& c : cases)
        EXPECT_EQ(placement_on_screen(c.saved, monitors), c.placed) << c.name;
    // With no monitor to go by, as saved.
    WindowPlacement const saved { 4000, 200, 800, 600, false };
    EXPECT_EQ(placement_on_screen(saved, {}), saved);
}

}
}
