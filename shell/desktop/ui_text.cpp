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
    .page_stopped = "The page stopped unexpectedly.",
    .page_stopped_repeatedly = "It stopped several times in a short while, so it is not loaded again by itself.",
    .page_unresponsive_question = "This page is not responding.",
    .page_unresponsive_detail = "You can wait for it to respond, or reload it.",
    .wait = "Wait",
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
    .page_stopped = "توقّفت الصفحة بشكل غير متوقّع.",
    .page_stopped_repeatedly = "توقّفت عدة مرات خلال وقت قصير، لذا لن يُعاد تحميلها تلقائيًا.",
    .page_unresponsive_question = "هذه الصفحة لا تستجيب.",
    .page_unresponsive_detail = "يمكنك انتظار استجابتها أو إعادة تحميلها.",
    .wait = "انتظار",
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
