// Where the keyboard focus goes between the page and the program's own bars around it, the
// same in every backend. The stops, in the one order the keyboard meets them, are the page
// and the bars on show; the progress bar is never a stop. Tab and Shift+Tab leave a stop only
// past its last (first) control and go to the next (previous) stop of the Tab cycle; F6 and
// Shift+F6 go from stop to stop through every stop on show; Escape leaves a bar for the page,
// closing the bars that close. A backend moves the keyboard focus where the answer says, and
// within a stop between its own controls.
//
// One more stop is one more row of `focus_stops` (and its place in FocusStop); each backend
// names which of its widgets is that stop.
#pragma once

#include <cstdint>
#include <optional>

namespace orbelwick {

enum class FocusStop : std::uint8_t {
    Page,
    // The bar naming another site, above the page.
    SiteBar,
    // Find in page, above the page.
    FindBar,
    // The notice about finished downloads, at the bottom of the page.
    DownloadNotice,
};

struct FocusStopRule {
    FocusStop stop;
    // Tab and Shift+Tab come to it; a stop outside the Tab cycle is reached by F6 (as its
    // key hint says) and keeps Tab to itself, round its own controls.
    bool in_tab_cycle;
    // Escape in it closes it (the focus going back to the page).
    bool closes_on_escape;
};

// The stops in the order Tab and F6 meet them, the page first.
// clang-format off
inline constexpr FocusStopRule focus_stops[] = {
    { FocusStop::Page,           true,  false },
    { FocusStop::SiteBar,        true,  false },
    { FocusStop::FindBar,        true,  true },
    { FocusStop::DownloadNotice, false, true },
};
// clang-format on

// The stops on show. The page always is.
class StopsOnShow {
public:
    constexpr StopsOnShow() = default;
    constexpr StopsOnShow with(FocusStop stop, bool shown = true) const
    {
        StopsOnShow copy = *this;
        auto const bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(stop));
        copy.m_bits = static_cast<std::uint8_t>(shown ? copy.m_bits | bit : copy.m_bits & ~bit);
        return copy;
    }
    constexpr bool has(FocusStop stop) const
    {
        return stop == FocusStop::Page || (m_bits >> static_cast<unsigned>(stop)) & 1u;
    }

private:
    std::uint8_t m_bits { 0 };
};

enum class FocusKey : std::uint8_t {
    // Tab past the stop's last control (for the page: past its last element).
    Tab,
    // Shift+Tab before the stop's first control.
    ShiftTab,
    F6,
    ShiftF6,
    Escape,
};

// Where in the stop the focus lands.
enum class FocusEntry : std::uint8_t {
    // Its first control (for the page: its first element in Tab order).
    First,
    // Its last control.
    Last,
    // The control it had, the page's focused element (or its document); for a bar, as First.
    Resumed,
};

struct FocusMove {
    FocusStop stop;
    FocusEntry entry;
    // The stop the focus left closes (Escape in a bar that closes).
    bool close_left;

    friend constexpr bool operator==(FocusMove const&, FocusMove const&) = default;
};

// Where `key` in stop `now` takes the focus, with `shown` the stops on show; nothing when the
// key is not the program's there (Escape in the page is the page's; Tab in a stop outside the
// Tab cycle goes round its controls). With no other stop in the Tab cycle, Tab past the page's
// last element goes round to its first.
std::optional<FocusMove> focus_travel(StopsOnShow shown, FocusStop now, FocusKey key);

// Where the focus goes when the stop holding it goes away (a bar hidden by a load, a notice
// closing by itself, the find bar's Close): back into the page, to the element it had.
constexpr FocusMove focus_after_closing() { return { FocusStop::Page, FocusEntry::Resumed, false }; }

}
