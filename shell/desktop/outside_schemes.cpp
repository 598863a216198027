/*
 * Sorts an address by the text before its first colon and builds the messages that go with the
 * result. Both scheme_handling() and refused_scheme_line() start from scheme_of(), whose empty
 * result stands for text without a usable scheme. No state is kept, so the functions may be called
 * in any order.
 */
#include "shell/desktop/outside_schemes.h"

#include <array>

namespace orbelwick {

namespace {

// The longest address a question shows.
constexpr std::size_t longest_address = 200;

bool is_scheme_char(char c, bool first)
{
    bool const letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return first ? letter : letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

std::string lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

}

std::string scheme_of(std::string_view url)
{
    std::size_t const colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    // Checking every character before the colon keeps a colon further on from passing as a
    // scheme's end: "/a:b" fails at "/" and gives an empty result.
    for (std::size_t i = 0; i < colon; ++i) {
        if (!is_scheme_char(url[i], i == 0))
            return {};
    }
    return lower(url.substr(0, colon));
}

SchemeHandling scheme_handling(std::string_view url, std::string_view app_scheme)
{
    std::string const scheme = scheme_of(url);
    if (scheme.empty())
        return SchemeHandling::Refuse;
    constexpr std::array<std::string_view, 4> shown { "http", "https", "blob", "data" };
    for (std::string_view const candidate : shown) {
        if (scheme == candidate)
            return SchemeHandling::Show;
    }
    if (!app_scheme.empty() && scheme == lower(app_scheme))
        return SchemeHandling::Show;
    if (scheme == "about") {
        // The 6 is the length of "about:", which the matched scheme guarantees is there. For
        // "about:blank#top" the "#" is at 11, so 5 characters, "blank", are compared; with no "?"
        // or "#" the oversized count just runs to the end.
        std::string const page = lower(url.substr(6, url.find_first_of("?#", 6) - 6));
        return page == "blank" || page == "srcdoc" ? SchemeHandling::Show : SchemeHandling::Refuse;
    }
    if (scheme == "mailto" || scheme == "tel")
        return SchemeHandling::AskToOpen;
    return SchemeHandling::Refuse;
}

OutsideQuestion outside_question(UiTexts const& texts, std::string_view program, std::string_view address)
{
    std::string shown(address.substr(0, longest_address));
    if (address.size() > longest_address)
        shown += "…";
    std::string const name = isolated(program);
    return OutsideQuestion {
        .question = fill_in(texts.outside_question, { { "program", name } }),
        .detail = fill_in(texts.outside_detail, { { "address", isolated(shown) }, { "program", name } }),
    };
}

std::string refused_scheme_line(UiTexts const& texts, std::string_view url)
{
    std::string const scheme = scheme_of(url);
    std::string const shown = isolated((scheme.empty() ? std::string("?") : scheme.substr(0, 40)) + ":");
    // The empty app scheme does no harm, since only mailto: and tel: can give AskToOpen.
    if (scheme_handling(url, {}) == SchemeHandling::AskToOpen)
        return fill_in(texts.outside_no_program, { { "scheme", shown } });
    return fill_in(texts.outside_refused, { { "scheme", shown } });
}

}
