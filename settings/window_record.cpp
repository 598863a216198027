#include "settings/window_record.h"

#include <algorithm>

namespace orbelwick {

WebviewUrl WebviewUrl::from_text(std::string_view text)
{
    auto url = parse_url(text);
    if (!url)
        return WebviewUrl(AppPath { path_from_utf8(text) });
    if (url->scheme == "http" || url->scheme == "https")
        return WebviewUrl(ExternalUrl { std::move(*url) });
    return WebviewUrl(CustomSchemeUrl { std::move(*url) });
}

std::string WebviewUrl::to_string() const
{
    struct Printer {
        std::string operator()(ExternalUrl const& u) const { return u.url.to_string(); }
        std::string operator()(CustomSchemeUrl const& u) const { return u.url.to_string(); }
        std::string operator()(AppPath const& p) const { return path_to_utf8(p.path); }
    };
    return std::visit(Printer {}, m_target);
}

WindowRecord main_window_record()
{
    WindowRecord record;
    record.title = "Orbelwick";
    return record;
}

std::filesystem::path path_from_utf8(std::string_view text)
{
    std::u8string utf8(text.begin(), text.end());
    std::filesystem::path path(utf8);
    path.make_preferred();
    return path;
}

std::string path_to_utf8(std::filesystem::path const& path)
{
    // Not generic_u8string(): it may fold repeated separators, and the text should stay as written.
    auto utf8 = path.u8string();
    std::string text(utf8.begin(), utf8.end());
    if constexpr (std::filesystem::path::preferred_separator != '/')
        std::replace(
            text.begin(), text.end(), static_cast<char>(std::filesystem::path::preferred_separator), '/');
    return text;
}

}
