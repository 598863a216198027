#include "shell/desktop/retry_after.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace orbelwick {
namespace {

using std::chrono::seconds;

// Sun, 06 Nov 1994 08:49:37 GMT, the date of the HTTP standard's own examples.
std::chrono::system_clock::time_point const example_date
    = std::chrono::sys_days(std::chrono::year(1994) / std::chrono::November / 6) + std::chrono::hours(8)
    + std::chrono::minutes(49) + seconds(37);

TEST(RetryAfter, SecondsAndDatesInEveryFormAHttpRecipientMustRead)
{
    struct Case {
        std::string_view value;
        std::optional<seconds> wait;
    };
    // clang-format off
    Case const cases[] = {
        { "120",                                 seconds(120) },
        { "0",                                   seconds(0) },
        { " 2 ",                                 seconds(2) },
        { "99999999999999999999",                seconds(std::numeric_limits<long long>::max() / 2) },
        // The same instant plus 90 s in the three HTTP-date forms.
        { "Sun, 06 Nov 1994 08:51:07 GMT",       seconds(90) },
        { "Sunday, 06-Nov-94 08:51:07 GMT",      seconds(90) },
        { "Sun Nov  6 08:51:07 1994",            seconds(90) },
        // A day later, across a month's end; a leap day.
        { "Mon, 07 Nov 1994 08:49:37 GMT",       seconds(86400) },
        { "Thu, 01 Dec 1994 08:49:37 GMT",       seconds(25 * 86400) },
        // In the past or now: no wait.
        { "Sat, 05 Nov 1994 08:49:37 GMT",       seconds(0) },
        { "Sun, 06 Nov 1994 08:49:37 GMT",       seconds(0) },
        // Not a Retry-After value.
        { "",                                    std::nullopt },
        { "-5",                                  std::nullopt },
        { "1.5",                                 std::nullopt },
        { "12abc",                               std::nullopt },
        { "soon",                                std::nullopt },
        { "Sun, 06 Nov 1994 08:51:07 PST",       std::nullopt },
        { "Sun, 31 Nov 1994 08:51:07 GMT",       std::nullopt },
        { "Sun, 06 Nov 1994 25:51:07 GMT",       std::nullopt },
        { "Sun, 06 Nob 1994 08:51:07 GMT",       std::nullopt },
        { "Sun, 06 Nov 1994 08:51 GMT",          std::nullopt },
        { "Sun Nov  6 08:51:07 94",              std::nullopt },
    };
    // clang-format on
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.value));
        EXPECT_EQ(retry_after_wait(c.value, example_date), c.wait);
    }
}

}
}
