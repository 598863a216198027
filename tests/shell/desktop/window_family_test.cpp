#include "shell/desktop/window_family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbelwick {
namespace {

using namespace std::chrono_literals;
using Labels = std::vector<std::string>;

// One event of a run, with what the families answer to it.
struct Event {
    enum Kind {
        // One of the program's own windows opens.
        Own,
        // A page of `label` asks for a window at `at`; `expect` is the new window's label or
        // the refusal's words.
        Ask,
        // Window `label` closes; `closing` is what goes with it.
        Close,
    };
    Kind kind;
    std::string label;
    std::chrono::milliseconds at {};
    std::string expect {};
    Labels closing {};
    bool gesture { true };
    std::uint64_t serial { 0 };
};

Event own(std::string label) { return { .kind = Event::Own, .label = std::move(label) }; }

Event ask(std::string opener, std::chrono::milliseconds at, std::string expect, bool gesture = true,
    std::uint64_t serial = 0)
{
    return { .kind = Event::Ask,
        .label = std::move(opener),
        .at = at,
        .expect = std::move(expect),
        .gesture = gesture,
        .serial = serial };
}

Event close(std::string label, Labels closing)
{
    return { .kind = Event::Close, .label = std::move(label), .closing = std::move(closing) };
}

std::string const full { describe(WindowOpenVerdict::RefusedFamilyFull) };
std::string const too_soon { describe(WindowOpenVerdict::RefusedTooSoon) };
std::string const no_gesture { describe(WindowOpenVerdict::RefusedWithoutGesture) };
std::string const opener_gone { describe(WindowOpenVerdict::RefusedOpenerGone) };

void run(WindowFamilies& families, std::vector<Event> const& events)
{
    std::chrono::steady_clock::time_point const start {};
    for (std::size_t i = 0; i < events.size(); ++i) {
        Event const& event = events[i];
        SCOPED_TRACE("event " + std::to_string(i) + " of " + event.label);
        switch (event.kind) {
        case Event::Own:
            families.opened(event.label);
            break;
        case Event::Ask: {
            PageWindowAnswer const answer = families.ask_to_open({ .opener = event.label,
                .user_gesture = event.gesture,
                .input_serial = event.serial,
                .at = start + event.at });
            EXPECT_EQ(answer.verdict == WindowOpenVerdict::Open ? answer.label
                                                                : std::string(describe(answer.verdict)),
                event.expect);
            break;
        }
        case Event::Close:
            EXPECT_EQ(families.closed(event.label), event.closing);
            break;
        }
    }
}

TEST(WindowFamilies, WhichWindowsPagesMayOpen)
{
    struct Case {
        char const* name;
        std::vector<Event> events;
    };
    Case const cases[] = {
        { "seven clicks 1.3 s apart open the family's five; a closed one makes room",
            { own("main"), ask("main", 0ms, "popup-1"), ask("main", 1300ms, "popup-2"),
                ask("main", 2600ms, "popup-3"), ask("main", 3900ms, "popup-4"),
                ask("main", 5200ms, "popup-5"), ask("main", 6500ms, full), ask("main", 7800ms, full),
                close("popup-2", {}), ask("main", 9100ms, "popup-6"), ask("main", 10400ms, full) } },
        { "windows that page windows open count in their head's family, and share its spacing",
            { own("main"), ask("main", 0ms, "popup-1"), ask("popup-1", 500ms, too_soon),
                ask("popup-1", 1000ms, "popup-2"), ask("popup-2", 2000ms, "popup-3"),
                ask("popup-1", 3000ms, "popup-4"), ask("main", 4000ms, "popup-5"),
                ask("popup-3", 5000ms, full) } },
        { "each of the program's own windows heads a family of its own",
            { own("main"), own("second"), ask("main", 0ms, "popup-1"), ask("second", 1ms, "popup-2"),
                ask("main", 2ms, too_soon) } },
        { "without a gesture, or from a window that is gone, nothing opens",
            { own("main"), ask("main", 0ms, no_gesture, false), ask("nowhere", 1ms, opener_gone),
                ask("main", 2ms, "popup-1"), close("popup-1", {}), ask("popup-1", 5000ms, opener_gone) } },
        { "one gesture opens one window, however long its handler runs",
            { own("main"), ask("main", 0ms, "popup-1", true, 7), ask("main", 5000ms, too_soon, true, 7),
                ask("main", 6000ms, "popup-2", true, 8) } },
        { "a page window never takes the label of an open window",
            { own("popup-1"), ask("popup-1", 0ms, "popup-2") } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFamilies families;
        run(families, c.events);
    }
}

TEST(WindowFamilies, WhatClosesWithAWindow)
{
    struct Case {
        char const* name;
        std::vector<Event> events;
    };
    // main's page opened popup-1, whose page opened popup-2; second's page opened popup-3.
    std::vector<Event> const two_families { own("main"), own("second"), ask("main", 0ms, "popup-1"),
        ask("second", 0ms, "popup-2"), ask("popup-1", 1000ms, "popup-3") };
    auto const after = [&](std::vector<Event> more) {
        std::vector<Event> events = two_families;
        events.insert(events.end(), more.begin(), more.end());
        return events;
    };
    Case const cases[] = {
        { "an own window takes its family, another own window stays",
            after({ close("main", { "popup-1", "popup-3" }), close("popup-1", {}), close("popup-3", {}) }) },
        { "a page window takes nothing with it", after({ close("popup-1", {}), close("popup-3", {}) }) },
        { "the last own window takes every window left, its family or not",
            after({ close("popup-1", {}), close("main", { "popup-3" }),
                close("second", { "popup-2", "popup-3" }) }) },
        { "a window that stayed when asked (its leave prompt) is asked again",
            after({ close("main", { "popup-1", "popup-3" }), close("popup-3", {}),
                close("second", { "popup-1", "popup-2" }), close("popup-2", { "popup-1" }),
                close("popup-1", {}) }) },
        { "a window closing twice, or one never open, takes nothing",
            after({ close("popup-2", {}), close("popup-2", {}), close("elsewhere", {}) }) },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFamilies families;
        run(families, c.events);
    }
}

TEST(WindowFamilies, HeadsAndFamilies)
{
    WindowFamilies families;
    run(families,
        { own("main"), own("second"), ask("main", 0ms, "popup-1"), ask("popup-1", 1000ms, "popup-2"),
            ask("second", 0ms, "popup-3") });
    EXPECT_EQ(families.head_of("popup-2"), "main");
    EXPECT_EQ(families.head_of("second"), "second");
    EXPECT_TRUE(families.is_opened_by_page("popup-1"));
    EXPECT_FALSE(families.is_opened_by_page("main"));
    EXPECT_EQ(families.family_of("popup-1"), (Labels { "main", "popup-1", "popup-2" }));
    EXPECT_EQ(families.open_windows(), (Labels { "main", "second", "popup-1", "popup-2", "popup-3" }));
    // A window still open keeps its family when the window between it and its head goes.
    families.closed("popup-1");
    EXPECT_EQ(families.family_of("main"), (Labels { "main", "popup-2" }));
}

}
}
