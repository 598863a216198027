#include "shell/desktop/site_bar.h"

#include "base/ascii_case.h"
#include "shell/desktop/site_origin.h"
#include "shell/desktop/ui_text.h"

namespace orbelwick {

namespace {

// The authority of a web address that the URL parser turns down (user information, say),
// without the user information: such a page is another site all the same, and is named by
// what really is its host.
std::string authority_of(std::string_view url)
{
    std::size_t const start = url.find("://");
    if (start == std::string_view::npos)
        return {};
    std::string_view authority = url.substr(start + 3);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    if (std::size_t const at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    return std::string(authority);
}

}

std::optional<SiteBar> site_bar_for(std::string_view document_url, WindowKind kind,
    std::string_view hosted_origin, std::string_view app_origin)
{
    bool const secure = starts_with_ignoring_case(document_url, "https://");
    if (!secure && !starts_with_ignoring_case(document_url, "http://"))
        return std::nullopt;
    SiteBarButton const button
        = kind == WindowKind::Program ? SiteBarButton::ReturnToHostedSite : SiteBarButton::CloseWindow;
    std::optional<std::string> const origin = web_origin_of(document_url);
    if (!origin)
        return SiteBar { .host = authority_of(document_url), .button = button, .secure = secure };
    if (*origin == hosted_origin || *origin == app_origin)
        return std::nullopt;
    std::string_view host(*origin);
    host.remove_prefix(host.find("://") + 3);
    return SiteBar { .host = secure ? std::string(host) : *origin, .button = button, .secure = secure };
}

std::string site_bar_notice(SiteBar const& bar, UiTexts const& texts)
{
    std::string notice(texts.site_bar_label);
    if (!bar.secure) {
        notice += " \u00B7 ";
        notice += texts.site_bar_not_secure;
    }
    return notice;
}

std::string site_bar_title(std::string_view program_name, SiteBar const& bar)
{
    return page_dialog_title(program_name, bar.host);
}

SiteWatch::SiteWatch(
    WindowKind kind, std::string hosted_origin, std::string app_origin, std::string entry_url)
    : m_kind(kind)
    , m_hosted_origin(std::move(hosted_origin))
    , m_app_origin(std::move(app_origin))
    , m_return_url(std::move(entry_url))
{
}

std::optional<SiteBar> SiteWatch::committed(std::string_view document_url)
{
    m_bar = site_bar_for(document_url, m_kind, m_hosted_origin, m_app_origin);
    if (!m_bar && web_origin_of(document_url) == m_hosted_origin)
        m_return_url = std::string(document_url);
    return m_bar;
}

std::string hosted_entry_url(std::string_view hosted_host)
{
    return "https://" + std::string(hosted_host) + "/login";
}

}
