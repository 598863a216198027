#include "shell/desktop/site_origin.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

TEST(SiteOrigin, WebOriginsAsBrowsersWriteThem)
{
    struct Case {
        char const* url;
        std::optional<std::string> origin;
    };
    Case const cases[] = {
        { "https://attendance.example/login?x=1#y", "https://attendance.example" },
        { "https://Attendance.Example", "https://attendance.example" },
        { "https://attendance.example:443/", "https://attendance.example" },
        { "https://attendance.example:8443/", "https://attendance.example:8443" },
        { "http://orbelwick.localhost/index.html", "http://orbelwick.localhost" },
        { "http://[::1]:8080/", "http://[::1]:8080" },
        { "orbelwick://localhost/index.html", std::nullopt },
        { "about:blank", std::nullopt },
        { "data:text/html,x", std::nullopt },
        { "file:///C:/x", std::nullopt },
        { "index.html", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(web_origin_of(c.url), c.origin) << c.url;
    EXPECT_EQ(hosted_origin_of("attendance.example"), "https://attendance.example");
    EXPECT_EQ(hosted_origin_of("localhost:47823"), "https://localhost:47823");
}

}
}
