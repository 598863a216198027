/*
 * Checks the sentences about downloads: the line shown when one ends, the words for each failure,
 * and the question asked before one is saved. Each is built from a language's UiTexts with the
 * file or site name put in, wrapped in isolate marks so that its direction and the sentence's
 * don't disturb each other. The expected lines are written out in full, apart from the marks,
 * which a helper adds.
 */
#include "shell/desktop/download_notice_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orbelwick {
namespace {

// First-strong isolate and its pop, around each file or site name.
std::string isolate(std::string const& text) { return "\u2068" + text + "\u2069"; }

TEST(DownloadNoticeText, NamesTheFileIsolatedInTheUsersLanguage)
{
    UiTexts const& english = ui_texts(UiLanguage::English);
    UiTexts const& arabic = ui_texts(UiLanguage::Arabic);
    std::string const arabic_name = "تقرير الحضور 2026 (1).csv";
    // Holds the texts by reference, so both languages' texts above must outlive the table.
    struct Case {
        UiTexts const& texts;
        DownloadOutcome outcome;
        std::string name;
        // Empty for a saved file, and also for a failure with no known reason, where the brackets
        // are left out altogether.
        std::optional<DownloadFailure> failure;
        std::string line;
    };
    Case const cases[] = {
        // An Arabic name in an English sentence: the isolate keeps "(1) 2026" from being
        // reordered by the sentence around it, so it shows as it was written.
        { english, DownloadOutcome::Saved, arabic_name, std::nullopt,
            "Downloaded “" + isolate(arabic_name) + "”" },
        { english, DownloadOutcome::Failed, "marks.csv", DownloadFailure::Connection,
            "Download failed: “" + isolate("marks.csv") + "” (the connection failed)" },
        { english, DownloadOutcome::Failed, "marks.csv", std::nullopt,
            "Download failed: “" + isolate("marks.csv") + "”" },
        { arabic, DownloadOutcome::Saved, arabic_name, std::nullopt,
            "تم تنزيل «" + isolate(arabic_name) + "»" },
        { arabic, DownloadOutcome::Saved, "report (1).pdf", std::nullopt,
            "تم تنزيل «" + isolate("report (1).pdf") + "»" },
        { arabic, DownloadOutcome::Failed, "report.pdf", DownloadFailure::NotWritten,
            "تعذّر تنزيل «" + isolate("report.pdf") + "» (تعذّرت كتابة الملف)" },
        // A name with braces is the file's, never a place for other words.
        { english, DownloadOutcome::Saved, "{reason}.txt", std::nullopt,
            "Downloaded “" + isolate("{reason}.txt") + "”" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(download_notice_line(c.texts, c.outcome, c.name, c.failure), c.line);
    }
}

TEST(DownloadNoticeText, EveryFailureHasWordsInEveryLanguage)
{
    // The list is written out by hand, so a new DownloadFailure value is covered only once it is
    // added here.
    for (UiLanguage language : { UiLanguage::English, UiLanguage::Arabic })
        for (DownloadFailure failure :
            { DownloadFailure::Connection, DownloadFailure::Stopped, DownloadFailure::NotWritten,
                DownloadFailure::NotSaved, DownloadFailure::BadName, DownloadFailure::PageMovedOn })
            EXPECT_FALSE(failure_words(failure, ui_texts(language)).empty());
    // Words that are merely present could still be English; differing ones show that Arabic has
    // its own.
    EXPECT_NE(failure_words(DownloadFailure::Stopped, ui_texts(UiLanguage::Arabic)),
        failure_words(DownloadFailure::Stopped, ui_texts(UiLanguage::English)));
}

TEST(DownloadNoticeText, TheQuestionIsolatesTheSiteAndTheFile)
{
    DownloadQuestion const asked
        = download_question(ui_texts(UiLanguage::Arabic), "https://files.example", "كشف.xlsx");
    // The question names just the file; the site appears only in the detail, where each name gets
    // its own pair of isolates.
    EXPECT_EQ(asked.question, "هل تريد تنزيل «" + isolate("كشف.xlsx") + "»؟");
    EXPECT_EQ(asked.detail,
        "يريد " + isolate("https://files.example") + " حفظ الملف «" + isolate("كشف.xlsx")
            + "» في مجلد التنزيلات.");
    DownloadQuestion const english
        = download_question(ui_texts(UiLanguage::English), "https://files.example", "a.txt");
    EXPECT_EQ(english.question, "Download “" + isolate("a.txt") + "”?");
}

}
}
