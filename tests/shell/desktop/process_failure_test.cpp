#include "shell/desktop/process_failure.h"

#include "shell/desktop/failure_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orbelwick {
namespace {

constexpr std::string_view hosted = "https://attendance.example";
constexpr std::string_view hosted_page = "https://attendance.example/classes/7?week=3";
constexpr std::string_view other_site = "https://elsewhere.example/help";
constexpr std::string_view start_page = "orbelwick://localhost/index.html";

ShownPage shown(std::string_view committed) { return { committed, start_page, hosted }; }

struct Case {
    ProcessFailureKind kind;
    std::string_view committed;
    unsigned recent_failures;
    ProcessRecovery recovery;
    WebViewRecovery web_view;
    std::string_view url;
};

using Kind = ProcessFailureKind;
using Do = ProcessRecovery;
using View = WebViewRecovery;

// clang-format off
constexpr Case cases[] = {
    // The hosted application's page: back at once, then after a pause, then a crash loop.
    { Kind::PageProcessEnded,        hosted_page, 1, Do::ReloadNow,          View::Keep,    hosted_page },
    { Kind::PageProcessEnded,        hosted_page, 2, Do::ShowPageThenReload, View::Keep,    hosted_page },
    { Kind::PageProcessEnded,        hosted_page, 3, Do::ShowPageAndStop,    View::Keep,    hosted_page },
    { Kind::PageProcessEnded,        hosted_page, 7, Do::ShowPageAndStop,    View::Keep,    hosted_page },
    // The engine's main process: a new web view, and the same count.
    { Kind::EngineEnded,             hosted_page, 1, Do::ReloadNow,          View::MakeNew, hosted_page },
    { Kind::EngineEnded,             hosted_page, 2, Do::ShowPageThenReload, View::MakeNew, hosted_page },
    { Kind::EngineEnded,             hosted_page, 3, Do::ShowPageAndStop,    View::MakeNew, hosted_page },
    // The program's own start page, or nothing yet: the start page again.
    { Kind::PageProcessEnded,        start_page,  1, Do::ReloadNow,          View::Keep,    start_page },
    { Kind::PageProcessEnded,        "",          1, Do::ReloadNow,          View::Keep,    start_page },
    { Kind::PageProcessEnded,        "about:blank", 2, Do::ShowPageThenReload, View::Keep,  start_page },
    { Kind::EngineEnded,             "",          1, Do::ReloadNow,          View::MakeNew, start_page },
    // Another site's page is never loaded again unasked.
    { Kind::PageProcessEnded,        other_site,  1, Do::ShowPageAndStop,    View::Keep,    other_site },
    { Kind::EngineEnded,             other_site,  1, Do::ShowPageAndStop,    View::MakeNew, other_site },
    // A page that stops answering: the user decides, whatever came before.
    { Kind::PageProcessUnresponsive, hosted_page, 0, Do::AskWaitOrReload,    View::Keep,    hosted_page },
    { Kind::PageProcessUnresponsive, other_site,  5, Do::AskWaitOrReload,    View::Keep,    other_site },
    { Kind::PageProcessUnresponsive, start_page,  0, Do::AskWaitOrReload,    View::Keep,    start_page },
    // What the engine recovers by itself.
    { Kind::FrameProcessEnded,       hosted_page, 1, Do::CarryOn,            View::Keep,    hosted_page },
    { Kind::FrameProcessEnded,       hosted_page, 5, Do::CarryOn,            View::Keep,    hosted_page },
    { Kind::HelperProcessEnded,      other_site,  1, Do::CarryOn,            View::Keep,    other_site },
};
// clang-format on

TEST(ProcessFailurePlan, KindPageAndHistory)
{
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(process_failure_kind_name(c.kind)) + " on \"" + std::string(c.committed)
            + "\" after " + std::to_string(c.recent_failures));
        ProcessFailurePlan const plan
            = plan_for_process_failure(c.kind, shown(c.committed), c.recent_failures);
        EXPECT_EQ(plan.recovery, c.recovery);
        EXPECT_EQ(plan.web_view, c.web_view);
        EXPECT_EQ(plan.url, c.url);
        EXPECT_EQ(plan.pause, c.recovery == Do::ShowPageThenReload ? reload_pause : std::chrono::seconds(0));
    }
}

TEST(ProcessFailurePlan, WhoseThePageWas)
{
    EXPECT_EQ(lost_page_of(shown("https://attendance.example:443/login")), LostPage::HostedApplication);
    EXPECT_EQ(lost_page_of(shown("https://attendance.example:8443/login")), LostPage::OtherWebSite);
    // The same host over plain http is another origin.
    EXPECT_EQ(lost_page_of(shown("http://attendance.example/login")), LostPage::OtherWebSite);
    EXPECT_EQ(lost_page_of(shown("http://orbelwick.localhost/index.html")), LostPage::ProgramPage);
    EXPECT_EQ(lost_page_of(shown("orbelwick://localhost/index.html")), LostPage::ProgramPage);
    EXPECT_EQ(lost_page_of(shown("data:text/html,hello")), LostPage::Nothing);
}

TEST(ProcessFailureHistory, CountsOnlyTheLastTwoMinutes)
{
    using namespace std::chrono_literals;
    ProcessFailureHistory history;
    auto const t0 = ProcessFailureHistory::Clock::time_point {} + 1h;
    EXPECT_EQ(history.record(t0), 1u);
    EXPECT_EQ(history.record(t0 + 50s), 2u);
    EXPECT_EQ(history.record(t0 + 119s), 3u);
    // The first is two minutes old now; the next two still count.
    EXPECT_EQ(history.record(t0 + 120s), 3u);
    // A quiet spell forgets them all.
    EXPECT_EQ(history.record(t0 + 10min), 1u);
    // Three kills in a row within a minute: the third is a crash loop.
    ProcessFailureHistory quick;
    unsigned count = 0;
    for (auto at : { t0, t0 + 20s, t0 + 40s })
        count = quick.record(at);
    EXPECT_EQ(plan_for_process_failure(Kind::PageProcessEnded, shown(hosted_page), count).recovery,
        Do::ShowPageAndStop);
}

TEST(PageStoppedPage, SaysWhatHappenedAndLinksBack)
{
    auto const contains
        = [](std::string const& text, std::string_view part) { return text.find(part) != std::string::npos; };
    for (AutomaticRetry retry : { AutomaticRetry::Yes, AutomaticRetry::No }) {
        std::string const page = page_stopped_html(retry, hosted_page, UiLanguage::Arabic);
        EXPECT_TRUE(contains(page, "توقّفت الصفحة بشكل غير متوقّع"));
        EXPECT_TRUE(contains(page, "The page stopped unexpectedly"));
        EXPECT_TRUE(contains(page, "إعادة المحاولة"));
        EXPECT_TRUE(contains(page, "<html lang=\"ar\" dir=\"rtl\">"));
        EXPECT_TRUE(contains(page, "<button"));
        EXPECT_TRUE(contains(page, "location.href=&quot;https://attendance.example/classes/7?week=3&quot;"));
        EXPECT_EQ(contains(page, "Trying again automatically"), retry == AutomaticRetry::Yes);
        EXPECT_EQ(contains(page, "It stopped several times"), retry == AutomaticRetry::No);
        EXPECT_FALSE(contains(page, "<script"));
        EXPECT_FALSE(contains(page, "href=\""));
    }
    // The start page can be opened again; a script address never.
    EXPECT_TRUE(contains(page_stopped_html(AutomaticRetry::No, start_page, UiLanguage::English),
        "location.href=&quot;orbelwick://localhost/index.html&quot;"));
    EXPECT_FALSE(contains(
        page_stopped_html(AutomaticRetry::No, "javascript:alert(1)", UiLanguage::English), "location.href"));
    EXPECT_FALSE(
        contains(page_stopped_html(AutomaticRetry::No, "orbelwick://localhostile/x", UiLanguage::English),
            "location.href"));
}

}
}
