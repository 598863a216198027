/*
 * Checks how a suggested download name is turned into a plain file name, how such a name is
 * numbered, and which names Windows keeps for devices. safe_download_name is tested with a table
 * of suggestions, with each single byte and with names over the length limit; the last two also
 * pass a result back in, since a name already made safe must come out the same.
 * numbered_download_name and is_reserved_device_name are separate functions with tables of their
 * own.
 */
#include "shell/desktop/download_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orbelwick {
namespace {

// Views rather than C strings, because one suggestion holds a NUL byte, and a plain char pointer
// would end the text there.
struct NameCase {
    std::string_view suggested;
    std::string_view safe;
};

using namespace std::string_view_literals;

// clang-format off
constexpr NameCase name_cases[] = {
    { "report.pdf",                  "report.pdf" },
    { "Rapport de présence.pdf",     "Rapport de présence.pdf" },
    { "تقرير الحضور.xlsx",           "تقرير الحضور.xlsx" },
    // Paths of either kind leave only their last component.
    { "../../x",                     "x" },
    { "/etc/passwd",                 "passwd" },
    { "..\\..\\Windows\\win.ini",    "win.ini" },
    { "C:\\Users\\me\\a.txt",        "a.txt" },
    { "a/b\\c/d.txt",                "d.txt" },
    { "dir/",                        "download" },
    // No hidden files, no dot-only names, no empty name.
    { ".bashrc",                     "bashrc" },
    { "...profile",                  "profile" },
    { "",                            "download" },
    { ".",                           "download" },
    { "..",                          "download" },
    { "....",                        "download" },
    { "/",                           "download" },
    { "../..",                       "download" },
    { " . hidden",                   "hidden" },
    { "  spaced name.txt  ",         "spaced name.txt" },
    // Control characters go; invalid UTF-8 becomes "_".
    { "bad\nname\r.txt",             "badname.txt" },
    { "tab\there.txt",               "tabhere.txt" },
    { "bell\x07\x7f.txt",            "bell.txt" },
    { "nul\0inside.txt"sv,           "nulinside.txt" },
    { "\x1b[31mred.txt",             "[31mred.txt" },
    { "latin1-\xe9t\xe9.txt",        "latin1-_t_.txt" },
    { "overlong-\xc0\xaf.txt",       "overlong-__.txt" },
    { "surrogate-\xed\xa0\x80.txt",  "surrogate-___.txt" },
    { "cut-\xe2\x82",                "cut-__" },
    // Invisible format characters go, above all those that reorder what follows.
    { "invoice\u202Efdp.exe",            "invoicefdp.exe" },
    { "\u202Bright\u202C-to-left.txt",   "right-to-left.txt" },
    { "a\u202Ab\u202Dc\u202E.txt",        "abc.txt" },
    { "\u2066isolate\u2067d\u2068\u2069.txt", "isolated.txt" },
    { "zero\u200Bwidth\u200C\u200D.txt",  "zerowidth.txt" },
    { "marks\u200E\u200F\u061C.txt",      "marks.txt" },
    { "\uFEFFbom.txt",                   "bom.txt" },
    { "joiner\u2060.txt",                "joiner.txt" },
    { "line\u2028para\u2029.txt",        "linepara.txt" },
    { "c1-\u0085\u009B.txt",             "c1-.txt" },
    { "\u202E.bashrc",                   "bashrc" },
    { "\u200B",                          "download" },
    { "تقرير\u200F.pdf",                 "تقرير.pdf" },
    { "dots.inside.name.tar.gz",     "dots.inside.name.tar.gz" },
    { "trailing.",                   "trailing." },
};
// clang-format on

TEST(DownloadName, SafeNamesFromSuggestions)
{
    for (auto const& c : name_cases) {
        SCOPED_TRACE(std::string(c.suggested));
        EXPECT_EQ(safe_download_name(c.suggested), c.safe);
    }
}

TEST(DownloadName, EveryByteValueAloneGivesAPlainName)
{
    // All 256 values are covered: a letter comes back as it is, a slash or dot leaves nothing and
    // gives "download", and a byte of 0x80 or above is not valid UTF-8 alone and gives "_".
    for (int value = 0; value < 256; ++value) {
        std::string const suggested(1, static_cast<char>(value));
        std::string const safe = safe_download_name(suggested);
        SCOPED_TRACE(value);
        ASSERT_FALSE(safe.empty());
        EXPECT_EQ(safe.find_first_of("/\\"), std::string::npos);
        EXPECT_NE(safe.front(), '.');
        // As unsigned char, bytes from 0x80 up compare as 128 to 255; as a signed char they would
        // be negative and fail the first comparison.
        for (unsigned char c : safe)
            EXPECT_TRUE(c >= 0x20 && c != 0x7F);
        EXPECT_EQ(safe_download_name(safe), safe);
    }
}

TEST(DownloadName, LongNamesAreCutKeepingTheExtensionAndWholeCharacters)
{
    std::string const long_ascii = std::string(300, 'a') + ".pdf";
    std::string const cut = safe_download_name(long_ascii);
    EXPECT_EQ(cut.size(), longest_download_name);
    // The extension counts within the limit: its 4 bytes come off the run of letters, not on top
    // of it.
    EXPECT_EQ(cut, std::string(longest_download_name - 4, 'a') + ".pdf");

    // Two-byte characters with the limit falling inside one of them.
    std::string arabic;
    // Each letter takes two bytes, so the finished name is 1 + 300 + 4 = 305 bytes long. The
    // single-byte "x" put in front moves the letters to odd offsets.
    for (int i = 0; i < 150; ++i)
        arabic += "ب";
    arabic = "x" + arabic + ".txt";
    std::string const cut_arabic = safe_download_name(arabic);
    // At most, not exactly: a letter that does not fit whole is left out, which can leave the name
    // a byte short.
    EXPECT_LE(cut_arabic.size(), longest_download_name);
    EXPECT_TRUE(cut_arabic.ends_with("ب.txt"));
    // Half a letter would be turned into "_" by a second pass, so an unchanged result shows that
    // the cut fell between characters.
    EXPECT_EQ(safe_download_name(cut_arabic), cut_arabic) << "a cut name is still well-formed UTF-8";

    // An "extension" too long to be one is cut like the rest.
    std::string const long_extension = "a." + std::string(300, 'b');
    EXPECT_EQ(safe_download_name(long_extension).size(), longest_download_name);

    std::string const exactly = std::string(longest_download_name, 'c');
    EXPECT_EQ(safe_download_name(exactly), exactly);
}

TEST(DownloadName, NumberedAlternatives)
{
    // The number goes before the last dot, so "archive.tar.gz" becomes "archive.tar (2).gz". A
    // name whose only dot comes first has no extension and gets the number at its end. Number 0
    // leaves the name unchanged.
    struct Case {
        std::string_view name;
        unsigned number;
        std::string_view numbered;
    };
    // clang-format off
    constexpr Case cases[] = {
        { "report.pdf",     0,  "report.pdf" },
        { "report.pdf",     1,  "report (1).pdf" },
        { "report.pdf",     12, "report (12).pdf" },
        { "archive.tar.gz", 2,  "archive.tar (2).gz" },
        { "README",         1,  "README (1)" },
        { "download",       3,  "download (3)" },
        { ".hidden",        1,  ".hidden (1)" },
    };
    // clang-format on
    for (auto const& c : cases)
        EXPECT_EQ(numbered_download_name(c.name, c.number), c.numbered) << c.name << " " << c.number;
}

TEST(DownloadName, WindowsDeviceNames)
{
    // The part before the first dot decides, in capitals or not and without trailing spaces:
    // "Aux.tar.gz" counts as AUX and "prn .log" as PRN. COM and LPT need exactly one digit after
    // them, plain or superscript 1 to 3, so "COM10" is free. The superscripts are written as their
    // UTF-8 bytes.
    struct Case {
        std::string_view name;
        bool reserved;
    };
    // clang-format off
    constexpr Case cases[] = {
        { "CON",            true },
        { "nul.txt",        true },
        { "Aux.tar.gz",     true },
        { "prn .log",       true },
        { "COM0",           true },
        { "lpt0.bin",       true },
        { "COM9",           true },
        { "LPT5.txt",       true },
        { "COM\xC2\xB9",     true },   // COM with superscript one
        { "lpt\xC2\xB2.doc", true },   // LPT with superscript two
        { "Com\xC2\xB3",     true },   // superscript three
        { "COM\xE2\x81\xB4", false },  // superscript four is no port
        { "COM10",          false },
        { "COM",            false },
        { "LPTX",           false },
        { "console.txt",    false },
        { "nul_report.txt", false },
        { "my com1.txt",    false },
        { ".nul",           false },
        { "",               false },
    };
    // clang-format on
    for (Case const& c : cases)
        EXPECT_EQ(is_reserved_device_name(c.name), c.reserved) << c.name;
}

}
}
