/*
 * Checks the growing pauses between attempts to renew a web view, and their reset after success.
 */
#include "shell/desktop/web_view_renewal.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbelwick {
namespace {

using namespace std::chrono_literals;

TEST(WebViewRenewal, WaitsGrowToAMinuteAndStartOverOnceAWebViewIsUp)
{
    WebViewRenewal renewal;
    std::vector<std::chrono::seconds> waits;
    for (int i = 0; i < 6; ++i)
        waits.push_back(renewal.next_wait());
    EXPECT_EQ(waits, (std::vector<std::chrono::seconds> { 1s, 5s, 15s, 60s, 60s, 60s }));
    EXPECT_EQ(renewal.failures(), 6u);
    // Without this call the next wait would stay at 60 s.
    renewal.renewed();
    EXPECT_EQ(renewal.next_wait(), 1s);
}

}
}
