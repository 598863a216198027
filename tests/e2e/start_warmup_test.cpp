// The start page's hint to connect to the hosted origin, and the name looked up ahead.
#include "shell/gtk/start_warmup.h"

#include "shell/gtk/web_origin.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbelwick {
namespace {

TEST(StartWarmup, HostNameWithoutPortOrBrackets)
{
    struct Case {
        std::string_view host;
        std::string_view name;
    };
    constexpr Case cases[] = {
        { "school.example", "school.example" },
        { "school.example:8443", "school.example" },
        { "[2001:db8::1]:8443", "2001:db8::1" },
        { "[2001:db8::1]", "2001:db8::1" },
        { "[2001:db8::1", "2001:db8::1" },
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(host_name_of(c.host), c.name) << c.host;
}

std::vector<std::pair<std::string, std::string>> headers_of(std::string_view content_type)
{
    return { { "Access-Control-Allow-Origin", "orbelwick://localhost" },
        { "content-type", std::string(content_type) } };
}

// Only the first successful HTML answer carries the hint: a missing page, a style sheet
// or a script before it do not use it up, and a second start page load gets none.
TEST(StartWarmup, PreconnectHintOnFirstHtmlAnswerOnly)
{
    struct Answer {
        std::uint16_t status;
        std::string_view content_type;
        bool hinted;
    };
    std::vector<Answer> const answers = {
        { 404, "text/html", false },
        { 200, "text/css", false },
        { 200, "application/javascript", false },
        { 200, "text/html; charset=utf-8", true },
        { 200, "text/html", false },
    };
    std::size_t next = 0;
    SchemeServer server = with_hosted_preconnect([&](std::string const&, std::string const&) {
        SchemeResponse response;
        response.status = answers[next].status;
        response.headers = headers_of(answers[next].content_type);
        return response;
    });
    for (; next < answers.size(); ++next) {
        SchemeResponse const response = server("orbelwick://localhost/index.html", "orbelwick://localhost");
        std::vector<std::string> links;
        for (auto const& [name, value] : response.headers) {
            if (name == "Link")
                links.push_back(value);
        }
        if (answers[next].hinted)
            EXPECT_EQ(links, std::vector<std::string> { "<" + hosted_origin() + ">; rel=preconnect" })
                << next;
        else
            EXPECT_TRUE(links.empty()) << next;
        EXPECT_EQ(response.headers.size(), 2 + links.size()) << next;
    }
}

}
}
