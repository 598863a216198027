#include "content/request_path.h"
#include "content/utf8_repair.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

constexpr std::string_view fffd = "\xEF\xBF\xBD";

TEST(Utf8Repair, KeepsWellFormedTextByteForByte)
{
    std::string const text = "plain ASCII, café, جاري, 𝄞, \x7F and \xEF\xBF\xBF";
    EXPECT_EQ(utf8_repair(text), text);
}

TEST(Utf8Repair, ReplacesMaximalSubparts)
{
    struct Case {
        std::string_view bytes;
        std::string expected;
    };
    std::string const r(fffd);
    Case const cases[] = {
        { "\x80", r },
        { "a\xC0\xAF", "a" + r + r }, // overlong lead bytes never start a sequence
        { "\xE2\x82", r }, // truncated three-byte sequence: one U+FFFD
        { "\xE2\x82z", r + "z" },
        { "\xED\xA0\x80", r + r + r }, // a surrogate: ED takes only 80..9F
        { "\xF0\x80\x80\x80", r + r + r + r }, // overlong four-byte form
        { "\xF4\x90\x80\x80", r + r + r + r }, // above U+10FFFF
        { "\xF0\x9F\x98", r }, // truncated four-byte sequence
        { "\xF5", r },
        { "\xFF\xFE", r + r },
        { "\xC3\xA9\xC3", "\xC3\xA9" + r },
    };
    for (auto const& c : cases)
        EXPECT_EQ(utf8_repair(c.bytes), c.expected) << testing::PrintToString(std::string(c.bytes));
}

TEST(Utf8Repair, EveryTwoByteInputGivesWellFormedText)
{
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            char const bytes[] = { static_cast<char>(a), static_cast<char>(b) };
            std::string const once = utf8_repair(std::string_view(bytes, 2));
            ASSERT_EQ(utf8_repair(once), once) << a << " " << b;
        }
    }
}

TEST(PercentDecode, DecodesOnlyValidEscapes)
{
    EXPECT_EQ(percent_decode("%69ndex.html"), "index.html");
    EXPECT_EQ(percent_decode("%2F%2f"), "//");
    EXPECT_EQ(percent_decode("%"), "%");
    EXPECT_EQ(percent_decode("%4"), "%4");
    EXPECT_EQ(percent_decode("%zz%41"), "%zzA");
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%%41"), "%A");
    EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
}

TEST(RequestPath, OfUrls)
{
    struct Case {
        std::string_view url;
        std::string_view origin;
        std::string expected;
    };
    constexpr std::string_view http = "http://orbelwick.localhost";
    constexpr std::string_view linux = "orbelwick://localhost";
    Case const cases[] = {
        { "http://orbelwick.localhost", http, "index.html" },
        { "http://orbelwick.localhost/", http, "index.html" },
        { "http://orbelwick.localhost//", http, "index.html" },
        { "http://orbelwick.localhost/index.html", http, "index.html" },
        { "http://orbelwick.localhost/index", http, "index" },
        { "http://orbelwick.localhost/index.html/", http, "index.html" },
        { "http://orbelwick.localhost/index.html//", http, "index.html/" },
        { "http://orbelwick.localhost/%69ndex.html", http, "index.html" },
        { "http://orbelwick.localhost/index.html?a=1#b", http, "index.html" },
        { "http://orbelwick.localhost/index.html#b?c", http, "index.html" },
        { "http://orbelwick.localhost?x", http, "index.html" },
        { "http://orbelwick.localhost/a%2Fb", http, "a/b" },
        { "http://orbelwick.localhost/100%", http, "100%" },
        { "http://orbelwick.localhost/%D9%85%D9%84%D9%81.txt", http, "ملف.txt" },
        { "http://orbelwick.localhost/bad%FF", http, "bad" + std::string(fffd) },
        { "orbelwick://localhost/login", linux, "login" },
        // Not under the origin: the empty raw path, so the start page.
        { "https://example.com/login", http, "index.html" },
        { "orbelwick://localhost/login", http, "index.html" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(request_path_of(c.url, c.origin), c.expected) << c.url;
}

}
}
