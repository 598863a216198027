/*
 * Checks when a download may be saved without a question, and which site the question names
 * otherwise. judge_download_start compares two witnesses, the page that started the download and
 * the referrer of its request, with the hosted origin, and both must match. download_site_to_name
 * takes the same two plus the download's own address and returns one site. Both get the hosted
 * origin as an argument, and the tests pass plain strings, so no browser or network takes part.
 */
#include "shell/desktop/download_trust.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

constexpr std::string_view hosted = "https://attendance.example";
// An empty value of the right type, for a witness that is absent; an empty string is a separate
// case in the table.
constexpr std::optional<std::string_view> none;

// Initiator and referrer are judged by origin, not as text: the row with capitals and port 443
// still matches, as host names ignore case and 443 is the https default, while port 8443 does not.
struct StartCase {
    std::optional<std::string_view> initiator;
    std::optional<std::string_view> referer;
    DownloadAsk ask;
};

// clang-format off
constexpr StartCase start_cases[] = {
    // A hosted page's own download, the referrer as a full URL or cut to its origin.
    { "https://attendance.example/classes/7",  "https://attendance.example/classes/7", DownloadAsk::SaveWithoutAsking },
    { "https://attendance.example",            "https://attendance.example/",          DownloadAsk::SaveWithoutAsking },
    { "https://ATTENDANCE.example:443/x",      "https://attendance.example/",          DownloadAsk::SaveWithoutAsking },
    // No referrer (a page's referrer policy can drop it), or no initiator: ask.
    { "https://attendance.example/classes/7",  none,                                   DownloadAsk::AskFirst },
    { none,                                    "https://attendance.example/",          DownloadAsk::AskFirst },
    { none,                                    none,                                   DownloadAsk::AskFirst },
    // Another site's frame inside a hosted page: the request names that site.
    { "https://attendance.example/classes/7",  "https://ads.example/frame",            DownloadAsk::AskFirst },
    // Another site's page that then navigated its window to the hosted login.
    { "https://other.example/lure",            "https://attendance.example/login",     DownloadAsk::AskFirst },
    { "https://other.example/lure",            "https://other.example/lure",           DownloadAsk::AskFirst },
    // Near misses of the hosted origin.
    { "http://attendance.example/",            "http://attendance.example/",           DownloadAsk::AskFirst },
    { "https://attendance.example:8443/",      "https://attendance.example:8443/",     DownloadAsk::AskFirst },
    { "https://sub.attendance.example/",       "https://sub.attendance.example/",      DownloadAsk::AskFirst },
    { "https://attendance.example.evil/",      "https://attendance.example.evil/",     DownloadAsk::AskFirst },
    // Not web origins at all: the program's start page, opaque documents, junk.
    { "orbelwick://localhost/index.html",      "https://attendance.example/",          DownloadAsk::AskFirst },
    { "about:blank",                           "https://attendance.example/",          DownloadAsk::AskFirst },
    { "null",                                  "null",                                 DownloadAsk::AskFirst },
    { "",                                      "",                                     DownloadAsk::AskFirst },
};
// clang-format on

TEST(DownloadTrust, SavedWithoutAskingOnlyWhenItStartedOnTheHostedOriginOnBothCounts)
{
    for (auto const& c : start_cases) {
        SCOPED_TRACE(
            std::string(c.initiator.value_or("(none)")) + " / " + std::string(c.referer.value_or("(none)")));
        EXPECT_EQ(judge_download_start(c.initiator, c.referer, hosted), c.ask);
    }
}

TEST(DownloadTrust, NothingIsHostedWithoutAHostedOrigin)
{
    // Both addresses agree with each other here, so the empty hosted origin alone is what makes
    // the answer AskFirst.
    EXPECT_EQ(judge_download_start("https://attendance.example/", "https://attendance.example/", ""),
        DownloadAsk::AskFirst);
}

TEST(DownloadTrust, TheDialogNamesTheSiteThatIsNotTheHostedOne)
{
    struct Case {
        std::optional<std::string_view> initiator;
        std::optional<std::string_view> referer;
        std::string_view url;
        std::string_view site;
    };
    // The initiator is tried first, then the referrer, and the first that is a web origin other
    // than the hosted one is named, port included. If neither is, the download's own address is
    // used, cut to its origin: a hosted initiator with no referrer gives the files.example site. A
    // data: address has no such origin and is named whole.
    Case const cases[] = {
        { "https://other.example/lure", "https://attendance.example/", "https://files.example/a.csv",
            "https://other.example" },
        { "https://attendance.example/", "https://ads.example:8080/f", "https://files.example/a.csv",
            "https://ads.example:8080" },
        { "https://attendance.example/", none, "https://files.example/a.csv", "https://files.example" },
        { none, none, "https://attendance.example/export.csv", "https://attendance.example" },
        { "about:blank", none, "data:text/csv,a", "data:text/csv,a" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(download_site_to_name(c.initiator, c.referer, hosted, c.url), c.site) << c.url;
}

}
}
