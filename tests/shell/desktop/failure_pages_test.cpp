#include "shell/desktop/failure_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orbelwick {
namespace {

constexpr std::string_view hosted_url = "https://attendance.example/classes/7?week=3";

std::string between(std::string const& text, std::string_view start, std::string_view end)
{
    std::size_t const from = text.find(start);
    if (from == std::string::npos)
        return {};
    std::size_t const to = text.find(end, from + start.size());
    return to == std::string::npos ? std::string()
                                   : text.substr(from + start.size(), to - from - start.size());
}

bool contains(std::string const& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The page loads nothing: no element or rule that fetches, no script, and no address but
// the failed one (the Try-again link's, and the certificate page's text).
void expect_fetches_nothing(std::string const& page, std::string_view link_target)
{
    for (std::string_view fetching : { "<script", "<link", "<img", "<iframe", "<object", "<embed", "<video",
             "<audio", "<source", "src=", "url(", "@import", "@font-face", "srcset" })
        EXPECT_FALSE(contains(page, fetching)) << fetching;
    std::string rest = page;
    if (!link_target.empty()) {
        std::string const href = "href=\"" + std::string(link_target) + "\"";
        ASSERT_TRUE(contains(rest, href));
        rest.erase(rest.find(href), href.size());
        if (std::size_t const text = rest.find(link_target); text != std::string::npos)
            rest.erase(text, link_target.size());
    }
    EXPECT_FALSE(contains(rest, "://"));
    EXPECT_FALSE(contains(rest, "href="));
}

TEST(FailurePages, UnreachablePageSaysWhyInArabicFirstThenEnglish)
{
    struct Case {
        FailureReason reason;
        FailedPage page;
        std::string_view title;
        std::string_view arabic;
        std::string_view english;
    };
    // clang-format off
    Case const cases[] = {
        { FailureReason::NoConnection,           FailedPage::HostedApplication, "تعذّر الوصول إلى الخدمة",
          "لا يوجد اتصال بالإنترنت",              "There is no internet connection." },
        { FailureReason::NotAnswering,           FailedPage::HostedApplication, "تعذّر الوصول إلى الخدمة",
          "الخدمة لا تستجيب حاليًا.",              "The service is not answering right now." },
        { FailureReason::SecureConnectionFailed, FailedPage::HostedApplication, "تعذّر الوصول إلى الخدمة",
          "تعذّر إنشاء اتصال آمن بالخدمة.",        "The secure connection to the service failed." },
        { FailureReason::NoConnection,           FailedPage::OtherWebSite,      "تعذّر الوصول إلى الصفحة",
          "لا يوجد اتصال بالإنترنت",              "There is no internet connection." },
        { FailureReason::NotAnswering,           FailedPage::OtherWebSite,      "تعذّر الوصول إلى الصفحة",
          "الموقع لا يستجيب حاليًا.",              "The site is not answering right now." },
        { FailureReason::SecureConnectionFailed, FailedPage::OtherWebSite,      "تعذّر الوصول إلى الصفحة",
          "تعذّر إنشاء اتصال آمن بالموقع.",        "The secure connection to the site failed." },
    };
    // clang-format on
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.english));
        std::string const page = unreachable_page_html(c.reason, c.page, AutomaticRetry::No, hosted_url);
        EXPECT_TRUE(page.starts_with("<!DOCTYPE html><html lang=\"ar\" dir=\"rtl\">"));
        EXPECT_TRUE(contains(page, "<meta charset=\"utf-8\">"));
        EXPECT_EQ(between(page, "<h1>", "</h1>"), c.title);
        // Each Arabic text comes first, its English line (left to right) under it.
        std::size_t const arabic = page.find(c.arabic);
        std::size_t const english
            = page.find("<p class=\"en\" lang=\"en\" dir=\"ltr\">" + std::string(c.english));
        ASSERT_NE(arabic, std::string::npos);
        ASSERT_NE(english, std::string::npos);
        EXPECT_LT(arabic, english);
        EXPECT_TRUE(
            contains(page, ">إعادة المحاولة<span class=\"en\" lang=\"en\" dir=\"ltr\">Try again</span></a>"));
        expect_fetches_nothing(page, hosted_url);
    }
}

TEST(FailurePages, OnlyPagesThatRetryByThemselvesSaySo)
{
    std::string const retrying = unreachable_page_html(
        FailureReason::NotAnswering, FailedPage::HostedApplication, AutomaticRetry::Yes, hosted_url);
    std::string const waiting = unreachable_page_html(
        FailureReason::NotAnswering, FailedPage::HostedApplication, AutomaticRetry::No, hosted_url);
    EXPECT_TRUE(contains(retrying, "سنعيد المحاولة تلقائيًا."));
    EXPECT_TRUE(contains(retrying, "Trying again automatically."));
    EXPECT_FALSE(contains(waiting, "تلقائيًا"));
    EXPECT_FALSE(contains(waiting, "automatically"));
}

TEST(FailurePages, TheFailedAddressIsOnlyEverTextOrALinkToAWebPage)
{
    // An address whose text would end the attribute and open a script.
    std::string_view const hostile = "https://attendance.example/x?\"><script>alert(1)</script>&'";
    std::string_view const escaped
        = "https://attendance.example/x?&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&amp;&#39;";
    for (std::string const& page : { unreachable_page_html(FailureReason::NotAnswering,
                                         FailedPage::OtherWebSite, AutomaticRetry::No, hostile),
             certificate_page_html(hostile) }) {
        EXPECT_TRUE(contains(page, "href=\"" + std::string(escaped) + "\""));
        expect_fetches_nothing(page, escaped);
    }
    // No link at all for anything but http and https, whatever its case.
    for (std::string_view other :
        { "javascript:alert(1)", "about:blank", "data:text/html,x", "file:///etc/passwd", "https://", "" }) {
        SCOPED_TRACE(std::string(other));
        std::string const page = unreachable_page_html(
            FailureReason::NotAnswering, FailedPage::OtherWebSite, AutomaticRetry::No, other);
        EXPECT_FALSE(contains(page, "href="));
    }
    EXPECT_TRUE(contains(unreachable_page_html(FailureReason::NotAnswering, FailedPage::OtherWebSite,
                             AutomaticRetry::No, "HTTP://Example.ORG/"),
        "href=\"HTTP://Example.ORG/\""));
}

TEST(FailurePages, CertificatePageSharesTheLookAndNamesTheAddress)
{
    std::string const certificate = certificate_page_html(hosted_url);
    std::string const unreachable = unreachable_page_html(
        FailureReason::NoConnection, FailedPage::HostedApplication, AutomaticRetry::Yes, hosted_url);
    EXPECT_TRUE(certificate.starts_with("<!DOCTYPE html><html lang=\"ar\" dir=\"rtl\">"));
    EXPECT_EQ(between(certificate, "<h1>", "</h1>"), "الاتصال غير آمن");
    EXPECT_TRUE(contains(certificate, ">Connection not secure<"));
    EXPECT_TRUE(contains(certificate, "<code>https://attendance.example/classes/7?week=3</code>"));
    EXPECT_FALSE(contains(certificate, "تلقائيًا"));
    expect_fetches_nothing(certificate, hosted_url);

    // One style for both pages: dark like the loading screen, with its text colour and its
    // sky-blue accent.
    std::string const style = between(certificate, "<style>", "</style>");
    EXPECT_EQ(style, between(unreachable, "<style>", "</style>"));
    EXPECT_TRUE(contains(style, "background-color:#0f172a"));
    EXPECT_TRUE(contains(style, "color:#94a3b8"));
    EXPECT_TRUE(contains(style, "background-color:#38bdf8"));
}

}
}
