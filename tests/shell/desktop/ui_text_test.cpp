#include "shell/desktop/ui_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbelwick {
namespace {

TEST(UiText, ArabicWhenTheUserAsksForItFirstAmongLanguagesTheProgramSpeaks)
{
    struct Case {
        std::vector<std::string> preferred;
        UiLanguage language;
    };
    Case const cases[] = {
        // POSIX locale names, as GLib lists them.
        { { "ar_EG.UTF-8", "ar_EG", "ar.UTF-8", "ar", "C" }, UiLanguage::Arabic },
        { { "ar_SA@latin", "ar", "C" }, UiLanguage::Arabic },
        { { "en_GB.UTF-8", "en_GB", "en", "C" }, UiLanguage::English },
        { { "C.UTF-8", "C" }, UiLanguage::English },
        { { "POSIX" }, UiLanguage::English },
        // Language tags, as Windows lists them.
        { { "ar-SA", "en-US" }, UiLanguage::Arabic },
        { { "AR-sa" }, UiLanguage::Arabic },
        { { "en-US", "ar-SA" }, UiLanguage::English },
        // A first choice the program does not speak gives way to the next it does.
        { { "fr_FR.UTF-8", "fr", "ar", "C" }, UiLanguage::Arabic },
        { { "de", "fr" }, UiLanguage::English },
        { {}, UiLanguage::English },
        // Not Arabic: languages whose code merely starts alike, and an empty entry.
        { { "arn_CL" }, UiLanguage::English },
        { { "" }, UiLanguage::English },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.preferred.empty() ? std::string("(none)") : c.preferred.front());
        EXPECT_EQ(ui_language_for(c.preferred), c.language);
    }
}

TEST(UiText, EveryTextIsThereInEveryLanguageAndTheyDiffer)
{
    for (UiLanguage language : { UiLanguage::English, UiLanguage::Arabic }) {
        UiTexts const& t = ui_texts(language);
        for (std::string_view text : { t.ok, t.cancel, t.leave_question, t.leave_detail, t.stay, t.leave,
                 t.back, t.forward, t.reload, t.print })
            EXPECT_FALSE(text.empty()) << static_cast<int>(language);
        for (std::string_view text :
            { t.site_bar_label, t.site_bar_return, t.site_bar_close, t.find_placeholder, t.find_previous,
                t.find_next, t.find_close, t.find_no_matches, t.find_one_match, t.find_matches })
            EXPECT_FALSE(text.empty()) << static_cast<int>(language);
    }
    EXPECT_EQ(ui_texts(UiLanguage::English).stay, "Stay");
    EXPECT_EQ(ui_texts(UiLanguage::English).leave, "Leave");
    EXPECT_NE(ui_texts(UiLanguage::Arabic).ok, ui_texts(UiLanguage::English).ok);
}

TEST(UiText, DialogsOfOtherSitesNameTheirHost)
{
    EXPECT_EQ(page_dialog_title("Orbelwick", std::nullopt), "Orbelwick");
    EXPECT_EQ(page_dialog_title("Orbelwick", ""), "Orbelwick");
    EXPECT_EQ(page_dialog_title("Orbelwick", "pay.example.org"), "Orbelwick — pay.example.org");
}

TEST(UiText, WordsAreFilledInAndMnemonicsWrittenForEachToolkit)
{
    EXPECT_EQ(fill_in("Download {name}?", { { "name", "a.txt" } }), "Download a.txt?");
    EXPECT_EQ(fill_in("{site} asks for {devices}", { { "devices", "{site}" }, { "site", "x" } }),
        "x asks for {site}");
    EXPECT_EQ(fill_in("{unknown} {", {}), "{unknown} {");
    EXPECT_EQ(isolated("a"), "\u2068a\u2069");

    struct Case {
        std::string_view label;
        std::string_view windows;
        std::string_view plain;
    };
    Case const cases[] = {
        { "Select _All", "Select &All", "Select All" },
        { "_Print…", "&Print…", "Print…" },
        { "R&_D", "R&&&D", "R&D" },
        { "snake__case", "snake_case", "snake_case" },
        { "إعادة ال_تحميل", "إعادة ال&تحميل", "إعادة التحميل" },
    };
    for (Case const& c : cases) {
        EXPECT_EQ(windows_mnemonic(c.label), c.windows);
        EXPECT_EQ(without_mnemonic(c.label), c.plain);
    }
}

TEST(UiText, ArabicWordsOfTheProgramHaveNoLatinLetters)
{
    UiTexts const& t = ui_texts(UiLanguage::Arabic);
    for (std::string_view text : { t.choose_file, t.choose_files, t.open, t.downloads_notice, t.downloaded,
             t.download_failed, t.open_folder, t.close, t.download_question, t.download, t.sign_in_request,
             t.user_name, t.password, t.sign_in, t.use_devices_title, t.show_notifications_title,
             t.notifications_question, t.notifications_detail, t.reset_permissions, t.folder_not_opened,
             t.allow, t.deny, t.page_content, t.loading }) {
        EXPECT_FALSE(text.empty());
        // The words themselves: "{name}" and the like are places for names.
        std::string const words = fill_in(text,
            { { "name", "" }, { "site", "" }, { "reason", "" }, { "realm", "" }, { "devices", "" },
                { "folder", "" } });
        for (char c : words)
            EXPECT_FALSE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << text;
    }
}

TEST(UiText, TheFindBarCountsItsMatchesInTheUsersLanguage)
{
    UiTexts const& english = ui_texts(UiLanguage::English);
    UiTexts const& arabic = ui_texts(UiLanguage::Arabic);
    EXPECT_EQ(find_count_text(english, 0), "No matches");
    EXPECT_EQ(find_count_text(english, 1), "1 match");
    EXPECT_EQ(find_count_text(english, 12), "Matches: 12");
    EXPECT_EQ(find_count_text(arabic, 0), arabic.find_no_matches);
    EXPECT_EQ(find_count_text(arabic, 12), std::string(arabic.find_matches) + "12");
}

}
}
