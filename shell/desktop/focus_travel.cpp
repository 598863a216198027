/*
 * Works out where a key takes the keyboard focus by walking the `focus_stops` table; it moves
 * nothing itself and keeps no state. focus_travel() picks the rule of the current stop, and step()
 * finds the neighbour for Tab and F6, while Escape goes straight to the page.
 */
#include "shell/desktop/focus_travel.h"

#include <cstddef>
#include <iterator>

namespace orbelwick {

namespace {

constexpr std::size_t stop_count = std::size(focus_stops);

constexpr std::size_t index_of(FocusStop stop)
{
    for (std::size_t i = 0; i < stop_count; ++i)
        if (focus_stops[i].stop == stop)
            return i;
    return 0;
}

// The next stop on show from `now` (the previous one with `forward` false), among those of the
// Tab cycle when `tab_cycle`; `now` itself when no other qualifies.
FocusStop step(StopsOnShow shown, FocusStop now, bool forward, bool tab_cycle)
{
    std::size_t index = index_of(now);
    // At most stop_count - 1 steps, so every other stop is looked at once. Going back adds
    // stop_count - 1 because the index is unsigned: from 0 of 4 stops, (0 + 3) % 4 is 3.
    for (std::size_t taken = 1; taken < stop_count; ++taken) {
        index = forward ? (index + 1) % stop_count : (index + stop_count - 1) % stop_count;
        FocusStopRule const& rule = focus_stops[index];
        if (shown.has(rule.stop) && (!tab_cycle || rule.in_tab_cycle))
            return rule.stop;
    }
    return now;
}

}

std::optional<FocusMove> focus_travel(StopsOnShow shown, FocusStop now, FocusKey key)
{
    FocusStopRule const& rule = focus_stops[index_of(now)];
    switch (key) {
    case FocusKey::Tab:
    case FocusKey::ShiftTab: {
        if (!rule.in_tab_cycle)
            return std::nullopt;
        bool const forward = key == FocusKey::Tab;
        FocusStop const next = step(shown, now, forward, true);
        return FocusMove { next, forward ? FocusEntry::First : FocusEntry::Last, false };
    }
    case FocusKey::F6:
    case FocusKey::ShiftF6: {
        FocusStop const next = step(shown, now, key == FocusKey::F6, false);
        // Unlike Tab, which may come round to the same stop's first or last control, F6 with
        // nowhere else to go is no move.
        if (next == now)
            return std::nullopt;
        return FocusMove { next, FocusEntry::Resumed, false };
    }
    case FocusKey::Escape:
        if (now == FocusStop::Page)
            return std::nullopt;
        return FocusMove { FocusStop::Page, FocusEntry::Resumed, rule.closes_on_escape };
    }
    return std::nullopt;
}

}
