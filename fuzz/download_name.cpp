#include "shell/desktop/download_name.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_targets.h"

#include <string>

namespace orbelwick::fuzz {

namespace {

// The characters no download name may hold, written out here on their own so that the
// target does not check the function against itself: controls, and the invisible format
// characters (bidirectional marks, embeddings, overrides and isolates, zero-width ones).
bool is_forbidden(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F)
        || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F)
        || c == 0xFEFF || c == '/' || c == '\\';
}

// The scalars of well-formed UTF-8 text.
std::u32string scalars_of(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto const byte = static_cast<unsigned char>(text[i]);
        std::size_t const length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t value = length == 1 ? byte
            : length == 2            ? byte & 0x1F
            : length == 3            ? byte & 0x0F
                                     : byte & 0x07;
        for (std::size_t k = 1; k < length; ++k)
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(value);
        i += length;
    }
    return out;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}

int download_name(std::uint8_t const* data, std::size_t size)
{
    std::string_view const suggested = text_of(data, size);
    std::string const name = safe_download_name(suggested);

    fuzz_check(!name.empty(), "an empty name");
    fuzz_check(name.size() <= longest_download_name, "a name longer than the limit");
    fuzz_check(is_utf8(name), "a name that is not well-formed UTF-8");
    for (char32_t c : scalars_of(name))
        fuzz_check(!is_forbidden(c), "a name with a separator, a control or a format character");
    fuzz_check(name.front() != '.' && !is_blank(name.front()), "a name that starts with a dot or a blank");
    fuzz_check(!is_blank(name.back()), "a name that ends with a blank");
    fuzz_check(safe_download_name(name) == name, "a safe name that is made safe differently again");

    // A name that needs nothing done is kept as it is.
    bool plain = !suggested.empty() && suggested.size() <= longest_download_name && is_utf8(suggested)
        && suggested.front() != '.' && !is_blank(suggested.front()) && !is_blank(suggested.back());
    if (plain) {
        for (char32_t c : scalars_of(suggested))
            plain = plain && !is_forbidden(c);
    }
    if (plain)
        fuzz_check(name == suggested, "a plain name was changed");

    for (unsigned number : { 1u, 9999u }) {
        std::string const numbered = numbered_download_name(name, number);
        fuzz_check(is_utf8(numbered), "a numbered name that is not well-formed UTF-8");
        fuzz_check(numbered.size() == name.size() + 3 + std::to_string(number).size(),
            "a numbered name that is more than the name and its number");
        fuzz_check(numbered.find_first_of("/\\") == std::string::npos, "a numbered name with a separator");
    }
    return 0;
}

}
