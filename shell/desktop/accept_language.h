// The languages the web engine asks sites for (its Accept-Language), from the user's
// preferred languages as the system lists them.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace orbelwick {

// Language tags (RFC 5646), most preferred first, for `preferred`: POSIX locale names
// ("ar_EG.UTF-8", "sr_RS@latin", "C") or tags ("ar-SA"). The codeset and modifier go, "_"
// becomes "-"; "C" and "POSIX" are English; a tag with a region is followed by its language
// ("ar-EG", "ar"); names that are not languages are left out, and so are repeats. The
// program's own languages, in which its pages are written, end the list where they are not in
// it yet, the one it speaks to this user first (shell/desktop/ui_text.h): "ar_EG" gives
// "ar-EG", "ar", "en"; "C" gives "en", "ar".
std::vector<std::string> accept_languages(std::span<std::string const> preferred);

}
