#include "shell/desktop/download_gestures.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbelwick {
namespace {

constexpr std::string_view site = "https://attendance.example";
constexpr std::string_view other_site = "https://other.example";

TEST(GestureDownloads, OneDownloadPerPressGoesAheadAndTheFirstWithoutOneAsksOnce)
{
    GestureDownloads downloads;
    // No press at all yet: even the first asks, and what follows waits with it.
    EXPECT_EQ(downloads.started(site, 0), DownloadGate::Ask);
    for (int i = 0; i < 39; ++i)
        EXPECT_EQ(downloads.started(site, 0), DownloadGate::Wait);
    EXPECT_EQ(downloads.waiting(site), 40u);
    // A press while the question is open does not let a download past it.
    EXPECT_EQ(downloads.started(site, 1), DownloadGate::Wait);
    // Another page is judged on its own: a press has been seen, so its first goes ahead.
    EXPECT_EQ(downloads.started(other_site, 1), DownloadGate::Start);
    EXPECT_EQ(downloads.started(other_site, 1), DownloadGate::Ask);

    downloads.answered(site, DownloadsAnswer::Allow);
    downloads.answered(other_site, DownloadsAnswer::Block);
    EXPECT_EQ(downloads.waiting(site), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(downloads.started(site, 1), DownloadGate::Start);
        EXPECT_EQ(downloads.started(other_site, 5 + i), DownloadGate::Refuse);
    }
    // A second answer changes nothing.
    downloads.answered(site, DownloadsAnswer::Block);
    EXPECT_EQ(downloads.started(site, 1), DownloadGate::Start);
}

TEST(GestureDownloads, EachPressLetsOneDownloadThrough)
{
    GestureDownloads downloads;
    struct Step {
        std::uint64_t presses;
        DownloadGate gate;
    };
    // Clicked, clicked again, then a second download of the same click asks.
    std::vector<Step> const steps {
        { 1, DownloadGate::Start },
        { 2, DownloadGate::Start },
        { 2, DownloadGate::Ask },
    };
    for (Step const& step : steps)
        EXPECT_EQ(downloads.started(site, step.presses), step.gate) << step.presses;
}

TEST(GestureDownloads, TheQuestionNamesTheSiteAndTheCountInEitherLanguage)
{
    DownloadsQuestion const english
        = downloads_question(ui_texts(UiLanguage::English), "https://a.example", 40);
    EXPECT_EQ(english.question, "Allow \u2068https://a.example\u2069 to download several files?");
    EXPECT_NE(english.detail.find("40 downloads"), std::string::npos) << english.detail;
    DownloadsQuestion const arabic = downloads_question(ui_texts(UiLanguage::Arabic), "https://a.example", 3);
    EXPECT_NE(arabic.question.find("\u2068https://a.example\u2069"), std::string::npos);
    EXPECT_NE(arabic.detail.find("3"), std::string::npos);
}

}
}
