#include "shell/desktop/site_bar.h"

#include "shell/desktop/ui_text.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

constexpr char const* hosted = "https://attendance.example";
constexpr char const* app_origin = "http://shell.localhost";

TEST(SiteBar, OnlyPagesOfAnotherSiteShowTheBar)
{
    struct Case {
        char const* document;
        std::optional<std::string> host;
    };
    Case const cases[] = {
        // The hosted application and the program's own pages.
        { "https://attendance.example/login", std::nullopt },
        { "https://ATTENDANCE.example:443/classes?id=3#top", std::nullopt },
        { "http://shell.localhost/index.html", std::nullopt },
        { "shellpages://localhost/index.html", std::nullopt },
        { "about:blank", std::nullopt },
        { "data:text/html,<p>x</p>", std::nullopt },
        // Other sites, named by host; a port that is not the default and an insecure
        // scheme are part of the name, so neither can pass for the hosted application.
        { "https://id.example.net/authorize?client=1", "id.example.net" },
        { "https://attendance.example:8443/login", "attendance.example:8443" },
        { "http://attendance.example/login", "http://attendance.example" },
        { "https://sub.attendance.example/", "sub.attendance.example" },
        { "https://127.0.0.1:47823/external", "127.0.0.1:47823" },
        { "https://[::1]/", "[::1]" },
        // User information never names the site.
        { "https://attendance.example@phish.example.org/login", "phish.example.org" },
    };
    for (Case const& c : cases) {
        std::optional<SiteBar> const bar = site_bar_for(c.document, WindowKind::Program, hosted, app_origin);
        EXPECT_EQ(bar ? std::optional(bar->host) : std::nullopt, c.host) << c.document;
    }
}

TEST(SiteBar, APageNotSentSecurelySaysSoInEitherLanguage)
{
    constexpr char const* hosted = "https://attendance.example";
    auto const plain
        = site_bar_for("http://attendance.example/login", WindowKind::Program, hosted, app_origin);
    auto const secure = site_bar_for("https://other.example/", WindowKind::Program, hosted, app_origin);
    ASSERT_TRUE(plain && secure);
    EXPECT_FALSE(plain->secure);
    EXPECT_TRUE(secure->secure);
    EXPECT_EQ(site_bar_notice(*plain, ui_texts(UiLanguage::English)), "Another site \u00B7 not secure");
    EXPECT_EQ(site_bar_notice(*secure, ui_texts(UiLanguage::English)), "Another site");
    EXPECT_EQ(site_bar_notice(*plain, ui_texts(UiLanguage::Arabic)),
        std::string(ui_texts(UiLanguage::Arabic).site_bar_label) + " \u00B7 غير آمن");
}

TEST(SiteBar, TheButtonReturnsInTheProgramsWindowAndClosesAWindowAPageOpened)
{
    auto const program = site_bar_for("https://id.example.net/", WindowKind::Program, hosted, app_origin);
    auto const opened = site_bar_for("https://id.example.net/", WindowKind::OpenedByPage, hosted, app_origin);
    ASSERT_TRUE(program && opened);
    EXPECT_EQ(program->button, SiteBarButton::ReturnToHostedSite);
    EXPECT_EQ(opened->button, SiteBarButton::CloseWindow);
    EXPECT_EQ(site_bar_title("Orbelwick", *program), "Orbelwick — id.example.net");
}

TEST(SiteBar, TheWatchReturnsToTheLastHostedPageTheWindowShowed)
{
    SiteWatch watch(WindowKind::Program, hosted, app_origin, hosted_entry_url("attendance.example"));
    EXPECT_EQ(watch.return_url(), "https://attendance.example/login");
    EXPECT_FALSE(watch.committed("http://shell.localhost/index.html"));
    EXPECT_FALSE(watch.committed("https://attendance.example/classes?id=3"));
    EXPECT_TRUE(watch.committed("https://id.example.net/authorize"));
    EXPECT_TRUE(watch.bar());
    // Another site's pages never become the way back.
    EXPECT_TRUE(watch.committed("https://other.example.org/"));
    EXPECT_EQ(watch.return_url(), "https://attendance.example/classes?id=3");
    EXPECT_FALSE(watch.committed("https://attendance.example/done"));
    EXPECT_FALSE(watch.bar());
}

}
}
