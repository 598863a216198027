// The language of the program's own words on this system (see shell/desktop/ui_text.h).
#pragma once

#include "shell/desktop/ui_text.h"

#include <string>
#include <vector>

namespace orbelwick {

// From the user's languages as GLib lists them (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
UiLanguage system_ui_language();

// The same languages as tags for the web engine's Accept-Language (see
// shell/desktop/accept_language.h).
std::vector<std::string> system_accept_languages();

}
