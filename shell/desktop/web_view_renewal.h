// When a web view whose engine went away (its main process exited and took the web view with
// it) is made anew in the same window. Its own rule, not the unreachable page's: the engine
// usually comes back at once, so the first try is immediate; when making it keeps failing the
// engine is broken or being updated, and the tries thin out to one a minute so that a window
// left open neither spins nor gives up. How long to wait for the old engine to report that all
// its processes are gone before going on anyway is bounded too.
#pragma once

#include <chrono>

namespace orbelwick {

// The longest wait for the old engine's report that all its processes have exited (where the
// engine reports it); after it the new one is made all the same.
inline constexpr std::chrono::seconds engine_exit_wait_limit { 10 };

class WebViewRenewal {
public:
    // Making the web view anew failed once more: the wait before the next try, 1, 5 and 15 s
    // after the first three failures in a row, then 60 s after each further one.
    std::chrono::seconds next_wait();
    // A web view is up again: the next renewal starts from the first wait.
    void renewed() { m_failures = 0; }
    unsigned failures() const { return m_failures; }

private:
    unsigned m_failures { 0 };
};

}
