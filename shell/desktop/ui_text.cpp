#include "shell/desktop/ui_text.h"

namespace orbelwick {

namespace {

// clang-format off
constexpr UiTexts english {
    .ok = "OK",
    .cancel = "Cancel",
    .leave_question = "Leave this page?",
    .leave_detail = "Changes you made may not be saved.",
    .stay = "Stay",
    .leave = "Leave",
    .back = "Back",
    .forward = "Forward",
    .reload = "Reload",
    .print = "Print…",
    .site_bar_label = "Another site",
    .site_bar_return = "Back to the app",
    .site_bar_close = "Close window",
    .find_placeholder = "Find in page",
    .find_previous = "Previous",
    .find_next = "Next",
    .find_close = "Close",
    .find_no_matches = "No matches",
    .find_one_match = "1 match",
    .find_matches = "Matches: ",
};

constexpr UiTexts arabic {
    .ok = "موافق",
    .cancel = "إلغاء",
    .leave_question = "هل تريد مغادرة هذه الصفحة؟",
    .leave_detail = "قد لا تُحفظ التغييرات التي أجريتها.",
    .stay = "البقاء",
    .leave = "المغادرة",
    .back = "رجوع",
    .forward = "تقدّم",
    .reload = "إعادة التحميل",
    .print = "طباعة…",
    .site_bar_label = "موقع آخر",
    .site_bar_return = "العودة إلى التطبيق",
    .site_bar_close = "إغلاق النافذة",
    .find_placeholder = "البحث في الصفحة",
    .find_previous = "السابق",
    .find_next = "التالي",
    .find_close = "إغلاق",
    .find_no_matches = "لا توجد نتائج",
    .find_one_match = "نتيجة واحدة",
    .find_matches = "عدد النتائج: ",
};
// clang-format on

// The language part of a locale name or language tag: "ar_EG.UTF-8" and "ar-SA" -> "ar".
std::string_view language_part(std::string_view entry)
{
    return entry.substr(0, entry.find_first_of("_-.@"));
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto const lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}

UiLanguage ui_language_for(std::span<std::string const> preferred_languages)
{
    for (std::string const& entry : preferred_languages) {
        std::string_view const language = language_part(entry);
        if (equals_ignoring_case(language, "ar"))
            return UiLanguage::Arabic;
        if (equals_ignoring_case(language, "en") || language == "C" || language == "POSIX")
            return UiLanguage::English;
    }
    return UiLanguage::English;
}

UiTexts const& ui_texts(UiLanguage language)
{
    switch (language) {
    case UiLanguage::English:
        return english;
    case UiLanguage::Arabic:
        return arabic;
    }
    return english;
}

std::string find_count_text(UiTexts const& texts, unsigned matches)
{
    if (matches == 0)
        return std::string(texts.find_no_matches);
    if (matches == 1)
        return std::string(texts.find_one_match);
    return std::string(texts.find_matches) + std::to_string(matches);
}

std::string page_dialog_title(std::string_view program_name, std::optional<std::string_view> other_site_host)
{
    std::string title(program_name);
    if (other_site_host && !other_site_host->empty()) {
        title += " — ";
        title += *other_site_host;
    }
    return title;
}

}
