// Addresses of schemes the program does not show. A page may ask to write an e-mail or to
// call a number: the user is asked, naming the program that would open and the address, and
// the system's handler gets the address only after "Open". Any other scheme the program does
// not show (view-source:, about: pages, made-up ones) is refused: the page stays where it
// was, and a line in the window says why, so the engine's own "can't be shown" page never
// replaces the application.
#pragma once

#include "shell/desktop/ui_text.h"

#include <string>
#include <string_view>

namespace orbelwick {

enum class SchemeHandling {
    // A page the web view shows: http, https, the program's own scheme, blob:, data:,
    // about:blank and about:srcdoc.
    Show,
    // mailto: and tel:, for the system's handler once the user agrees.
    AskToOpen,
    Refuse,
};

// How a navigation or a new window to `url` is handled; `app_scheme` is the backend's own
// scheme ("orbelwick" on WebKitGTK; WebView2 serves its pages over http). Text without a
// scheme is refused.
SchemeHandling scheme_handling(std::string_view url, std::string_view app_scheme);

// The scheme of `url`, lower-case, without its ":" (empty when there is none).
std::string scheme_of(std::string_view url);

// The question before an address goes to the system's handler: "Open {program}?", and
// "The page asks to open “{address}” with {program}." (the address cut short when long).
struct OutsideQuestion {
    std::string question;
    std::string detail;
};
OutsideQuestion outside_question(UiTexts const& texts, std::string_view program, std::string_view address);

// The status line for a refused address: "This page tried to open a “{scheme}:” address,
// which cannot be shown here." (and for mailto: and tel: with no program to open them, that
// there is none).
std::string refused_scheme_line(UiTexts const& texts, std::string_view url);

}
