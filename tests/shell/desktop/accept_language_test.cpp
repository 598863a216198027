/*
 * Checks how the user's locale names become a list of language tags, best first, that is never
 * empty in these cases because English and Arabic are added when missing.
 */
#include "shell/desktop/accept_language.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

TEST(AcceptLanguage, EveryLocaleGivesLanguageTags)
{
    using Tags = std::vector<std::string>;
    struct Case {
        Tags preferred;
        Tags expected;
    };
    Case const cases[] = {
        // GLib's list under LANG=C.UTF-8 and under LANG=ar_EG.UTF-8.
        { { "C.UTF-8", "C" }, { "en", "ar" } },
        { { "POSIX" }, { "en", "ar" } },
        { {}, { "en", "ar" } },
        { { "ar_EG.UTF-8", "ar_EG", "ar.UTF-8", "ar", "C" }, { "ar-EG", "ar", "en" } },
        { { "en_GB.UTF-8", "en_GB", "en", "C" }, { "en-GB", "en", "ar" } },
        // Windows' tags, already in their form; a script, a numeric region.
        { { "ar-SA", "en-US" }, { "ar-SA", "ar", "en-US", "en" } },
        { { "sr_RS@latin", "zh-hant-tw", "es_419" },
            { "sr-RS", "sr", "zh-Hant-TW", "zh", "es-419", "es", "en", "ar" } },
        // LANGUAGE=fr:de
        { { "fr", "de" }, { "fr", "de", "en", "ar" } },
        // Not languages at all.
        { { "", "x", "english", "ar_", "a1_EG", "ar_E G", "de_DE_toolongsubtag", "fr" },
            { "fr", "en", "ar" } },
    };
    // For example "sr_RS@latin" loses its modifier, becomes "sr-RS" and is followed by plain "sr";
    // repeats are dropped, as are C, POSIX and malformed names. The first locale labels a failure.
    for (Case const& c : cases)
        EXPECT_EQ(accept_languages(c.preferred), c.expected) << (c.preferred.empty() ? "" : c.preferred[0]);
}

}
}
