// The language of the program's own words on this system (see shell/desktop/ui_text.h).
#pragma once

#include "shell/desktop/ui_text.h"

namespace orbelwick {

// From the user's languages as GLib lists them (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
UiLanguage system_ui_language();

}
