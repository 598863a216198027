// A generated table without a start page (tests/content/web/no-index): the not-found answer.
#include "content/app_origin_server.h"
#include "content/assets.h"
#include "content/embedded_assets.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

std::string text_of(std::vector<std::uint8_t> const& bytes) { return { bytes.begin(), bytes.end() }; }

TEST(NoIndexTable, PathsNotFoundAnswer500WithThePath)
{
    Assets const assets(embedded_asset_table());
    struct Case {
        std::string_view url;
        std::string_view body;
    };
    Case const cases[] = {
        { "http://orbelwick.localhost", "asset not found: index.html" },
        { "http://orbelwick.localhost/", "asset not found: index.html" },
        { "http://orbelwick.localhost/login?next=1", "asset not found: login" },
        { "http://orbelwick.localhost/a%20b/", "asset not found: a b" },
    };
    ServingPolicy policy;
    policy.content_security_policy = std::string("default-src 'self'");
    policy.extra_response_headers = std::vector<HttpHeader> { { "X-Extra", "1" } };
    for (auto const& c : cases) {
        AppOriginResponse const response
            = serve_app_origin_request(assets, policy, c.url, "http://orbelwick.localhost");
        EXPECT_EQ(response.status, 500) << c.url;
        EXPECT_EQ(response.reason, "Internal Server Error") << c.url;
        // No extra headers and no policy header on the error answer.
        std::vector<HttpHeader> const expected_headers {
            { "Content-Type", "text/plain" },
            { "Access-Control-Allow-Origin", "http://orbelwick.localhost" },
        };
        EXPECT_EQ(response.headers, expected_headers) << c.url;
        EXPECT_EQ(text_of(response.body), c.body) << c.url;
    }
}

TEST(NoIndexTable, OtherFilesAreStillServed)
{
    Assets const assets(embedded_asset_table());
    AppOriginResponse const response = serve_app_origin_request(
        assets, ServingPolicy {}, "orbelwick://localhost/other.txt", "orbelwick://localhost");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(text_of(response.body), "not the start page\n");
}

TEST(NoIndexTable, TheFailureIsLoggedAfterTheThreeFallbacks)
{
    Assets const assets(embedded_asset_table());
    std::vector<std::pair<DiagnosticLevel, std::string>> log;
    serve_app_origin_request(assets, ServingPolicy {}, "orbelwick://localhost/x", "orbelwick://localhost",
        [&](DiagnosticLevel level, std::string_view, std::string_view message) {
            log.emplace_back(level, message);
        });
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].second, "Asset `x` not found; fallback to index.html");
    EXPECT_EQ(log[3].first, DiagnosticLevel::Error);
    EXPECT_EQ(log[3].second, "AssetNotFound(\"x\")");
}

}
}
