#include "shell/desktop/site_origin.h"

#include "settings/url.h"

namespace orbelwick {

std::optional<std::string> web_origin_of(std::string_view url)
{
    auto const parsed = parse_url(url);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https") || parsed->host.empty())
        return std::nullopt;
    std::string origin = parsed->scheme + "://" + parsed->host;
    // parse_url() leaves the port out when it is the scheme's default.
    if (parsed->port)
        origin += ":" + std::to_string(*parsed->port);
    return origin;
}

std::string hosted_origin_of(std::string_view hosted_host)
{
    return web_origin_of("https://" + std::string(hosted_host) + "/").value_or(std::string());
}

}
