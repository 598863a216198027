/*
 * Checks how a start address becomes the one to load: a full URL passes unchanged, while an app
 * path is joined to the origin and percent-encoded.
 */
#include "shell/desktop/start_url.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

TEST(StartUrl, AppPathsUnderTheOriginOthersAsWritten)
{
    struct Case {
        char const* url;
        char const* expected;
    };
    // Paths are taken as raw file names. The % in a%2Fb is itself escaped to %25, and ? and # are
    // escaped so they cannot start a query or fragment. Leading slashes shrink to one, and UTF-8
    // is escaped byte by byte.
    Case const cases[] = {
        { "index.html", "http://orbelwick.localhost/index.html" },
        { "/docs/a b.html", "http://orbelwick.localhost/docs/a%20b.html" },
        { "//twice.html", "http://orbelwick.localhost/twice.html" },
        { "\xd8\xb5.html", "http://orbelwick.localhost/%D8%B5.html" },
        { "a%2Fb?c#d.html", "http://orbelwick.localhost/a%252Fb%3Fc%23d.html" },
        { "it's(1)+x=y;@:~.html", "http://orbelwick.localhost/it's(1)+x=y;@:~.html" },
        { "https://attendance.example/login", "https://attendance.example/login" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(start_url_of(WebviewUrl::from_text(c.url), "http://orbelwick.localhost"), c.expected)
            << c.url;
}

}
}
