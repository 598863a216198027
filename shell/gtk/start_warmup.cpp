#include "shell/gtk/start_warmup.h"

#include "shell/gtk/build_choices.h"
#include "shell/gtk/web_origin.h"

#include <atomic>
#include <memory>
#include <string_view>

namespace orbelwick {

namespace {

bool is_html(SchemeResponse const& response)
{
    for (auto const& [name, value] : response.headers) {
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
            return std::string_view(value).starts_with("text/html");
    }
    return false;
}

}

std::string host_name_of(std::string_view host)
{
    if (host.starts_with('[')) {
        auto const end = host.find(']');
        return std::string(end == std::string_view::npos ? host.substr(1) : host.substr(1, end - 1));
    }
    return std::string(host.substr(0, host.find(':')));
}

void prefetch_hosted_host(WebKitWebContext* context)
{
    std::string const name = host_name_of(build_hosted_host());
    if (!name.empty())
        webkit_web_context_prefetch_dns(context, name.c_str());
}

std::string hosted_preconnect_link() { return "<" + hosted_origin() + ">; rel=preconnect"; }

SchemeServer with_hosted_preconnect(SchemeServer server)
{
    auto hinted = std::make_shared<std::atomic<bool>>(false);
    return [server = std::move(server), hinted, link = hosted_preconnect_link()](
               std::string const& url, std::string const& origin) {
        SchemeResponse response = server(url, origin);
        if (response.status == 200 && is_html(response) && !hinted->exchange(true))
            response.headers.emplace_back("Link", link);
        return response;
    };
}

}
