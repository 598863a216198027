#include "shell/desktop/accept_language.h"

#include "shell/desktop/ui_text.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace orbelwick {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The tag for one entry, in the usual case (language lower, script title, region upper);
// nothing when it is not a language.
std::optional<std::string> tag_of(std::string_view entry)
{
    entry = entry.substr(0, std::min(entry.find('.'), entry.find('@')));
    if (entry == "C" || entry == "POSIX")
        return "en";
    std::string tag;
    std::size_t index = 0;
    while (true) {
        std::size_t const end = std::min(entry.find_first_of("_-"), entry.size());
        std::string_view const part = entry.substr(0, end);
        bool const letters = std::all_of(part.begin(), part.end(), is_letter);
        bool const alphanumeric
            = std::all_of(part.begin(), part.end(), [](char c) { return is_letter(c) || is_digit(c); });
        if (index == 0) {
            if (part.size() < 2 || part.size() > 3 || !letters)
                return std::nullopt;
            for (char c : part)
                tag += lower(c);
        } else {
            if (part.empty() || part.size() > 8 || !alphanumeric)
                return std::nullopt;
            tag += '-';
            for (std::size_t i = 0; i < part.size(); ++i) {
                bool const region = part.size() == 2 && letters;
                bool const script_head = part.size() == 4 && letters && i == 0;
                tag += region || script_head ? upper(part[i]) : lower(part[i]);
            }
        }
        ++index;
        if (end == entry.size())
            return tag;
        entry.remove_prefix(end + 1);
    }
}

void add(std::vector<std::string>& tags, std::string tag)
{
    if (std::find(tags.begin(), tags.end(), tag) == tags.end())
        tags.push_back(std::move(tag));
}

}

std::vector<std::string> accept_languages(std::span<std::string const> preferred)
{
    std::vector<std::string> tags;
    for (std::string const& entry : preferred) {
        std::optional<std::string> const tag = tag_of(entry);
        if (!tag)
            continue;
        add(tags, *tag);
        if (std::size_t const dash = tag->find('-'); dash != std::string::npos)
            add(tags, tag->substr(0, dash));
    }
    // Then the program's own two languages, its language for this user first.
    bool const arabic = ui_language_for(tags) == UiLanguage::Arabic;
    add(tags, arabic ? "ar" : "en");
    add(tags, arabic ? "en" : "ar");
    return tags;
}

}
