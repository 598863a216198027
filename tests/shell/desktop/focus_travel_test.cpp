/*
 * Checks the keyboard moves between the page, its bars and the download notice. Each case calls
 * focus_travel with the stops on show, the stop that has the focus and the key, and compares the
 * move it returns; those three arguments are all that the expected result depends on. Tab and
 * Shift+Tab go round the page, site bar and find bar, F6 and Shift+F6 take in the notice as well,
 * and Escape leads from a bar or the notice back to the page.
 */
#include "shell/desktop/focus_travel.h"

#include <gtest/gtest.h>

#include <optional>

namespace orbelwick {
namespace {

using Stop = FocusStop;
using Key = FocusKey;
using Entry = FocusEntry;

// The empty value already has the page on show. with returns a changed copy, so the sets below are
// built from one another and the earlier ones stay as they were.
constexpr StopsOnShow page_only {};
constexpr StopsOnShow site = page_only.with(Stop::SiteBar);
constexpr StopsOnShow find = page_only.with(Stop::FindBar);
constexpr StopsOnShow notice = page_only.with(Stop::DownloadNotice);
constexpr StopsOnShow site_find = site.with(Stop::FindBar);
constexpr StopsOnShow all = site_find.with(Stop::DownloadNotice);

// Builds the expected move. close_left says that the stop being left is to be closed as well; it
// is set only in the Escape rows for the find bar and the notice, while the site bar stays open.
constexpr FocusMove to(Stop stop, Entry entry, bool close_left = false)
{
    return { stop, entry, close_left };
}

// The direction also sets where a stop is entered: First for Tab, Last for Shift+Tab. With both
// bars shown, Tab from the site bar gives the find bar at First, and Shift+Tab from there gives
// the site bar at Last.
TEST(FocusTravel, EveryStopOnceInOneOrderBothWays)
{
    struct Case {
        char const* what;
        StopsOnShow shown;
        Stop now;
        Key key;
        // An empty value means that no move between stops is made, as for Tab inside the notice.
        std::optional<FocusMove> move;
    };
    // clang-format off
    Case const cases[] = {
        // Alone, the page goes round.
        { "page alone, Tab",             page_only, Stop::Page,    Key::Tab,      to(Stop::Page, Entry::First) },
        { "page alone, Shift+Tab",       page_only, Stop::Page,    Key::ShiftTab, to(Stop::Page, Entry::Last) },
        // page -> site bar -> page, both ways.
        { "page to site bar",            site,      Stop::Page,    Key::Tab,      to(Stop::SiteBar, Entry::First) },
        { "site bar to page",            site,      Stop::SiteBar, Key::Tab,      to(Stop::Page, Entry::First) },
        { "page back to site bar",       site,      Stop::Page,    Key::ShiftTab, to(Stop::SiteBar, Entry::Last) },
        { "site bar back to page",       site,      Stop::SiteBar, Key::ShiftTab, to(Stop::Page, Entry::Last) },
        // page -> find bar -> page, both ways.
        { "page to find bar",            find,      Stop::Page,    Key::Tab,      to(Stop::FindBar, Entry::First) },
        { "find bar to page",            find,      Stop::FindBar, Key::Tab,      to(Stop::Page, Entry::First) },
        { "page back to find bar",       find,      Stop::Page,    Key::ShiftTab, to(Stop::FindBar, Entry::Last) },
        { "find bar back to page",       find,      Stop::FindBar, Key::ShiftTab, to(Stop::Page, Entry::Last) },
        // Both bars: page -> site bar -> find bar -> page, and the reverse.
        { "both: page to site bar",      site_find, Stop::Page,    Key::Tab,      to(Stop::SiteBar, Entry::First) },
        { "both: site bar to find bar",  site_find, Stop::SiteBar, Key::Tab,      to(Stop::FindBar, Entry::First) },
        { "both: find bar to page",      site_find, Stop::FindBar, Key::Tab,      to(Stop::Page, Entry::First) },
        { "both: page back to find bar", site_find, Stop::Page,    Key::ShiftTab, to(Stop::FindBar, Entry::Last) },
        { "both: find bar back",         site_find, Stop::FindBar, Key::ShiftTab, to(Stop::SiteBar, Entry::Last) },
        // The notice is outside the Tab cycle: Tab skips it, and in it goes round its buttons.
        { "notice skipped by Tab",       notice,    Stop::Page,    Key::Tab,      to(Stop::Page, Entry::First) },
        { "all: find bar past notice",   all,       Stop::FindBar, Key::Tab,      to(Stop::Page, Entry::First) },
        { "Tab inside the notice",       all,       Stop::DownloadNotice, Key::Tab,      std::nullopt },
        { "Shift+Tab inside the notice", all,       Stop::DownloadNotice, Key::ShiftTab, std::nullopt },
    };
    // clang-format on
    for (Case const& c : cases)
        EXPECT_EQ(focus_travel(c.shown, c.now, c.key), c.move) << c.what;
}

// F6 enters a stop with Resumed, where Tab uses First or Last. The order is page, site bar, find
// bar, notice and round again; Shift+F6 runs it backwards, so from the page it reaches the notice
// first. With the page alone F6 gives no move, unlike Tab, which wraps round to the page.
TEST(FocusTravel, F6GoesThroughEveryStopOnShowAndEscapeComesBack)
{
    struct Case {
        char const* what;
        StopsOnShow shown;
        Stop now;
        Key key;
        std::optional<FocusMove> move;
    };
    // clang-format off
    Case const cases[] = {
        { "F6 with nothing else",        page_only, Stop::Page,           Key::F6,      std::nullopt },
        { "F6 into the notice",          notice,    Stop::Page,           Key::F6,      to(Stop::DownloadNotice, Entry::Resumed) },
        { "F6 out of the notice",        notice,    Stop::DownloadNotice, Key::F6,      to(Stop::Page, Entry::Resumed) },
        { "Shift+F6 into the notice",    notice,    Stop::Page,           Key::ShiftF6, to(Stop::DownloadNotice, Entry::Resumed) },
        { "F6 round all: page",          all,       Stop::Page,           Key::F6,      to(Stop::SiteBar, Entry::Resumed) },
        { "F6 round all: site bar",      all,       Stop::SiteBar,        Key::F6,      to(Stop::FindBar, Entry::Resumed) },
        { "F6 round all: find bar",      all,       Stop::FindBar,        Key::F6,      to(Stop::DownloadNotice, Entry::Resumed) },
        { "F6 round all: notice",        all,       Stop::DownloadNotice, Key::F6,      to(Stop::Page, Entry::Resumed) },
        { "Shift+F6 round all: page",    all,       Stop::Page,           Key::ShiftF6, to(Stop::DownloadNotice, Entry::Resumed) },
        { "Shift+F6 round all: site",    all,       Stop::SiteBar,        Key::ShiftF6, to(Stop::Page, Entry::Resumed) },
        // Escape: the page's own in the page; from a bar back to the page's element.
        { "Escape in the page",          all,       Stop::Page,           Key::Escape,  std::nullopt },
        { "Escape in the site bar",      all,       Stop::SiteBar,        Key::Escape,  to(Stop::Page, Entry::Resumed) },
        { "Escape closes the find bar",  all,       Stop::FindBar,        Key::Escape,  to(Stop::Page, Entry::Resumed, true) },
        { "Escape closes the notice",    all,       Stop::DownloadNotice, Key::Escape,  to(Stop::Page, Entry::Resumed, true) },
    };
    // clang-format on
    for (Case const& c : cases)
        EXPECT_EQ(focus_travel(c.shown, c.now, c.key), c.move) << c.what;
}

TEST(FocusTravel, AStopThatLeftKeepsNoPlaceInTheOrder)
{
    // The find bar closed while the site bar stays: Tab from the site bar is back in the page.
    StopsOnShow const closed = site_find.with(Stop::FindBar, false);
    // With the find bar on show the same key leads from the site bar to the find bar; once that is
    // removed, the next stop in the order takes its place.
    EXPECT_EQ(focus_travel(closed, Stop::SiteBar, Key::Tab), to(Stop::Page, Entry::First));
    // Leads to the same place as Escape from the find bar, but without close_left, because the
    // stop is already closed.
    EXPECT_EQ(focus_after_closing(), to(Stop::Page, Entry::Resumed));
    // Taking a bar away leaves the page in the set, so there is still a stop to come back to.
    EXPECT_TRUE(closed.has(Stop::Page));
}

}
}
