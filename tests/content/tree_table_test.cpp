// A generated table of many files (tests/content/web/tree): the generator's perfect hash, the
// server's fallbacks, content types and policy steps over real stored streams.
#include "content/app_origin.h"
#include "content/app_origin_server.h"
#include "content/assets.h"
#include "content/embedded_assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace orbelwick {
namespace {

namespace fs = std::filesystem;

std::string read_file(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

std::string text_of(std::vector<std::uint8_t> const& bytes) { return { bytes.begin(), bytes.end() }; }

// Paths as UTF-8 and back, the same on every platform.
std::string utf8_of(fs::path const& path)
{
    std::u8string const text = path.generic_u8string();
    return { text.begin(), text.end() };
}

fs::path path_of(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::optional<std::string> header(AppOriginResponse const& response, std::string_view name)
{
    for (auto const& h : response.headers) {
        if (h.name == name)
            return h.value;
    }
    return std::nullopt;
}

constexpr std::string_view origin = "orbelwick://localhost";

AppOriginResponse serve(Assets const& assets, std::string_view path, ServingPolicy const& policy = {})
{
    return serve_app_origin_request(assets, policy, std::string(origin) + std::string(path), origin);
}

TEST(TreeTable, EveryFileIsFoundByItsKeyByteForByte)
{
    fs::path const root = ORBELWICK_TEST_TREE_DIR;
    Assets const assets(embedded_asset_table());
    std::set<std::string> expected_keys;
    for (auto const& file : fs::recursive_directory_iterator(root)) {
        if (!file.is_regular_file())
            continue;
        std::string const key = "/" + utf8_of(file.path().lexically_relative(root));
        expected_keys.insert(key);
        auto const bytes = assets.get(key);
        ASSERT_TRUE(bytes) << key;
        EXPECT_EQ(text_of(*bytes), read_file(file.path())) << key;
    }
    std::set<std::string> listed;
    for (AssetEntry const& entry : assets.entries())
        listed.emplace(entry.key);
    EXPECT_EQ(listed, expected_keys);
    EXPECT_GE(assets.table().assets.displacements.size(), 2u);
}

TEST(TreeTable, KeysNotInTheTableAreAbsent)
{
    Assets const assets(embedded_asset_table());
    for (char const* key : { "/case.txt", "/CASE.TXT", "/docs", "/docs/", "/about", "/images", "/style.css ",
             "style.css", "/missing.html", "/images/pixel.PNG" })
        EXPECT_FALSE(assets.get(key)) << key;
    // Many made-up keys: each lands in some slot and is rejected there.
    for (int i = 0; i < 2000; ++i)
        ASSERT_FALSE(assets.get("/made-up/" + std::to_string(i))) << i;
}

TEST(TreeTable, FallbacksAndContentTypes)
{
    Assets const assets(embedded_asset_table());
    fs::path const root = ORBELWICK_TEST_TREE_DIR;
    struct Case {
        std::string_view path;
        std::string_view file;
        std::string_view content_type;
    };
    Case const cases[] = {
        { "", "index.html", "text/html" }, { "/about", "about.html", "text/html" }, // the ".html" probe
        { "/about/", "about.html", "text/html" },
        { "/docs", "docs/index.html", "text/html" }, // the "/index.html" probe
        { "/docs/", "docs/index.html", "text/html" },
        { "/nowhere", "index.html", "text/html" }, // the last probe
        { "/style.css", "style.css", "text/css" }, { "/data.json", "data.json", "application/json" },
        { "/logo.svg", "logo.svg", "image/svg+xml" }, // an XML prolog, but ".svg" is never sniffed
        { "/images/pixel.png", "images/pixel.png", "image/png" },
        { "/font.woff2", "font.woff2", "font/woff2" }, { "/%D9%85%D9%84%D9%81.txt", "ملف.txt", "text/plain" },
        { "/with%20space.txt", "with space.txt", "text/plain" },
        { "/Case.TXT", "Case.TXT", "text/html" }, // extensions are case-sensitive
        { "/case.txt", "index.html", "text/html" }, // and so are keys
    };
    for (auto const& c : cases) {
        AppOriginResponse const response = serve(assets, c.path);
        EXPECT_EQ(response.status, 200) << c.path;
        EXPECT_EQ(text_of(response.body), read_file(root / path_of(c.file))) << c.path;
        EXPECT_EQ(header(response, "Content-Type"), c.content_type) << c.path;
    }
}

TEST(TreeTable, HtmlIsRepairedToUtf8AndOtherAssetsAreNot)
{
    Assets const assets(embedded_asset_table());
    EXPECT_EQ(text_of(serve(assets, "/bad-utf8.html").body),
        "<!DOCTYPE html>\n<p>caf\xC3\xA9 \xEF\xBF\xBD \xEF\xBF\xBD</p>\n");
    EXPECT_EQ(text_of(*assets.get("/bad-utf8.html")), "<!DOCTYPE html>\n<p>caf\xC3\xA9 \x80 \xE2\x82</p>\n");
    // PNG bytes are not valid UTF-8 and must reach the page unchanged.
    EXPECT_EQ(serve(assets, "/images/pixel.png").body, *assets.get("/images/pixel.png"));
}

TEST(TreeTable, WithoutAPolicyPlaceholdersStayAndNoPolicyHeaderIsSent)
{
    Assets const assets(embedded_asset_table());
    AppOriginResponse const response = serve(assets, "/policy.html");
    EXPECT_EQ(response.body, *assets.get("/policy.html"));
    EXPECT_FALSE(header(response, "Content-Security-Policy"));
}

// The tree's table with policy hashes: one shared script hash, and the page's own style hash
// for "/policy.html" (a one-entry map: every key lands in its only slot).
struct TableWithHashes {
    PolicyHash shared[1] = { { PolicyHashKind::Script, "'sha256-shared'" } };
    PolicyHash page[1] = { { PolicyHashKind::Style, "'sha256-page'" } };
    PagePolicyEntry entries[1] = { { "/policy.html", page } };
    DisplacementPair pairs[1] = { { 0, 0 } };

    AssetTable table() const
    {
        AssetTable t = embedded_asset_table();
        t.shared_policy_hashes = shared;
        t.page_policy_hashes = { 42, pairs, entries };
        return t;
    }
};

TEST(TreeTable, PolicyHashesForAPage)
{
    TableWithHashes const hashes;
    Assets const assets(hashes.table());
    auto const for_policy = assets.policy_hashes_for("/policy.html");
    ASSERT_EQ(for_policy.size(), 2u);
    EXPECT_EQ(for_policy[0].source, "'sha256-shared'");
    EXPECT_EQ(for_policy[1].source, "'sha256-page'");
    auto const for_index = assets.policy_hashes_for("/index.html");
    ASSERT_EQ(for_index.size(), 1u);
    EXPECT_EQ(for_index[0].source, "'sha256-shared'");
}

TEST(TreeTable, PolicyStepsOnServedPages)
{
    TableWithHashes const hashes;
    Assets const assets(hashes.table());
    struct Case {
        ConfiguredPolicy policy;
        std::string header_pattern;
    };
    std::string const nonce = "'nonce-([0-9]+)'";
    Case const cases[] = {
        { std::string("default-src 'self'; img-src *"),
            "default-src 'self'; img-src \\*; script-src 'self' " + nonce + " " + nonce
                + " 'sha256-shared'; style-src 'self' " + nonce + " 'sha256-page'" },
        { CspDirectiveMap {
              { "script-src", { "https:" } }, { "style-src", { "'self'", "'unsafe-inline'" } } },
            "script-src https: 'self' " + nonce + " " + nonce
                + " 'sha256-shared'; style-src 'self' 'unsafe-inline' " + nonce + " 'sha256-page'" },
    };
    for (auto const& c : cases) {
        ServingPolicy policy;
        policy.content_security_policy = c.policy;
        AppOriginResponse const response = serve(assets, "/policy", policy);
        ASSERT_EQ(response.status, 200);
        std::string const page = text_of(response.body);
        auto const csp = header(response, "Content-Security-Policy");
        ASSERT_TRUE(csp);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(*csp, match, std::regex(c.header_pattern))) << *csp;
        // The nonces in the header are the ones written into the page, in page order.
        std::string const first_script = match[1], second_script = match[2], style = match[3];
        EXPECT_NE(page.find("<script nonce=\"" + first_script + "\">one()"), std::string::npos) << page;
        EXPECT_NE(page.find("<style nonce=\"" + style + "\">"), std::string::npos) << page;
        EXPECT_NE(page.find("<script nonce=\"" + second_script + "\">two()"), std::string::npos) << page;
        EXPECT_EQ(page.find("__ORBELWICK_"), std::string::npos);
    }

    // Only HTML gets a policy; the page without placeholders gets the shared script hash.
    ServingPolicy policy;
    policy.content_security_policy = std::string("default-src 'self'");
    EXPECT_FALSE(header(serve(assets, "/style.css", policy), "Content-Security-Policy"));
    EXPECT_EQ(header(serve(assets, "/about", policy), "Content-Security-Policy"),
        "default-src 'self'; script-src 'self' 'sha256-shared'");
}

TEST(TreeTable, ExtraHeadersComeFirstAndOnlyOnSuccess)
{
    Assets const assets(embedded_asset_table());
    ServingPolicy policy;
    policy.extra_response_headers = std::vector<HttpHeader> { { "Cross-Origin-Opener-Policy", "same-origin" },
        { "X-Content-Type-Options", "nosniff" } };
    policy.content_security_policy = std::string("default-src 'self'");
    AppOriginResponse const response = serve(assets, "/about", policy);
    std::vector<std::string> names;
    for (auto const& h : response.headers)
        names.push_back(h.name);
    EXPECT_EQ(names,
        (std::vector<std::string> { "Cross-Origin-Opener-Policy", "X-Content-Type-Options",
            "Access-Control-Allow-Origin", "Content-Type", "Content-Security-Policy" }));
}

}
}
