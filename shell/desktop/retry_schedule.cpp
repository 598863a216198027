#include "shell/desktop/retry_schedule.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace orbelwick {

namespace {

// The waits after the first failures; every later one waits `steady_wait`.
constexpr std::chrono::seconds growing_waits[] = {
    std::chrono::seconds(2),
    std::chrono::seconds(4),
    std::chrono::seconds(8),
    std::chrono::seconds(16),
};
constexpr std::chrono::seconds steady_wait { 30 };

}

std::chrono::seconds retry_wait(unsigned failed_tries)
{
    if (failed_tries == 0)
        return std::chrono::seconds(0);
    if (failed_tries <= std::size(growing_waits))
        return growing_waits[failed_tries - 1];
    return steady_wait;
}

std::chrono::seconds RetrySchedule::next_wait(std::optional<std::chrono::seconds> server_asked)
{
    // The count stops at its largest value rather than wrap back to no wait at all.
    if (m_failed_tries < std::numeric_limits<unsigned>::max())
        ++m_failed_tries;
    if (server_asked)
        return std::clamp(*server_asked, std::chrono::seconds(1), longest_asked_wait);
    return retry_wait(m_failed_tries);
}

}
