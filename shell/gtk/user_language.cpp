#include "shell/gtk/user_language.h"

#include "shell/desktop/accept_language.h"

#include <glib.h>

#include <string>
#include <vector>

namespace orbelwick {

namespace {

std::vector<std::string> system_languages()
{
    std::vector<std::string> preferred;
    for (char const* const* name = g_get_language_names(); name && *name; ++name)
        preferred.emplace_back(*name);
    return preferred;
}

}

UiLanguage system_ui_language() { return ui_language_for(system_languages()); }

std::vector<std::string> system_accept_languages() { return accept_languages(system_languages()); }

}
