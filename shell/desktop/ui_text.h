// The few words the program itself shows around pages (its dialogs and menu items), in the
// user's language: Arabic when the system asks for Arabic, English otherwise.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orbelwick {

enum class UiLanguage {
    English,
    Arabic,
};

// The language for the user's preferred languages, most preferred first, as the system
// lists them: POSIX locale names ("ar_EG.UTF-8", "ar", "C") or language tags ("ar-SA",
// "en-US"). The first entry in a language the program speaks wins; "C" and "POSIX" mean
// English; entries in other languages are passed over.
UiLanguage ui_language_for(std::span<std::string const> preferred_languages);

struct UiTexts {
    std::string_view ok;
    std::string_view cancel;
    // The leave prompt: asked before a page with unsaved changes goes away.
    std::string_view leave_question;
    std::string_view leave_detail;
    std::string_view stay;
    std::string_view leave;
    // Context-menu items of the program's own.
    std::string_view back;
    std::string_view forward;
    std::string_view reload;
    std::string_view print;
    // The page's process ended ("the page stopped" page), and ended again and again.
    std::string_view page_stopped;
    std::string_view page_stopped_repeatedly;
    // Asked when a page stops answering: wait for it, or load it again (`reload`).
    std::string_view page_unresponsive_question;
    std::string_view page_unresponsive_detail;
    std::string_view wait;
};

UiTexts const& ui_texts(UiLanguage language);

// The title of a dialog a page asks for: the program's name, followed by the page's host
// when the page is another site than the hosted application (so a message from elsewhere
// never reads as the program's own). `other_site_host` is that host, or nothing for the
// hosted application's and the program's own pages.
std::string page_dialog_title(std::string_view program_name, std::optional<std::string_view> other_site_host);

}
