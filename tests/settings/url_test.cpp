#include "settings/url.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace orbelwick {
namespace {

struct ParseCase {
    std::string_view input;
    std::string_view serialized;
    std::string_view scheme;
    std::string_view host;
    std::optional<std::uint16_t> port;
    std::string_view path;
};

// clang-format off
    constexpr ParseCase parse_cases[] = {
        { "http://localhost:9002/",          "http://localhost:9002/",         "http",      "localhost",   9002, "/" },
        { "http://localhost:9002",           "http://localhost:9002/",         "http",      "localhost",   9002, "/" },
        { "HTTPS://Example.COM/A/b",         "https://example.com/A/b",        "https",     "example.com", {},   "/A/b" },
        { "http://h:80/",                    "http://h/",                      "http",      "h",           {},   "/" },
        { "https://h:443/",                  "https://h/",                     "https",     "h",           {},   "/" },
        { "http://h:443/",                   "http://h:443/",                  "http",      "h",           443,  "/" },
        { "wss://h:0/",                      "wss://h:0/",                     "wss",       "h",           0,    "/" },
        { "ftp://h:65535/",                  "ftp://h:65535/",                 "ftp",       "h",           65535, "/" },
        { "http://h:/",                      "http://h/",                      "http",      "h",           {},   "/" },
        { "http://[::1]:8080/x",             "http://[::1]:8080/x",            "http",      "[::1]",       8080, "/x" },
        { "http://[0:0:0:0:0:0:0:1]/",       "http://[::1]/",                  "http",      "[::1]",       {},   "/" },
        { "http://[2001:DB8::1:0:0:1]/",     "http://[2001:db8::1:0:0:1]/",    "http",      "[2001:db8::1:0:0:1]", {}, "/" },
        { "http://[1:0:0:2::3:0]/",          "http://[1::2:0:0:3:0]/",         "http",      "[1::2:0:0:3:0]", {}, "/" },
        { "http://[::ffff:192.168.0.1]/",    "http://[::ffff:c0a8:1]/",        "http",      "[::ffff:c0a8:1]", {}, "/" },
        { "http://127.0.0.1/",               "http://127.0.0.1/",              "http",      "127.0.0.1",   {},   "/" },
        { "http://0x7f.1/",                  "http://127.0.0.1/",              "http",      "127.0.0.1",   {},   "/" },
        { "http://2130706433/",              "http://127.0.0.1/",              "http",      "127.0.0.1",   {},   "/" },
        { "http://0300.0250.0.1/",           "http://192.168.0.1/",            "http",      "192.168.0.1", {},   "/" },
        { "http://ex%41mple.com/",           "http://example.com/",            "http",      "example.com", {},   "/" },
        { "http://h/a/./b/../c",             "http://h/a/c",                   "http",      "h",           {},   "/a/c" },
        { "http://h/a/%2E%2e/b",             "http://h/b",                     "http",      "h",           {},   "/b" },
        { "http://h/a/..",                   "http://h/",                      "http",      "h",           {},   "/" },
        { "http://h/../../x",                "http://h/x",                     "http",      "h",           {},   "/x" },
        { "http://h\\a\\b",                  "http://h/a/b",                   "http",      "h",           {},   "/a/b" },
        { "http://h/a b<c>\"d`{}",           "http://h/a%20b%3Cc%3E%22d%60%7B%7D", "http",  "h",           {},   "/a%20b%3Cc%3E%22d%60%7B%7D" },
        { "http://h/caf\xC3\xA9",            "http://h/caf%C3%A9",             "http",      "h",           {},   "/caf%C3%A9" },
        { "  \t http://h/a\nb \x01",         "http://h/ab",                    "http",      "h",           {},   "/ab" },
        { "file:///C:/x/y",                  "file:///C:/x/y",                 "file",      "",            {},   "/C:/x/y" },
        { "file://localhost/etc",            "file:///etc",                    "file",      "",            {},   "/etc" },
        { "file://Server/share",             "file://server/share",            "file",      "server",      {},   "/share" },
        { "orbelwick://localhost/x",         "orbelwick://localhost/x",        "orbelwick", "localhost",   {},   "/x" },
        { "orbelwick://localhost",           "orbelwick://localhost",          "orbelwick", "localhost",   {},   "" },
        { "Custom+a.b-c://Host:7/p",         "custom+a.b-c://Host:7/p",        "custom+a.b-c", "Host",     7,    "/p" },
        { "foo://[::1]/",                    "foo://[::1]/",                   "foo",       "[::1]",       {},   "/" },
        { "foo:///x",                        "foo:///x",                       "foo",       "",            {},   "/x" },
        { "mailto:someone@example.com",      "mailto:someone@example.com",     "mailto",    "",            {},   "someone@example.com" },
        { "c:/windows/x",                    "c:/windows/x",                   "c",         "",            {},   "/windows/x" },
        { "foo:/a/../b",                     "foo:/b",                         "foo",       "",            {},   "/b" },
        { "foo:/.//x",                       "foo:/.//x",                      "foo",       "",            {},   "//x" },
        { "foo:",                            "foo:",                           "foo",       "",            {},   "" },
        { "data:text/plain,a b",             "data:text/plain,a b",            "data",      "",            {},   "text/plain,a b" },
        { "javascript:alert(1)",             "javascript:alert(1)",            "javascript", "",           {},   "alert(1)" },
    };
// clang-format on

TEST(Url, ParsesAndSerializesTable)
{
    for (auto const& c : parse_cases) {
        SCOPED_TRACE(c.input);
        auto url = parse_url(c.input);
        ASSERT_TRUE(url) << url.error().message;
        EXPECT_EQ(url->scheme, c.scheme);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->path, c.path);
        EXPECT_EQ(url->to_string(), c.serialized);
        auto again = parse_url(url->to_string());
        ASSERT_TRUE(again) << again.error().message;
        EXPECT_EQ(*again, *url);
    }
}

TEST(Url, QueryAndFragmentAreKeptApartFromEmpty)
{
    struct Case {
        std::string_view input;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };
    Case const cases[] = {
        { "http://h/", std::nullopt, std::nullopt },
        { "http://h/?", "", std::nullopt },
        { "http://h/#", std::nullopt, "" },
        { "http://h/?a=1&b='x'#f?g#h", "a=1&b=%27x%27", "f?g#h" },
        { "foo://h/?'x y'#<z>", "'x%20y'", "%3Cz%3E" },
        { "mailto:a?subject=hi there", "subject=hi%20there", std::nullopt },
        { "http://h?q", "q", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.input);
        auto url = parse_url(c.input);
        ASSERT_TRUE(url) << url.error().message;
        EXPECT_EQ(url->query, c.query);
        EXPECT_EQ(url->fragment, c.fragment);
        EXPECT_EQ(parse_url(url->to_string()).value(), *url);
    }
}

TEST(Url, RejectsTable)
{
    struct Case {
        std::string_view input;
        std::string_view message;
    };
    Case const cases[] = {
        { "index.html", "relative URL without a base" },
        { "/index.html", "relative URL without a base" },
        { "//host/x", "relative URL without a base" },
        { "", "relative URL without a base" },
        { ":x", "relative URL without a base" },
        { "1http://h/", "relative URL without a base" },
        { "ht_tp://h/", "relative URL without a base" },
        { "http:example.com", "a \"http:\" URL needs \"//\" and a host" },
        { "https:/example.com", "a \"https:\" URL needs \"//\" and a host" },
        { "http://", "empty host" },
        { "http:///x", "empty host" },
        { "http://:80/", "empty host" },
        { "http://user:pass@h/", "user information in URLs is not supported" },
        { "foo://user@h/", "user information in URLs is not supported" },
        { "http://h:65536/", "port number out of range" },
        { "http://h:99999999999999999999/", "port number out of range" },
        { "http://h:8o/", "invalid port number" },
        { "http://h:-1/", "invalid port number" },
        { "http://h:+80/", "invalid port number" },
        { "http://h:80:90/", "forbidden code point in host" },
        { "foo://:80/", "a port without a host" },
        { "file://h:80/", "a \"file:\" URL has no port" },
        { "http://a b/", "forbidden code point in host" },
        { "http://a%20b/", "forbidden code point in host" },
        { "http://a<b/", "forbidden code point in host" },
        { "http://a%/", "forbidden code point in host" },
        { "foo://a b/", "forbidden code point in host" },
        { "http://caf\xC3\xA9.fr/", "internationalised domain names are not supported" },
        { "http://[::1/", "invalid IPv6 address: missing \"]\"" },
        { "http://[::1::2]/", "invalid IPv6 address" },
        { "http://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address" },
        { "http://[1:2:3:4:5:6:7]/", "invalid IPv6 address" },
        { "http://[12345::]/", "invalid IPv6 address" },
        { "http://[::1.2.3]/", "invalid IPv6 address" },
        { "http://[::1.2.3.256]/", "invalid IPv6 address" },
        { "http://[::01.2.3.4]/", "invalid IPv6 address" },
        { "http://[:1]/", "invalid IPv6 address" },
        { "http://[x]/", "invalid IPv6 address" },
        { "http://1.2.3.4.5/", "invalid IPv4 address: more than four parts" },
        { "http://1.2.3.09/", "invalid IPv4 address: a part is not a number" },
        { "http://256.1.1.1/", "invalid IPv4 address: a part is out of range" },
        { "http://1.2.3.256/", "invalid IPv4 address: the last part is out of range" },
        { "http://4294967296/", "invalid IPv4 address: the last part is out of range" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.input);
        auto url = parse_url(c.input);
        ASSERT_FALSE(url) << url->to_string();
        EXPECT_EQ(url.error().message, c.message);
    }
}

TEST(Url, DefaultPorts)
{
    EXPECT_EQ(parse_url("http://h/")->port_or_default(), 80);
    EXPECT_EQ(parse_url("wss://h/")->port_or_default(), 443);
    EXPECT_EQ(parse_url("ftp://h/")->port_or_default(), 21);
    EXPECT_EQ(parse_url("socks5://h/")->port_or_default(), std::nullopt);
    EXPECT_EQ(parse_url("socks5://h:1080/")->port_or_default(), 1080);
    EXPECT_EQ(parse_url("file:///x")->port_or_default(), std::nullopt);
}

// Random byte strings built from URL-ish pieces: whatever parses must serialize to a
// text that parses back to the same URL.
TEST(Url, RandomInputsParseBackToTheSameUrl)
{
    constexpr std::string_view pieces[] = { "http", "foo", "file", ":", "//", "/", "\\", "?", "#", "@", "[",
        "]", "::", "1", "0x", ".", "..", "%2e", "%", "%41", "a", "B", " ", "\t", "\x01", "\xC3\xA9", "\x7F",
        "65536", "80", "localhost", "[::1]", "'", "\"" };
    std::mt19937 random(12345);
    for (int i = 0; i < 20000; ++i) {
        std::string input;
        int count = static_cast<int>(random() % 12);
        for (int j = 0; j < count; ++j)
            input += pieces[random() % std::size(pieces)];
        auto url = parse_url(input);
        if (!url)
            continue;
        auto text = url->to_string();
        auto again = parse_url(text);
        ASSERT_TRUE(again) << "input: " << input << " text: " << text << " error: " << again.error().message;
        ASSERT_EQ(*again, *url) << "input: " << input << " text: " << text;
    }
}

}
}
