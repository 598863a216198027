#include "shell/desktop/retry_after.h"

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace orbelwick {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// A run of 1 to `max_digits` digits as a number.
std::optional<long long> number_of(std::string_view text, std::size_t max_digits)
{
    if (text.empty() || text.size() > max_digits)
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (!is_digit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<unsigned> month_of(std::string_view name)
{
    static constexpr std::array<std::string_view, 12> months
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    for (unsigned i = 0; i < months.size(); ++i) {
        if (name == months[i])
            return i + 1;
    }
    return std::nullopt;
}

// "hh:mm:ss" as seconds into the day.
std::optional<long long> time_of_day(std::string_view text)
{
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    auto const hours = number_of(text.substr(0, 2), 2);
    auto const minutes = number_of(text.substr(3, 2), 2);
    auto const secs = number_of(text.substr(6, 2), 2);
    if (!hours || !minutes || !secs || *hours > 23 || *minutes > 59 || *secs > 60)
        return std::nullopt;
    return *hours * 3600 + *minutes * 60 + *secs;
}

// The words of a date: separated by spaces, with the comma after the day name and the
// dashes of the RFC 850 form taken as separators too.
std::vector<std::string_view> words_of(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        bool const separator = i == text.size() || is_space(text[i]) || text[i] == ',' || text[i] == '-';
        if (!separator)
            continue;
        if (i > start)
            words.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return words;
}

// An HTTP-date as a point in time.
std::optional<std::chrono::system_clock::time_point> http_date(std::string_view text)
{
    std::vector<std::string_view> const words = words_of(text);
    // The day name comes first in every form; the date says the day by itself.
    if (words.size() < 5)
        return std::nullopt;
    std::optional<long long> day, year, seconds_into_day;
    std::optional<unsigned> month;
    if (words.size() == 5 && month_of(words[1])) {
        // asctime: "Sun Nov  6 08:49:37 1994".
        month = month_of(words[1]);
        day = number_of(words[2], 2);
        seconds_into_day = time_of_day(words[3]);
        year = number_of(words[4], 4);
        if (words[4].size() != 4)
            return std::nullopt;
    } else if (words.size() == 6 && words[5] == "GMT") {
        // IMF-fixdate "Sun, 06 Nov 1994 08:49:37 GMT", or RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT".
        day = number_of(words[1], 2);
        month = month_of(words[2]);
        seconds_into_day = time_of_day(words[4]);
        if (words[3].size() == 4) {
            year = number_of(words[3], 4);
        } else if (words[3].size() == 2) {
            // A two-digit year more than 50 years ahead is in the past century (RFC 9110).
            year = number_of(words[3], 2);
            if (year)
                *year += *year < 70 ? 2000 : 1900;
        }
    } else {
        return std::nullopt;
    }
    if (!day || !month || !year || !seconds_into_day)
        return std::nullopt;
    std::chrono::year_month_day const date { std::chrono::year(static_cast<int>(*year)),
        std::chrono::month(*month), std::chrono::day(static_cast<unsigned>(*day)) };
    if (!date.ok())
        return std::nullopt;
    return std::chrono::sys_days(date) + std::chrono::seconds(*seconds_into_day);
}

}

std::optional<std::chrono::seconds> retry_after_wait(
    std::string_view header_value, std::chrono::system_clock::time_point now)
{
    std::string_view const value = trimmed(header_value);
    if (!value.empty() && is_digit(value.front())) {
        // delta-seconds; a number too long to hold is as good as forever.
        if (auto const seconds = number_of(value, 12))
            return std::chrono::seconds(*seconds);
        bool all_digits = true;
        for (char c : value)
            all_digits = all_digits && is_digit(c);
        if (all_digits)
            return std::chrono::seconds(std::numeric_limits<long long>::max() / 2);
        // A date never starts with a digit; this is neither.
        return std::nullopt;
    }
    std::optional<std::chrono::system_clock::time_point> const when = http_date(value);
    if (!when)
        return std::nullopt;
    if (*when <= now)
        return std::chrono::seconds(0);
    return std::chrono::ceil<std::chrono::seconds>(*when - now);
}

}
