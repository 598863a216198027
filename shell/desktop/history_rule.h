// Where the window's history may lead. The start page only sends the window on to the hosted
// application; going back or forward onto it would strand the user on its loading screen,
// so history navigation passes over it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace orbelwick {

enum class HistoryEntryKind {
    // A page of the app origin (the start page, whatever its path).
    StartPage,
    // A document without an address of its own: about:blank, or text the program showed
    // itself as a data: document (the Windows "can't reach" page, which the engine files
    // under about:blank). Once the page loads again it is stale.
    StandInPage,
    // Any other page: the hosted application's, or another site's.
    SitePage,
};

// The kind of the history entry whose address is `url`, as the web engine reports it. Any
// form of the app origin (the Linux scheme or the Windows loopback host) is the start page;
// about:blank and data: addresses are stand-in pages.
HistoryEntryKind history_entry_kind(std::string_view url);

enum class HistoryDirection {
    Back,
    Forward,
};

// How far Back or Forward goes from the current entry, given the entries on that side, nearest
// first: to the nearest site page, passing over start pages and stand-in pages. Nothing when no site page
// lies that way (then Back or Forward does nothing and is not offered).
std::optional<std::size_t> history_steps(std::span<HistoryEntryKind const> entries_nearest_first);

enum class HistoryVerdict {
    Proceed,
    // The window stays on the page it shows.
    Refuse,
};

// The verdict on a back or forward navigation the web engine is about to make, whoever asked
// for it (a page's own history.back() or history.go(), an engine menu, a key): it never
// lands on the start page or a stand-in page.
HistoryVerdict judge_history_navigation(HistoryEntryKind target);

}
