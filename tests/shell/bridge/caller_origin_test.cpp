#include "shell/bridge/caller_origin.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace orbelwick {
namespace {

TEST(CallerOriginTest, PagesTheShellServesAreLocal)
{
    constexpr std::string_view local_urls[] = {
        "http://orbelwick.localhost",
        "http://orbelwick.localhost/",
        "http://orbelwick.localhost/index.html",
        "https://orbelwick.localhost/index.html?x=1#top",
        "http://orbelwick.localhost:8080/index.html",
        "https://orbelwick.localhost:443/",
        "HTTP://ORBELWICK.LOCALHOST/index.html",
        // The Linux app origin, which the GTK backend serves pages from.
        "orbelwick://localhost",
        "orbelwick://localhost/",
        "orbelwick://localhost/index.html",
        "orbelwick://localhost/login?next=%2F#x",
    };
    for (std::string_view url : local_urls)
        EXPECT_EQ(caller_origin_of(url).kind(), OriginKind::Local) << url;
}

TEST(CallerOriginTest, EveryOtherPageIsRemoteAndCarriesItsUrl)
{
    constexpr std::string_view remote_urls[] = {
        "https://attendance.orbelwick.com/login",
        "https://attendance.orbelwick.com/",
        // Hosts ending in the loopback suffix whose first label names no scheme the shell serves.
        "http://evil.localhost/",
        "http://localhost/",
        "http://quillon.localhost/",
        "http://x.orbelwick.localhost/",
        "http://orbelwickx.localhost/",
        "http://orbelwick.localhostx/",
        // Look-alikes.
        "http://orbelwick.localhost.evil.com/",
        "https://orbelwick.localhost@evil.com/",
        "https://user:pass@orbelwick.localhost/",
        "http://evil.com/orbelwick.localhost",
        "http://evil.com/?u=http://orbelwick.localhost/",
        "http://evil.com#orbelwick.localhost",
        // Other schemes, and the Linux origin with another host or a port.
        "ftp://orbelwick.localhost/",
        "file:///index.html",
        "ws://orbelwick.localhost/",
        "orbelwick://evil/",
        "orbelwick://localhost.evil/",
        "orbelwick://localhost:80/",
        "orbelwick:localhost",
        "orbelwickx://localhost/",
        "data:text/html,<p>",
        "about:blank",
        // Not URLs at all.
        "",
        "orbelwick.localhost",
        "//orbelwick.localhost/",
        "/index.html",
        "http://",
        "\xFF\xFE",
    };
    for (std::string_view url : remote_urls) {
        CallerOrigin const origin = caller_origin_of(url);
        EXPECT_EQ(origin.kind(), OriginKind::Remote) << url;
        EXPECT_EQ(origin.page_url(), url);
    }
}

TEST(CallerOriginTest, AnUnmarkedDocumentIsRemoteWhateverItsUrl)
{
    for (std::string_view url : { "orbelwick://localhost/index.html", "http://orbelwick.localhost/",
             "https://attendance.orbelwick.com/login", "" }) {
        CallerOrigin const unmarked = caller_origin_of(SendingDocument::Unmarked, url);
        EXPECT_EQ(unmarked.kind(), OriginKind::Remote) << url;
        EXPECT_EQ(unmarked.page_url(), url);
        EXPECT_EQ(caller_origin_of(SendingDocument::Marked, url).kind(), caller_origin_of(url).kind()) << url;
    }
}

TEST(CallerOriginTest, AFamilyOfWindowsIsJudgedAsItsLeastTrustedMember)
{
    constexpr std::string_view app_page = "orbelwick://localhost/index.html";
    constexpr std::string_view hosted_page = "https://attendance.orbelwick.com/login";
    struct Case {
        std::vector<FamilyWindow> family;
        std::size_t receiver;
        std::size_t judged;
    };
    std::vector<Case> const cases = {
        // Alone: the window itself, whatever it shows.
        { { { "main", app_page, false } }, 0, 0 },
        { { { "main", hosted_page, false } }, 0, 0 },
        // A remote document anywhere in the family wins.
        { { { "main", app_page, false }, { "popup-1", hosted_page, true } }, 0, 1 },
        { { { "main", hosted_page, false }, { "popup-1", app_page, true } }, 1, 0 },
        // Not yet committed counts as remote.
        { { { "main", app_page, false }, { "popup-1", "", true } }, 0, 1 },
        // Only local documents: a window a page opened before the configured one.
        { { { "main", app_page, false }, { "popup-1", app_page, true } }, 0, 1 },
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(least_trusted_window(cases[i].family, cases[i].receiver), cases[i].judged) << "case " << i;
}

}
}
