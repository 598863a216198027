#include "content/mime_sniff.h"

#include <cstddef>

namespace orbelwick {

namespace {

using namespace std::string_view_literals;

enum class Leading {
    // The pattern must start at the first byte.
    Exact,
    // Tab, line feed, form feed, carriage return and space bytes before the pattern are skipped.
    SkipWhitespace,
};

enum class Case {
    Sensitive,
    // ASCII letters compare case-insensitively.
    AsciiInsensitive,
};

enum class Terminator {
    None,
    // The byte after the pattern must exist and be a space or ">" (a tag-terminating byte).
    TagTerminating,
};

struct Signature {
    std::string_view mime;
    std::string_view pattern;
    // Empty: every byte of the pattern counts. Otherwise a body byte matches when
    // (body & mask) == pattern, byte by byte.
    std::string_view mask;
    Leading leading;
    Case letter_case;
    Terminator terminator;
};

constexpr auto E = Leading::Exact;
constexpr auto W = Leading::SkipWhitespace;
constexpr auto S = Case::Sensitive;
constexpr auto I = Case::AsciiInsensitive;
constexpr auto N = Terminator::None;
constexpr auto T = Terminator::TagTerminating;

// WHATWG MIME Sniffing sections 6.1 (images), 6.2 (audio and video), 6.3 (fonts), 6.4
// (archives) and 7.1 (HTML, XML, PDF, PostScript, byte-order marks), plus the usual published
// signatures of further kinds.
// clang-format off
constexpr Signature signatures[] = {
    // HTML (WHATWG 7.1): the pattern list, after leading whitespace, case-insensitive, each
    // followed by a tag-terminating byte.
    { "text/html", "<!DOCTYPE HTML", {}, W, I, T },
    { "text/html", "<HTML", {}, W, I, T },
    { "text/html", "<HEAD", {}, W, I, T },
    { "text/html", "<SCRIPT", {}, W, I, T },
    { "text/html", "<IFRAME", {}, W, I, T },
    { "text/html", "<H1", {}, W, I, T },
    { "text/html", "<DIV", {}, W, I, T },
    { "text/html", "<FONT", {}, W, I, T },
    { "text/html", "<TABLE", {}, W, I, T },
    { "text/html", "<A", {}, W, I, T },
    { "text/html", "<STYLE", {}, W, I, T },
    { "text/html", "<TITLE", {}, W, I, T },
    { "text/html", "<B", {}, W, I, T },
    { "text/html", "<BODY", {}, W, I, T },
    { "text/html", "<BR", {}, W, I, T },
    { "text/html", "<P", {}, W, I, T },
    { "text/html", "<!--", {}, W, I, T },
    // Other text kinds (WHATWG 7.1).
    { "text/xml", "<?xml", {}, W, S, N },
    { "application/pdf", "%PDF-", {}, E, S, N },
    { "application/postscript", "%!PS-Adobe-", {}, E, S, N },
    { "text/plain", "\xFE\xFF", {}, E, S, N },
    { "text/plain", "\xFF\xFE", {}, E, S, N },
    { "text/plain", "\xEF\xBB\xBF", {}, E, S, N },
    { "application/rtf", "{\\rtf", {}, E, S, N },
    { "text/x-shellscript", "#!", {}, E, S, N },
    // Images (WHATWG 6.1, TIFF from its specification).
    { "image/vnd.microsoft.icon", "\x00\x00\x01\x00"sv, {}, E, S, N },
    { "image/bmp", "BM", {}, E, S, N },
    { "image/gif", "GIF87a", {}, E, S, N },
    { "image/gif", "GIF89a", {}, E, S, N },
    { "image/webp", "RIFF\x00\x00\x00\x00WEBPVP"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv, E, S, N },
    { "image/png", "\x89PNG\r\n\x1A\n", {}, E, S, N },
    { "image/jpeg", "\xFF\xD8\xFF", {}, E, S, N },
    { "image/tiff", "II*\x00"sv, {}, E, S, N },
    { "image/tiff", "MM\x00*"sv, {}, E, S, N },
    // Audio and video (WHATWG 6.2; MP4 and WebM have algorithms of their own below).
    { "audio/aiff", "FORM\x00\x00\x00\x00" "AIFF"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, E, S, N },
    { "audio/mpeg", "ID3", {}, E, S, N },
    { "application/ogg", "OggS\x00"sv, {}, E, S, N },
    { "audio/midi", "MThd\x00\x00\x00\x06"sv, {}, E, S, N },
    { "video/avi", "RIFF\x00\x00\x00\x00" "AVI "sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, E, S, N },
    { "audio/wave", "RIFF\x00\x00\x00\x00WAVE"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, E, S, N },
    { "audio/flac", "fLaC", {}, E, S, N },
    // Fonts (WHATWG 6.3, WOFF2 from its specification).
    { "font/ttf", "\x00\x01\x00\x00"sv, {}, E, S, N },
    { "font/otf", "OTTO", {}, E, S, N },
    { "font/collection", "ttcf", {}, E, S, N },
    { "font/woff", "wOFF", {}, E, S, N },
    { "font/woff2", "wOF2", {}, E, S, N },
    // Archives (WHATWG 6.4 and the formats' own specifications).
    { "application/gzip", "\x1F\x8B\x08", {}, E, S, N },
    { "application/zip", "PK\x03\x04", {}, E, S, N },
    { "application/vnd.rar", "Rar!\x1A\x07\x00"sv, {}, E, S, N },
    { "application/vnd.rar", "Rar!\x1A\x07\x01\x00"sv, {}, E, S, N },
    { "application/x-7z-compressed", "7z\xBC\xAF\x27\x1C", {}, E, S, N },
    { "application/x-bzip2", "BZh", {}, E, S, N },
    { "application/x-xz", "\xFD" "7zXZ\x00"sv, {}, E, S, N },
    { "application/zstd", "\x28\xB5\x2F\xFD", {}, E, S, N },
    // Office documents in the compound file format (.doc, .xls, .ppt).
    { "application/x-ole-storage", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", {}, E, S, N },
    // Executables and modules.
    { "application/wasm", "\x00" "asm"sv, {}, E, S, N },
    { "application/x-elf", "\x7F" "ELF", {}, E, S, N },
    { "application/vnd.microsoft.portable-executable", "MZ", {}, E, S, N },
};
// clang-format on

bool is_whitespace(std::uint8_t b) { return b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20; }

std::uint8_t ascii_upper(std::uint8_t b)
{
    return (b >= 'a' && b <= 'z') ? static_cast<std::uint8_t>(b - 32) : b;
}

bool matches(Signature const& signature, std::span<std::uint8_t const> body)
{
    std::size_t start = 0;
    if (signature.leading == Leading::SkipWhitespace) {
        while (start < body.size() && is_whitespace(body[start]))
            ++start;
    }
    std::string_view const pattern = signature.pattern;
    if (body.size() - start < pattern.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        std::uint8_t b = body[start + i];
        auto const p = static_cast<std::uint8_t>(pattern[i]);
        if (!signature.mask.empty())
            b &= static_cast<std::uint8_t>(signature.mask[i]);
        if (signature.letter_case == Case::AsciiInsensitive)
            b = ascii_upper(b);
        if (b != p)
            return false;
    }
    if (signature.terminator == Terminator::TagTerminating) {
        std::size_t const after = start + pattern.size();
        return after < body.size() && (body[after] == ' ' || body[after] == '>');
    }
    return true;
}

bool bytes_equal(std::span<std::uint8_t const> body, std::size_t at, std::string_view text)
{
    if (at > body.size() || body.size() - at < text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (body[at + i] != static_cast<std::uint8_t>(text[i]))
            return false;
    }
    return true;
}

// WHATWG MIME Sniffing 6.2.1, "signature for MP4".
bool is_mp4(std::span<std::uint8_t const> body)
{
    if (body.size() < 12)
        return false;
    std::size_t const box_size = (std::size_t { body[0] } << 24) | (std::size_t { body[1] } << 16)
        | (std::size_t { body[2] } << 8) | std::size_t { body[3] };
    if (body.size() < box_size || box_size % 4 != 0)
        return false;
    if (!bytes_equal(body, 4, "ftyp"))
        return false;
    if (bytes_equal(body, 8, "mp4"))
        return true;
    for (std::size_t read = 16; read < box_size; read += 4) {
        if (bytes_equal(body, read, "mp4"))
            return true;
    }
    return false;
}

// WHATWG MIME Sniffing 6.2.2, "signature for WebM": an EBML header whose DocType element
// (ID 0x4282), found within the first 38 bytes, reads "webm".
bool is_webm(std::span<std::uint8_t const> body)
{
    if (body.size() < 4 || !bytes_equal(body, 0, "\x1A\x45\xDF\xA3"))
        return false;
    std::size_t iter = 4;
    while (iter < body.size() && iter < 38) {
        if (body[iter] == 0x42 && iter + 1 < body.size() && body[iter + 1] == 0x82) {
            iter += 2;
            if (iter >= body.size())
                return false;
            // The element size is a variable-length integer; only its length matters here.
            std::uint8_t mask = 0x80;
            std::size_t number_size = 1;
            while (number_size < 8 && number_size < body.size() - iter && (body[iter] & mask) == 0) {
                mask >>= 1;
                ++number_size;
            }
            iter += number_size;
            if (iter + 4 > body.size())
                return false;
            return bytes_equal(body, iter, "webm");
        }
        ++iter;
    }
    return false;
}

}

std::optional<std::string_view> sniff_mime_type(std::span<std::uint8_t const> body)
{
    for (Signature const& signature : signatures) {
        if (matches(signature, body))
            return signature.mime;
    }
    if (is_mp4(body))
        return "video/mp4";
    if (is_webm(body))
        return "video/webm";
    return std::nullopt;
}

}
