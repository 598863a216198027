#include "content/content_type.h"
#include "content/mime_sniff.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace orbelwick {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

std::span<std::uint8_t const> bytes(std::string_view text)
{
    return { reinterpret_cast<std::uint8_t const*>(text.data()), text.size() };
}

std::optional<std::string> sniff(std::string_view text)
{
    auto const type = sniff_mime_type(bytes(text));
    return type ? std::optional<std::string>(std::string(*type)) : std::nullopt;
}

constexpr std::string_view html_patterns[] = {
    "<!DOCTYPE HTML",
    "<HTML",
    "<HEAD",
    "<SCRIPT",
    "<IFRAME",
    "<H1",
    "<DIV",
    "<FONT",
    "<TABLE",
    "<A",
    "<STYLE",
    "<TITLE",
    "<B",
    "<BODY",
    "<BR",
    "<P",
    "<!--",
};

TEST(MimeSniff, EveryHtmlPatternInAnyCaseAfterAnyWhitespaceWithATerminator)
{
    for (std::string_view pattern : html_patterns) {
        std::string lower(pattern);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string mixed(pattern);
        for (std::size_t i = 0; i < mixed.size(); i += 2)
            mixed[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(mixed[i])));
        for (std::string const& form : { std::string(pattern), lower, mixed }) {
            for (std::string_view lead : { ""sv, " "sv, "\t\n\x0C\r "sv }) {
                std::string const body = std::string(lead) + form;
                EXPECT_EQ(sniff(body + ">"), "text/html") << body;
                EXPECT_EQ(sniff(body + " x"), "text/html") << body;
                // The byte after the pattern must exist and be a space or ">".
                EXPECT_NE(sniff(body), "text/html") << body;
                EXPECT_NE(sniff(body + "x"), "text/html") << body;
                EXPECT_NE(sniff(body + "\n"), "text/html") << body;
            }
        }
    }
}

TEST(MimeSniff, HtmlPatternsNeedTheirLeadingBytes)
{
    EXPECT_NE(sniff("x<html>"), "text/html");
    EXPECT_NE(sniff("\v<html>"), "text/html"); // vertical tab is not whitespace here
    EXPECT_EQ(sniff("<!doctype html>\n<html>"), "text/html");
    EXPECT_EQ(sniff("<!---->"), std::nullopt);
    EXPECT_EQ(sniff("<!-- comment -->"), "text/html");
}

TEST(MimeSniff, Signatures)
{
    struct Case {
        std::string_view body;
        std::optional<std::string_view> type;
    };
    std::string const mp4 = "\x00\x00\x00\x18"
                            "ftypisom\x00\x00\x02\x00isommp41"s;
    std::string const mp4_in_brands = "\x00\x00\x00\x14"
                                      "ftypisom\x00\x00\x02\x00mp42"s;
    std::string const not_mp4_brand = "\x00\x00\x00\x14"
                                      "ftypqt  \x00\x00\x02\x00qt  "s;
    std::string const webm = "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\xF7\x81\x01\x42\x82\x84webm"s;
    std::string const matroska = "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\xF7\x81\x01\x42\x82\x88matroska"s;
    Case const cases[] = {
        { "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR"sv, "image/png" },
        { "\xFF\xD8\xFF\xE0\x00\x10JFIF"sv, "image/jpeg" },
        { "GIF87a\x01\x00"sv, "image/gif" },
        { "GIF89a\x01\x00"sv, "image/gif" },
        { "RIFF\x24\x00\x00\x00WEBPVP8 "sv, "image/webp" },
        { "\x00\x00\x01\x00\x01\x00\x10\x10"sv, "image/vnd.microsoft.icon" },
        { "BM\x36\x00\x00\x00"sv, "image/bmp" },
        { "II*\x00\x08\x00"sv, "image/tiff" },
        { "%PDF-1.7\n"sv, "application/pdf" },
        { "%!PS-Adobe-3.0"sv, "application/postscript" },
        { "PK\x03\x04\x14\x00"sv, "application/zip" },
        { "\x1F\x8B\x08\x00"sv, "application/gzip" },
        { "Rar!\x1A\x07\x00"sv, "application/vnd.rar" },
        { "7z\xBC\xAF\x27\x1C\x00\x04"sv, "application/x-7z-compressed" },
        { "\xFD"
          "7zXZ\x00\x00"sv,
            "application/x-xz" },
        { "BZh91AY"sv, "application/x-bzip2" },
        { "\x28\xB5\x2F\xFD\x00"sv, "application/zstd" },
        { mp4, "video/mp4" },
        { mp4_in_brands, "video/mp4" },
        { not_mp4_brand, std::nullopt },
        { webm, "video/webm" },
        { matroska, std::nullopt },
        { "ID3\x04\x00"sv, "audio/mpeg" },
        { "OggS\x00\x02"sv, "application/ogg" },
        { "RIFF\x24\x00\x00\x00WAVEfmt "sv, "audio/wave" },
        { "RIFF\x24\x00\x00\x00"
          "AVI LIST"sv,
            "video/avi" },
        { "fLaC\x00\x00"sv, "audio/flac" },
        { "MThd\x00\x00\x00\x06\x00\x01"sv, "audio/midi" },
        { "wOFF\x00\x01\x00\x00"sv, "font/woff" },
        { "wOF2\x00\x01\x00\x00"sv, "font/woff2" },
        { "\x00\x01\x00\x00\x00\x10"sv, "font/ttf" },
        { "OTTO\x00\x0A"sv, "font/otf" },
        { "\x00"
          "asm\x01\x00\x00\x00"sv,
            "application/wasm" },
        { "\x7F"
          "ELF\x02\x01"sv,
            "application/x-elf" },
        { "MZ\x90\x00"sv, "application/vnd.microsoft.portable-executable" },
        { "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "application/x-ole-storage" },
        { "  <?xml version=\"1.0\"?>"sv, "text/xml" },
        { "#!/bin/sh\necho hi\n"sv, "text/x-shellscript" },
        { "{\\rtf1\\ansi"sv, "application/rtf" },
        { "\xEF\xBB\xBFhello"sv, "text/plain" },
        { "\xFE\xFF\x00h"sv, "text/plain" },
        { "plain words"sv, std::nullopt },
        { ""sv, std::nullopt },
        { "\x89PNG"sv, std::nullopt }, // too short for its signature
        { "RIFF\x24\x00\x00\x00WEBP"sv, std::nullopt },
    };
    for (auto const& c : cases) {
        auto const type = sniff_mime_type(bytes(c.body));
        EXPECT_EQ(type, c.type) << testing::PrintToString(std::string(c.body));
    }
}

TEST(MimeSniff, MalformedMediaHeadersNeverReadPastTheBody)
{
    // Every prefix of the MP4 and WebM headers, and a box size that claims more than there is.
    std::string const mp4 = "\x00\x00\x00\x18"
                            "ftypisom\x00\x00\x02\x00isommp41"s;
    std::string const webm = "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\xF7\x81\x01\x42\x82\x84webm"s;
    for (std::string const& full : { mp4, webm }) {
        for (std::size_t n = 0; n < full.size(); ++n) {
            std::vector<std::uint8_t> const prefix(
                full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            auto const type = sniff_mime_type(prefix);
            EXPECT_TRUE(!type || (*type != "video/mp4" && *type != "video/webm")) << n;
        }
    }
    EXPECT_EQ(sniff("\xFF\xFF\xFF\xFC"
                    "ftypmp42\x00\x00\x00\x00"sv),
        std::nullopt);
    EXPECT_EQ(sniff("\x1A\x45\xDF\xA3\x42\x82\x01"sv), std::nullopt);
}

TEST(ContentType, ExtensionTable)
{
    struct Case {
        std::string_view extension;
        std::string_view type;
    };
    Case const cases[] = {
        { "bin", "application/octet-stream" },
        { "css", "text/css" },
        { "less", "text/css" },
        { "sass", "text/css" },
        { "styl", "text/css" },
        { "csv", "text/csv" },
        { "html", "text/html" },
        { "ico", "image/vnd.microsoft.icon" },
        { "js", "text/javascript" },
        { "mjs", "text/javascript" },
        { "json", "application/json" },
        { "jsonld", "application/ld+json" },
        { "mp4", "video/mp4" },
        { "rtf", "application/rtf" },
        { "svg", "image/svg+xml" },
        { "txt", "text/plain" },
        // Case-sensitive; anything else is HTML.
        { "JS", "text/html" },
        { "png", "text/html" },
        { "", "text/html" },
        { "htm", "text/html" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(content_type_of_extension(c.extension), c.type) << c.extension;
}

TEST(ContentType, SignatureBeforeExtensionExceptForSvg)
{
    std::string_view const page = "<!DOCTYPE html>\n<html>";
    std::string_view const png = "\x89PNG\r\n\x1A\n...."sv;
    std::string_view const text = "just text";
    struct Case {
        std::string_view body;
        std::string_view path;
        std::string_view type;
    };
    Case const cases[] = {
        { page, "favicon.ico", "text/html" },
        { page, "app.js", "text/html" },
        { page, "logo.svg", "image/svg+xml" },
        { page, "a/b.c/logo.svg", "image/svg+xml" },
        { png, "logo.svg", "image/svg+xml" },
        { png, "style.css", "image/png" },
        { text, "style.css", "text/css" },
        { text, "notes.txt", "text/plain" },
        { text, "login", "text/html" },
        { text, "a.b/c", "text/html" }, // the extension is "b/c"
        { text, "archive.tar.json", "application/json" },
        // A byte-order mark sniffs as text/plain, which leaves the decision to the extension.
        { "\xEF\xBB\xBF{}"sv, "data.json", "application/json" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(content_type_for(bytes(c.body), c.path), c.type) << c.path;
}

}
}
