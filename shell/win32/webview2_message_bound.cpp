#include "shell/win32/webview2_message_bound.h"

#include "shell/bridge/bridge_script.h"
#include "shell/win32/wide_text.h"

#include <cwchar>

namespace orbelwick::win32 {

std::optional<std::string> bridge_message_text(wchar_t const* text, std::string_view source_url)
{
    std::size_t const longest = bridge_bounds_of(source_url).longest_message;
    std::size_t const length = text ? wcsnlen(text, longest + 1) : 0;
    if (length > longest)
        return std::nullopt;
    std::string message = to_utf8(std::wstring_view(text ? text : L"", length));
    if (message.size() > longest)
        return std::nullopt;
    return message;
}

}
