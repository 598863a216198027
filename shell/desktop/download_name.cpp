#include "shell/desktop/download_name.h"

#include "base/ascii_case.h"
#include "base/utf8.h"

namespace orbelwick {

namespace {

constexpr std::string_view fallback_name = "download";
// An extension up to this long (with its dot) is kept when a long name is cut.
constexpr std::size_t longest_kept_extension = 16;

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// Characters a name loses: controls, and the invisible format characters that change how
// the rest of a name reads, above all the bidirectional ones ("invoice\u202Efdp.exe" shows
// as "invoiceexe.pdf").
constexpr CodePointRange dropped_characters[] = {
    { 0x0000, 0x001F }, // C0 controls
    { 0x007F, 0x009F }, // DEL and C1 controls
    { 0x061C, 0x061C }, // Arabic letter mark
    { 0x200B, 0x200F }, // zero-width space, joiners, left-to-right and right-to-left marks
    { 0x2028, 0x2029 }, // line and paragraph separators
    { 0x202A, 0x202E }, // bidirectional embeddings and overrides
    { 0x2060, 0x2064 }, // word joiner and invisible operators
    { 0x2066, 0x206F }, // bidirectional isolates and deprecated format characters
    { 0xFEFF, 0xFEFF }, // zero-width no-break space (byte order mark)
};

bool is_dropped(char32_t code_point)
{
    for (auto const& range : dropped_characters) {
        if (code_point >= range.first && code_point <= range.last)
            return true;
    }
    return false;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The longest prefix of `text` (well-formed UTF-8) of at most `limit` bytes that ends on a
// character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

}

std::string safe_download_name(std::string_view suggested)
{
    // Only the last path component, whichever separator the sender used.
    if (auto const slash = suggested.find_last_of("/\\"); slash != std::string_view::npos)
        suggested.remove_prefix(slash + 1);

    std::string name;
    name.reserve(suggested.size());
    while (!suggested.empty()) {
        Utf8Sequence const sequence = decode_utf8(suggested);
        if (!sequence.well_formed) {
            // One mark per byte that is no text.
            name.push_back('_');
            suggested.remove_prefix(1);
            continue;
        }
        if (!is_dropped(sequence.code_point))
            name.append(suggested.substr(0, sequence.length));
        suggested.remove_prefix(sequence.length);
    }

    // No hidden files, no names that are only dots, no blanks around the name.
    std::size_t first = 0;
    while (first < name.size() && (name[first] == '.' || is_blank(name[first])))
        ++first;
    name.erase(0, first);
    while (!name.empty() && is_blank(name.back()))
        name.pop_back();
    if (name.empty())
        return std::string(fallback_name);

    if (name.size() > longest_download_name) {
        std::string_view const whole = name;
        std::string_view extension;
        if (auto const dot = whole.rfind('.');
            dot != std::string_view::npos && dot > 0 && whole.size() - dot <= longest_kept_extension)
            extension = whole.substr(dot);
        std::string_view const stem = whole.substr(0, whole.size() - extension.size());
        std::string cut(utf8_prefix(stem, longest_download_name - extension.size()));
        while (!cut.empty() && is_blank(cut.back()))
            cut.pop_back();
        cut.append(extension);
        return cut;
    }
    return name;
}

std::string numbered_download_name(std::string_view name, unsigned number)
{
    if (number == 0)
        return std::string(name);
    std::string const suffix = " (" + std::to_string(number) + ")";
    auto const dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string(name) + suffix;
    return std::string(name.substr(0, dot)) + suffix + std::string(name.substr(dot));
}

bool is_reserved_device_name(std::string_view name)
{
    // The part before the first dot decides ("nul.txt" is NUL too).
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = ascii_lower(c);
    for (std::string_view reserved : { "con", "prn", "aux", "nul" }) {
        if (stem == reserved)
            return true;
    }
    std::string_view const port = std::string_view(stem).substr(0, 3);
    if (port != "com" && port != "lpt")
        return false;
    std::string_view const number = std::string_view(stem).substr(3);
    // A digit, or a superscript one, two or three (U+00B9, U+00B2, U+00B3 in UTF-8).
    if (number.size() == 1)
        return number[0] >= '0' && number[0] <= '9';
    for (std::string_view superscript : { "\xC2\xB9", "\xC2\xB2", "\xC2\xB3" }) {
        if (number == superscript)
            return true;
    }
    return false;
}

}
