// The language of the program's own words on this system (see shell/desktop/ui_text.h).
#pragma once

#include "shell/desktop/ui_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace orbelwick::win32 {

// The language names of a multi-string ("ar-SA\0en-US\0\0", as GetUserPreferredUILanguages
// gives them), in their order.
std::vector<std::string> language_names_of(std::wstring_view multi_string);

// From the user's preferred display languages (GetUserPreferredUILanguages), most preferred
// first; English when Windows names none.
UiLanguage user_ui_language();

}
