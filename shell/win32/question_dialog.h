// A question the program asks the user in a task dialog: a warning icon, the question, a
// sentence of detail and two buttons, the first agreeing and the second, the default,
// refusing. Escape and the close box refuse too.
#pragma once

#include <windows.h>

#include <string_view>

namespace orbelwick::win32 {

struct Question {
    std::string_view title;
    std::string_view question;
    std::string_view detail;
    // Button labels, with "&" before their access keys ("&Allow", "&Deny").
    wchar_t const* agree;
    wchar_t const* refuse;
};

// Shows `question` owned by `owner` (centred on it when it is a window) and waits for the
// answer: true only when the user chose the agreeing button.
bool ask_question(HWND owner, Question const& question);

}
