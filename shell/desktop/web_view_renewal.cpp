/*
 * Each call counts one more failure in m_failures and returns 1, 5, 15, then 60 seconds.
 */
#include "shell/desktop/web_view_renewal.h"

#include <array>

namespace orbelwick {

std::chrono::seconds WebViewRenewal::next_wait()
{
    using namespace std::chrono_literals;
    constexpr std::array<std::chrono::seconds, 3> first_waits { 1s, 5s, 15s };
    unsigned const failure = m_failures++;
    return failure < first_waits.size() ? first_waits[failure] : 60s;
}

}
