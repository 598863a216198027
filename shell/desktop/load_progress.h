// When a window shows that a page is loading. A fast load shows nothing; one that takes
// longer than `progress_delay` from its start shows a thin bar along the top of the window
// (and a busy pointer where the toolkit has one) until its document commits or it fails,
// so a slow or failing load never looks like a frozen window.
#pragma once

#include "settings/window_record.h"

#include <chrono>

namespace orbelwick {

inline constexpr std::chrono::milliseconds progress_delay { 300 };

// The bar's colour: the start page's accent (its spinner, #38BDF8).
inline constexpr Color progress_colour { .r = 0x38, .g = 0xBD, .b = 0xF8, .a = 0xFF };

// The bar's height in logical pixels.
inline constexpr int progress_bar_height = 3;

// One window's top-level navigations. The backend reports each start and end; for every
// start it sets a one-shot timer of `progress_delay` and reports it with the number the
// start returned.
class LoadProgress {
public:
    // A top-level navigation started (a redirect is part of the navigation it redirects, not
    // a new one). A bar already on show stays: the user is still waiting.
    unsigned started();
    // The navigation committed, failed or was given up: the bar goes.
    void ended();
    // The timer of navigation `number` fired: true when the bar is to show now.
    bool due(unsigned number);

    bool visible() const { return m_visible; }

private:
    unsigned m_number { 0 };
    bool m_pending { false };
    bool m_visible { false };
};

}
