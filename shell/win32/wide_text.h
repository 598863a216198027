// UTF-8 <-> UTF-16 for the Win32 API's wide-character functions.
#pragma once

#include <string>
#include <string_view>

namespace orbelwick::win32 {

// Invalid UTF-8 sequences become U+FFFD.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}
