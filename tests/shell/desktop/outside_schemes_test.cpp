/*
 * Table and wording tests for addresses a page heads for. scheme_handling sorts each address into
 * shown, asked about or refused, given the scheme the program serves its own pages under. The
 * second test checks the sentences that go with the last two outcomes, which outside_question and
 * refused_scheme_line build from the UiTexts passed in.
 */
#include "shell/desktop/outside_schemes.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

TEST(OutsideSchemes, EachAddressIsShownAskedAboutOrRefused)
{
    struct Case {
        std::string_view url;
        SchemeHandling handling;
    };
    // Schemes match in either case, so HTTP: is shown and TEL: is asked about. For about: the rest
    // of the address counts too: about:blank passes, about:blankx does not.
    constexpr Case cases[] = {
        { "https://attendance.example/login", SchemeHandling::Show },
        { "HTTP://example.org/", SchemeHandling::Show },
        { "orbelwick://localhost/index.html", SchemeHandling::Show },
        { "blob:https://attendance.example/5f0c", SchemeHandling::Show },
        { "data:text/plain,x", SchemeHandling::Show },
        { "about:blank", SchemeHandling::Show },
        { "about:srcdoc", SchemeHandling::Show },
        { "mailto:office@school.example?subject=Absence", SchemeHandling::AskToOpen },
        { "TEL:+441234567890", SchemeHandling::AskToOpen },
        { "view-source:https://attendance.example/", SchemeHandling::Refuse },
        { "about:config", SchemeHandling::Refuse },
        { "about:blankx", SchemeHandling::Refuse },
        { "made-up-scheme:anything", SchemeHandling::Refuse },
        { "file:///etc/passwd", SchemeHandling::Refuse },
        { "javascript:alert(1)", SchemeHandling::Refuse },
        { "no scheme at all", SchemeHandling::Refuse },
        { ":empty", SchemeHandling::Refuse },
        { "", SchemeHandling::Refuse },
    };
    for (Case const& c : cases)
        EXPECT_EQ(scheme_handling(c.url, "orbelwick"), c.handling) << c.url;
    // Another backend's scheme is no page of this one.
    EXPECT_EQ(scheme_handling("orbelwick://localhost/", "otherapp"), SchemeHandling::Refuse);
}

TEST(OutsideSchemes, TheWordsNameTheProgramTheAddressAndTheScheme)
{
    UiTexts const& english = ui_texts(UiLanguage::English);
    OutsideQuestion const asked = outside_question(english, "Mail Writer", "mailto:office@school.example");
    // The invisible marks U+2068 and U+2069 isolate the inserted name, so that its writing
    // direction cannot reorder the words around it.
    EXPECT_EQ(asked.question, "Open \u2068Mail Writer\u2069?");
    EXPECT_EQ(asked.detail,
        "The page asks to open “\u2068mailto:office@school.example\u2069” with \u2068Mail Writer\u2069.");
    // The address is 507 bytes long, yet the whole sentence must stay under 300 bytes, so the
    // address has to be shortened.
    std::string const long_address = "mailto:" + std::string(500, 'a');
    EXPECT_LT(outside_question(english, "Mail", long_address).detail.size(), 300u);

    EXPECT_EQ(refused_scheme_line(english, "view-source:https://x.example/"),
        "The page tried to open a “\u2068view-source:\u2069” address, which cannot be shown here.");
    // tel: may be asked about, so its line speaks of a missing program instead of an address that
    // cannot be shown.
    EXPECT_NE(refused_scheme_line(english, "tel:123").find("no program"), std::string::npos);
    EXPECT_NE(refused_scheme_line(ui_texts(UiLanguage::Arabic), "made-up:x").find("\u2068made-up:\u2069"),
        std::string::npos);
}

}
}
