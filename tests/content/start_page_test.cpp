// The program's own asset table: the start page as stored, looked up and served.
#include "content/app_origin.h"
#include "content/app_origin_server.h"
#include "content/assets.h"
#include "content/brotli_decode.h"
#include "content/embedded_assets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace orbelwick {
namespace {

// The start page, line by line, with the hosted host this build was configured with.
std::string expected_start_page()
{
    std::string const host = ORBELWICK_TEST_HOSTED_HOST;
    char const* const lines[] = {
        "<!DOCTYPE html>",
        "<html>",
        "  <head>",
        "    <meta charset=\"utf-8\">",
        "    <title>Orbelwick</title>",
        "    <script>",
        "      // Redirect to the live deployed application URL",
        "      window.location.href = \"https://@HOST@/login\";",
        "    </script>",
        "  </head>",
        "  <body style=\"margin: 0; padding: 0; background-color: #0f172a;\">",
        "    <div style=\"display: flex; flex-direction: column; justify-content: center; align-items: "
        "center; "
        "height: 100vh; font-family: system-ui, -apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, "
        "Oxygen, "
        "Ubuntu, Cantarell, sans-serif; color: #94a3b8;\">",
        "      <div style=\"width: 40px; height: 40px; border: 3px solid #38bdf8; border-top-color: "
        "transparent; "
        "border-radius: 50%; animation: spin 1s linear infinite; margin-bottom: 16px;\"></div>",
        "      <p style=\"font-size: 14px; font-weight: 500; margin: 0;\">"
        "\xD8\xAC\xD8\xA7\xD8\xB1\xD9\x8A \xD8\xAA\xD8\xAD\xD9\x85\xD9\x8A\xD9\x84 "
        "\xD8\xA7\xD9\x84\xD8\xAA\xD8\xB7\xD8\xA8\xD9\x8A\xD9\x82...</p>",
        "    </div>",
        "    <style>",
        "      @keyframes spin {",
        "        to { transform: rotate(360deg); }",
        "      }",
        "    </style>",
        "  </body>",
        "</html>",
    };
    std::string page;
    for (std::string line : lines) {
        if (auto at = line.find("@HOST@"); at != std::string::npos)
            line.replace(at, 6, host);
        page += line + "\n";
    }
    return page;
}

std::string text_of(std::vector<std::uint8_t> const& bytes) { return { bytes.begin(), bytes.end() }; }

std::span<std::uint8_t const> stored_start_page()
{
    static Assets const assets(embedded_asset_table());
    return assets.entries().front().value;
}

TEST(StartPage, IsTheExactDocumentIn22Lines)
{
    Assets const assets(embedded_asset_table());
    auto const page = assets.get("/index.html");
    ASSERT_TRUE(page);
    std::string const text = text_of(*page);
    EXPECT_EQ(text, expected_start_page());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 22);
    EXPECT_TRUE(text.ends_with("</html>\n"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF"));
}

TEST(StartPage, TableHoldsOneEntryAndNoPolicyHashes)
{
    AssetTable const table = embedded_asset_table();
    ASSERT_EQ(table.assets.displacements.size(), 1u);
    ASSERT_EQ(table.assets.entries.size(), 1u);
    EXPECT_EQ(table.assets.entries[0].key, "/index.html");
    EXPECT_TRUE(table.shared_policy_hashes.empty());
    EXPECT_TRUE(table.page_policy_hashes.displacements.empty());
    EXPECT_TRUE(table.page_policy_hashes.entries.empty());

    Assets const assets(table);
    ASSERT_EQ(assets.entries().size(), 1u);
    EXPECT_EQ(assets.entries()[0].key, "/index.html");
    EXPECT_EQ(assets.entries()[0].value.data(), table.assets.entries[0].value.data()) << "listed in place";
    EXPECT_TRUE(assets.policy_hashes_for("/index.html").empty());
}

TEST(StartPage, StoredStreamDeclaresA22BitWindow)
{
    // RFC 7932 section 9.1: WBITS is one bit 1 then three bits n (n != 0) for 17 + n.
    auto const stored = stored_start_page();
    ASSERT_FALSE(stored.empty());
    std::uint8_t const first = stored[0];
    ASSERT_EQ(first & 1, 1);
    EXPECT_EQ(17 + ((first >> 1) & 7), 22);
}

TEST(StartPage, EveryOtherKeyIsAbsent)
{
    // With one entry every key lands in slot 0; only the key comparison tells them apart.
    Assets const assets(embedded_asset_table());
    for (char const* key : { "/index.htm", "/index.html/", "/INDEX.HTML", "index.html", "/", "", "/login",
             "/index.htmll", "/favicon.ico" })
        EXPECT_FALSE(assets.get(key)) << key;
    EXPECT_FALSE(assets.get(std::string_view("/index.html\0", 12)));
}

TEST(StartPage, EveryTruncationOfTheStoredStreamIsAbsent)
{
    auto const stored = stored_start_page();
    for (std::size_t length = 0; length < stored.size(); ++length)
        EXPECT_FALSE(brotli_decode(stored.first(length))) << "first " << length << " bytes";
}

TEST(StartPage, CorruptedStreamsAreAbsentOrDecodeWithoutHarm)
{
    auto const stored = stored_start_page();
    std::vector<std::uint8_t> const original(stored.begin(), stored.end());

    // Known-bad streams: an invalid window size, trailing bytes, garbage, nothing.
    std::vector<std::uint8_t> bad_window = original;
    bad_window[0] = 0x11; // WBITS "1000 100": the large-window marker, not allowed here
    EXPECT_FALSE(brotli_decode(bad_window));
    std::vector<std::uint8_t> trailing = original;
    trailing.push_back(0);
    EXPECT_FALSE(brotli_decode(trailing));
    EXPECT_FALSE(brotli_decode(std::vector<std::uint8_t>(64, 0xFF)));
    EXPECT_FALSE(brotli_decode({}));

    // Every single-bit flip: Brotli carries no checksum, so some flips still decode (to other
    // bytes); none may crash, and each answer is either absent or a complete decode.
    int absent = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<std::uint8_t> flipped = original;
            flipped[i] ^= static_cast<std::uint8_t>(1 << bit);
            auto const decoded = brotli_decode(flipped);
            if (!decoded)
                ++absent;
        }
    }
    EXPECT_GT(absent, 0);
}

TEST(StartPage, ATableWithADamagedStreamServesNothing)
{
    auto const stored = stored_start_page();
    std::vector<std::uint8_t> const truncated(stored.begin(), stored.end() - 1);
    AssetEntry const entries[] = { { "/index.html", truncated } };
    DisplacementPair const pairs[] = { { 0, 0 } };
    AssetTable table = embedded_asset_table();
    table.assets.displacements = pairs;
    table.assets.entries = entries;
    Assets const assets(table);
    EXPECT_FALSE(assets.get("/index.html"));
    AppOriginResponse const response = serve_app_origin_request(
        assets, ServingPolicy {}, "http://orbelwick.localhost/", "http://orbelwick.localhost");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(text_of(response.body), "asset not found: index.html");
}

std::optional<std::string> header(AppOriginResponse const& response, std::string_view name)
{
    for (auto const& h : response.headers) {
        if (h.name == name)
            return h.value;
    }
    return std::nullopt;
}

TEST(StartPage, EveryAppOriginPathServesIt)
{
    struct Case {
        std::string_view path;
        std::string_view content_type;
    };
    Case const cases[] = {
        { "", "text/html" },
        { "/", "text/html" },
        { "/index.html", "text/html" },
        { "/index", "text/html" }, // the ".html" probe
        { "/index.html/", "text/html" }, // one trailing "/" removed
        { "/%69ndex.html", "text/html" }, // a percent-escaped letter
        { "/index.html?v=1#top", "text/html" },
        { "?v=1", "text/html" },
        { "#top", "text/html" },
        { "/login", "text/html" },
        { "/a/b/c", "text/html" },
        { "/favicon.ico", "text/html" }, // the body's HTML signature wins over ".ico"
        { "/app.js", "text/html" },
        { "/x.svg", "image/svg+xml" }, // never sniffed
        { "/deep/icon.svg?x", "image/svg+xml" },
        { "/%ZZ", "text/html" },
        { "/%FF%FE", "text/html" },
        { "/../../etc/passwd", "text/html" },
        { "//", "text/html" },
    };
    Assets const assets(embedded_asset_table());
    std::string const page = expected_start_page();
    for (std::string const& origin : { windows_app_origin(AppOriginScheme::Http),
             windows_app_origin(AppOriginScheme::Https), linux_app_origin() }) {
        for (auto const& c : cases) {
            std::string const url = origin + std::string(c.path);
            AppOriginResponse const response
                = serve_app_origin_request(assets, ServingPolicy {}, url, origin);
            EXPECT_EQ(response.status, 200) << url;
            EXPECT_EQ(response.reason, "OK") << url;
            std::vector<HttpHeader> const expected_headers {
                { "Access-Control-Allow-Origin", origin },
                { "Content-Type", std::string(c.content_type) },
            };
            EXPECT_EQ(response.headers, expected_headers) << url;
            EXPECT_EQ(text_of(response.body), page) << url;
        }
    }
}

TEST(StartPage, FallbackDiagnosticsNameEachProbe)
{
    Assets const assets(embedded_asset_table());
    std::vector<std::string> messages;
    DiagnosticSink const sink
        = [&](DiagnosticLevel level, std::string_view target, std::string_view message) {
              EXPECT_EQ(level, DiagnosticLevel::Debug);
              EXPECT_EQ(target, "orbelwick::app_origin");
              messages.emplace_back(message);
          };
    serve_app_origin_request(
        assets, ServingPolicy {}, "orbelwick://localhost/login/", "orbelwick://localhost", sink);
    std::vector<std::string> const expected {
        "Asset `login` not found; fallback to login.html",
        "Asset `login` not found; fallback to login/index.html",
        "Asset `login` not found; fallback to index.html",
    };
    EXPECT_EQ(messages, expected);

    messages.clear();
    serve_app_origin_request(
        assets, ServingPolicy {}, "orbelwick://localhost/index", "orbelwick://localhost", sink);
    EXPECT_EQ(messages, std::vector<std::string> { "Asset `index` not found; fallback to index.html" });
}

TEST(StartPage, ServedFromManyThreadsAtOnce)
{
    Assets const assets(embedded_asset_table());
    ServingPolicy const policy;
    std::string const page = expected_start_page();
    std::string const origin = windows_app_origin();
    std::atomic<int> wrong { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < 200; ++i) {
                std::string const url
                    = origin + (i % 2 ? "/index.html" : "/path/" + std::to_string(t * 1000 + i));
                AppOriginResponse const response = serve_app_origin_request(assets, policy, url, origin);
                if (response.status != 200 || text_of(response.body) != page)
                    ++wrong;
            }
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(StartPage, AssetsMoveWithTheirTable)
{
    Assets original(embedded_asset_table());
    Assets moved(std::move(original));
    EXPECT_TRUE(moved.get("/index.html"));
    Assets assigned(AssetTable {});
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.get("/index.html"));
    EXPECT_FALSE(Assets(AssetTable {}).get("/index.html")) << "an empty table holds nothing";
}

}
}
