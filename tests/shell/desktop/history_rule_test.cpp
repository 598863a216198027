#include "shell/desktop/history_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace orbelwick {
namespace {

using Kind = HistoryEntryKind;

TEST(HistoryRule, TheAppOriginInEveryFormIsTheStartPage)
{
    constexpr std::string_view start_pages[] = {
        "orbelwick://localhost",
        "orbelwick://localhost/index.html",
        "orbelwick://localhost/login?next=%2F#x",
        "http://orbelwick.localhost/index.html",
        "https://orbelwick.localhost/",
        "http://orbelwick.localhost",
    };
    for (std::string_view url : start_pages)
        EXPECT_EQ(history_entry_kind(url), Kind::StartPage) << url;

    constexpr std::string_view site_pages[] = {
        "https://attendance.orbelwick.com/login",
        "https://localhost:47823/login",
        // Look-alikes of the app origin are other sites.
        "orbelwick://localhost.evil.example/",
        "orbelwick://localhostx/",
        "http://orbelwick.localhost.evil.example/",
        "https://evil.example/orbelwick://localhost/",
        "https://attendance.orbelwick.com/about:blank",
        "about:blankness",
        "",
    };
    for (std::string_view url : site_pages)
        EXPECT_EQ(history_entry_kind(url), Kind::SitePage) << url;

    // What the engine files a page the program showed from text under.
    constexpr std::string_view stand_ins[] = {
        "about:blank",
        "About:Blank#top",
        "about:blank?x=1",
        "data:text/html;charset=utf-8;base64,PGgxPkNhbm5vdDwvaDE+",
        "DATA:text/plain,x",
    };
    for (std::string_view url : stand_ins)
        EXPECT_EQ(history_entry_kind(url), Kind::StandInPage) << url;
}

TEST(HistoryRule, BackAndForwardPassOverStartPagesToTheNearestSitePage)
{
    struct Case {
        std::vector<Kind> nearest_first;
        std::optional<std::size_t> steps;
    };
    Case const cases[] = {
        { {}, std::nullopt },
        // The first hosted page: only the start page lies back.
        { { Kind::StartPage }, std::nullopt },
        { { Kind::StartPage, Kind::StartPage }, std::nullopt },
        { { Kind::SitePage }, 1 },
        { { Kind::SitePage, Kind::StartPage }, 1 },
        // The start page shown again in between (it went on to the site by itself).
        { { Kind::StartPage, Kind::SitePage }, 2 },
        { { Kind::StartPage, Kind::StartPage, Kind::SitePage, Kind::SitePage }, 3 },
        // Back after a page that failed and then loaded: over the stale failure page.
        { { Kind::StandInPage, Kind::SitePage }, 2 },
        { { Kind::StandInPage, Kind::StandInPage, Kind::StartPage }, std::nullopt },
        { { Kind::StandInPage, Kind::StartPage, Kind::SitePage }, 3 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.nearest_first.size());
        EXPECT_EQ(history_steps(c.nearest_first), c.steps);
    }
}

TEST(HistoryRule, NavigationsOntoTheStartPageAreRefused)
{
    EXPECT_EQ(judge_history_navigation(Kind::StartPage), HistoryVerdict::Refuse);
    EXPECT_EQ(judge_history_navigation(Kind::StandInPage), HistoryVerdict::Refuse);
    EXPECT_EQ(judge_history_navigation(Kind::SitePage), HistoryVerdict::Proceed);
}

}
}
