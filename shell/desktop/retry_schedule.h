// When a page that could not be loaded is tried again by itself: after growing waits, so
// that a service that is down is not asked too often, but never more than half a minute
// apart, so that the window comes back soon after the service does.
#pragma once

#include <chrono>
#include <optional>

namespace orbelwick {

// The wait before the next automatic try after `failed_tries` failures in a row: 2, 4, 8
// and 16 seconds after the first four, then 30 seconds after every further one. Zero
// failures wait nothing.
std::chrono::seconds retry_wait(unsigned failed_tries);

// The longest wait that a server's Retry-After is followed for: a service that asks for
// more is still tried again after five minutes.
constexpr std::chrono::seconds longest_asked_wait { 300 };

// The failures in a row of one page and the wait they call for.
class RetrySchedule {
public:
    // Counts one more failure and returns the wait before the next try: the one the server
    // asked for (its Retry-After) when it did, kept between one second and
    // `longest_asked_wait`, otherwise the schedule's.
    std::chrono::seconds next_wait(std::optional<std::chrono::seconds> server_asked = std::nullopt);
    // Starts again from the first wait (the page loaded, or another page is on show).
    void reset() { m_failed_tries = 0; }
    unsigned failed_tries() const { return m_failed_tries; }

private:
    unsigned m_failed_tries { 0 };
};

}
