#include "shell/desktop/ui_text.h"

#include "base/ascii_case.h"

#include <algorithm>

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
    .back = "_Back",
    .forward = "_Forward",
    .reload = "_Reload",
    .print = "_Print…",

    .cut = "Cu_t",
    .copy = "_Copy",
    .paste = "_Paste",
    .paste_as_plain_text = "Paste as Plain _Text",
    .delete_text = "_Delete",
    .select_all = "Select _All",
    .undo = "_Undo",
    .redo = "_Redo",
    .insert_emoji = "Insert _Emoji",
    .input_methods = "Input _Methods",
    .unicode_control = "Insert _Unicode Control Character",
    .no_guesses_found = "No Guesses Found",
    .ignore_spelling = "_Ignore Spelling",
    .learn_spelling = "_Learn Spelling",
    .ignore_grammar = "Ignore _Grammar",
    .copy_link = "Copy _Link",
    .copy_image = "Copy _Image",
    .choose_file = "Choose a File",
    .choose_files = "Choose Files",
    .open = "_Open",
    .downloads_notice = "Downloads",
    .downloaded = "Downloaded “{name}”",
    .download_failed = "Download failed: “{name}”",
    .download_failed_because = "Download failed: “{name}” ({reason})",
    .open_folder = "_Open folder",
    .close = "Close",
    .notice_keys = "F6: go to this notice · Esc: close it",
    .failure_connection = "the connection failed",
    .failure_stopped = "it was stopped",
    .failure_not_written = "the file could not be written",
    .failure_not_saved = "it could not be saved",
    .failure_bad_name = "the file name cannot be used",
    .failure_page_moved_on = "the page moved on before it could start",
    .download_question = "Download “{name}”?",
    .download_detail = "{site} wants to save the file “{name}” in your Downloads folder.",
    .download = "_Download",
    .sign_in_request = "{site} asks you to sign in.",
    .sign_in_realm = "The site says: “{realm}”",
    .sign_in_rejected = "The user name or password was not accepted.",
    .user_name = "_User name",
    .password = "_Password",
    .sign_in = "Sign _In",
    .device_question = "Allow {site} to use your {devices}?",
    .device_detail = "The site {site} asks to use your {devices}. Your answer is kept for this site until you choose "
        "Reset permissions in the page's menu.",
    .allow = "_Allow",
    .deny = "_Deny",
    .camera = "camera",
    .microphone = "microphone",
    .location = "location",
    .notifications = "notifications",
    .list_and = " and ",
    .list_comma = ", ",
    .page_content = "Page",
    .site_bar_label = "Another site",
    .site_bar_return = "Back to the app",
    .site_bar_close = "Close window",
    .loading = "Loading…",
    .find_placeholder = "Find in page",
    .find_previous = "Previous",
    .find_next = "Next",
    .find_close = "Close",
    .find_no_matches = "No matches",
    .find_one_match = "1 match",
    .find_matches = "Matches: ",
    .page_stopped = "The page stopped unexpectedly.",
    .page_stopped_repeatedly = "It stopped several times in a short while, so it is not loaded again by itself.",
    .page_unresponsive_question = "This page is not responding.",
    .page_unresponsive_detail = "You can wait for it to respond, or reload it.",
    .wait = "Wait",
    .outage_waiting = "The service is unavailable for now. The program will try again in {wait}.",
    .outage_trying = "The service is unavailable for now. Trying again now…",
    .try_now = "Try now",
    .slow_service = "The service is taking longer than usual",
    .slow_service_try_again = "Try again",
    .wait_seconds = "{n} s",
    .wait_minutes = "{n} min",

    .use_devices_title = "Use your {devices}",
    .show_notifications_title = "Show notifications",
    .notifications_question = "Allow {site} to show notifications?",
    .notifications_detail = "The site {site} asks to show notifications. Your answer is kept for this site until "
        "you choose Reset permissions in the page's menu.",
    .reset_permissions = "Re_set permissions",
    .folder_not_opened = "No program could show the folder “{folder}”.",
    .start_failed = "{program} could not start the web view that shows its pages.",
    .start_never_completed = "The Microsoft Edge WebView2 Runtime did not answer.",
    .start_engine_files_missing = "The Microsoft Edge WebView2 Runtime's files are missing; it may be updating.",
    .start_data_folder_denied = "Its data folder cannot be written: {folder}",
    .start_data_folder_in_use = "Its data folder is in use by the web engine with other settings: {folder}",
    .start_other_failure = "The Microsoft Edge WebView2 Runtime reported error {code}.",
    .start_try_again_later = "Wait a few minutes and start {program} again. If this keeps happening, ask your IT "
                             "department to repair the Microsoft Edge WebView2 Runtime.",
    .start_ask_for_folder = "Ask your IT department to let your account write to this folder, or to choose "
                            "another one with the WebView2 UserDataFolder policy.",
    .start_close_other_windows
    = "Close every {program} window and start it again; if this keeps happening, restart the computer.",
    .site_bar_not_secure = "not secure",
    .downloads_question = "Allow {site} to download several files?",
    .downloads_detail = "Without a click, {site} has started {count} downloads so far. Nothing is saved before you answer.",
    .downloads_allow = "_Allow",
    .downloads_block = "Block",
    .outside_question = "Open {program}?",
    .outside_detail = "The page asks to open “{address}” with {program}.",
    .outside_refused = "The page tried to open a “{scheme}” address, which cannot be shown here.",
    .outside_no_program = "The page tried to open a “{scheme}” address, but no program on this computer opens it.",
};

constexpr UiTexts arabic {
    .ok = "موافق",
    .cancel = "إلغاء",
    .leave_question = "هل تريد مغادرة هذه الصفحة؟",
    .leave_detail = "قد لا تُحفظ التغييرات التي أجريتها.",
    .stay = "البقاء",
    .leave = "المغادرة",
    .back = "_رجوع",
    .forward = "_تقدّم",
    .reload = "إعادة ال_تحميل",
    .print = "_طباعة…",

    .cut = "_قص",
    .copy = "_نسخ",
    .paste = "_لصق",
    .paste_as_plain_text = "لصق كنص _عادي",
    .delete_text = "_حذف",
    .select_all = "تحديد ال_كل",
    .undo = "_تراجع",
    .redo = "إ_عادة",
    .insert_emoji = "إدراج _رمز تعبيري",
    .input_methods = "طرق الإ_دخال",
    .unicode_control = "إدراج محرف تحكم _يونيكود",
    .no_guesses_found = "لا توجد اقتراحات",
    .ignore_spelling = "_تجاهل الإملاء",
    .learn_spelling = "_حفظ الكلمة في القاموس",
    .ignore_grammar = "تجاهل ال_قواعد",
    .copy_link = "نسخ ال_رابط",
    .copy_image = "نسخ ال_صورة",
    .choose_file = "اختيار ملف",
    .choose_files = "اختيار ملفات",
    .open = "_فتح",
    .downloads_notice = "التنزيلات",
    .downloaded = "تم تنزيل «{name}»",
    .download_failed = "تعذّر تنزيل «{name}»",
    .download_failed_because = "تعذّر تنزيل «{name}» ({reason})",
    .open_folder = "_فتح المجلد",
    .close = "إغلاق",
    .notice_keys = "F6: الانتقال إلى هذا الإشعار · Esc: إغلاقه",
    .failure_connection = "انقطع الاتصال",
    .failure_stopped = "تم إيقافه",
    .failure_not_written = "تعذّرت كتابة الملف",
    .failure_not_saved = "تعذّر حفظه",
    .failure_bad_name = "لا يمكن استخدام اسم الملف",
    .failure_page_moved_on = "انتقلت الصفحة قبل أن يبدأ التنزيل",
    .download_question = "هل تريد تنزيل «{name}»؟",
    .download_detail = "يريد {site} حفظ الملف «{name}» في مجلد التنزيلات.",
    .download = "_تنزيل",
    .sign_in_request = "يطلب منك {site} تسجيل الدخول.",
    .sign_in_realm = "يقول الموقع: «{realm}»",
    .sign_in_rejected = "لم يُقبل اسم المستخدم أو كلمة المرور.",
    .user_name = "اسم ال_مستخدم",
    .password = "_كلمة المرور",
    .sign_in = "_تسجيل الدخول",
    .device_question = "هل تسمح لـ {site} باستخدام {devices}؟",
    .device_detail = "يطلب الموقع {site} استخدام {devices}. تُحفظ إجابتك لهذا الموقع إلى أن تختار «إعادة تعيين الأذونات» "
        "من قائمة الصفحة.",
    .allow = "_سماح",
    .deny = "_رفض",
    .camera = "الكاميرا",
    .microphone = "الميكروفون",
    .location = "الموقع الجغرافي",
    .notifications = "الإشعارات",
    .list_and = " و",
    .list_comma = "، ",
    .page_content = "الصفحة",
    .site_bar_label = "موقع آخر",
    .site_bar_return = "العودة إلى التطبيق",
    .site_bar_close = "إغلاق النافذة",
    .loading = "جارٍ التحميل…",
    .find_placeholder = "البحث في الصفحة",
    .find_previous = "السابق",
    .find_next = "التالي",
    .find_close = "إغلاق",
    .find_no_matches = "لا توجد نتائج",
    .find_one_match = "نتيجة واحدة",
    .find_matches = "عدد النتائج: ",
    .page_stopped = "توقّفت الصفحة بشكل غير متوقّع.",
    .page_stopped_repeatedly = "توقّفت عدة مرات خلال وقت قصير، لذا لن يُعاد تحميلها تلقائيًا.",
    .page_unresponsive_question = "هذه الصفحة لا تستجيب.",
    .page_unresponsive_detail = "يمكنك انتظار استجابتها أو إعادة تحميلها.",
    .wait = "انتظار",
    .outage_waiting = "الخدمة غير متاحة حاليًا. سيعيد البرنامج المحاولة بعد {wait}.",
    .outage_trying = "الخدمة غير متاحة حاليًا. تجري إعادة المحاولة الآن…",
    .try_now = "حاول الآن",
    .slow_service = "تستغرق الخدمة وقتًا أطول من المعتاد",
    .slow_service_try_again = "إعادة المحاولة",
    .wait_seconds = "{n} ث",
    .wait_minutes = "{n} د",

    .use_devices_title = "استخدام {devices}",
    .show_notifications_title = "عرض الإشعارات",
    .notifications_question = "هل تسمح لـ {site} بعرض الإشعارات؟",
    .notifications_detail = "يطلب الموقع {site} عرض الإشعارات. تُحفظ إجابتك لهذا الموقع إلى أن تختار "
        "«إعادة تعيين الأذونات» من قائمة الصفحة.",
    .reset_permissions = "إعادة تعيين الأ_ذونات",
    .folder_not_opened = "تعذّر على أي برنامج عرض المجلد «{folder}».",
    .start_failed = "تعذّر على {program} تشغيل عارض الويب الذي يعرض صفحاته.",
    .start_never_completed = "لم يستجب Microsoft Edge WebView2 Runtime.",
    .start_engine_files_missing = "ملفات Microsoft Edge WebView2 Runtime مفقودة؛ ربما يجري تحديثه.",
    .start_data_folder_denied = "تتعذّر الكتابة في مجلد بياناته: {folder}",
    .start_data_folder_in_use = "مجلد بياناته مستخدم من محرك الويب بإعدادات أخرى: {folder}",
    .start_other_failure = "أبلغ Microsoft Edge WebView2 Runtime عن الخطأ {code}.",
    .start_try_again_later = "انتظر بضع دقائق ثم شغّل {program} مرة أخرى. إذا تكرّر ذلك، فاطلب من قسم تقنية "
                             "المعلومات إصلاح Microsoft Edge WebView2 Runtime.",
    .start_ask_for_folder = "اطلب من قسم تقنية المعلومات السماح لحسابك بالكتابة في هذا المجلد، أو اختيار مجلد "
                            "آخر بسياسة UserDataFolder الخاصة بـ WebView2.",
    .start_close_other_windows = "أغلق كل نوافذ {program} ثم شغّله مرة أخرى؛ وإذا تكرّر ذلك، فأعد تشغيل الحاسوب.",
    .site_bar_not_secure = "غير آمن",
    .downloads_question = "هل تسمح لـ {site} بتنزيل عدة ملفات؟",
    .downloads_detail = "بدأ {site} دون نقرة {count} عمليات تنزيل حتى الآن. لا يُحفظ شيء قبل أن تجيب.",
    .downloads_allow = "_السماح",
    .downloads_block = "حظر",
    .outside_question = "هل تريد فتح {program}؟",
    .outside_detail = "تطلب الصفحة فتح «{address}» باستخدام {program}.",
    .outside_refused = "حاولت الصفحة فتح عنوان «{scheme}» لا يمكن عرضه هنا.",
    .outside_no_program = "حاولت الصفحة فتح عنوان «{scheme}» ولكن لا يوجد برنامج على هذا الحاسوب يفتحه.",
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
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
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

std::string fill_in(std::string_view text, std::initializer_list<TextValue> values)
{
    std::string filled;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t const open = text.find('{', at);
        if (open == std::string_view::npos)
            break;
        filled.append(text.substr(at, open - at));
        std::size_t const close = text.find('}', open);
        TextValue const* value = nullptr;
        if (close != std::string_view::npos) {
            std::string_view const name = text.substr(open + 1, close - open - 1);
            for (TextValue const& candidate : values)
                if (candidate.name == name)
                    value = &candidate;
        }
        if (value) {
            filled.append(value->value);
            at = close + 1;
        } else {
            filled.push_back('{');
            at = open + 1;
        }
    }
    filled.append(text.substr(std::min(at, text.size())));
    return filled;
}

std::string isolated(std::string_view text)
{
    // FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE, in UTF-8.
    return "\xE2\x81\xA8" + std::string(text) + "\xE2\x81\xA9";
}

std::string windows_mnemonic(std::string_view label)
{
    std::string converted;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&')
            converted += "&&";
        else if (label[i] == '_' && i + 1 < label.size() && label[i + 1] == '_')
            converted += label[i++];
        else if (label[i] == '_')
            converted += '&';
        else
            converted += label[i];
    }
    return converted;
}

std::string without_mnemonic(std::string_view label)
{
    std::string plain;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] != '_')
            plain += label[i];
        else if (i + 1 < label.size() && label[i + 1] == '_')
            plain += label[i++];
    }
    return plain;
}

}
