#include "shell/gtk/web_origin.h"

#include "shell/gtk/build_choices.h"
#include "shell/gtk/gobject_ptr.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace orbelwick {

std::optional<std::string> origin_of_uri(std::string_view uri)
{
    if (!is_web_uri(uri))
        return std::nullopt;
    std::string const text(uri);
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(text.c_str());
    if (!origin)
        return std::nullopt;
    std::optional<std::string> result;
    char const* host = webkit_security_origin_get_host(origin);
    if (host && *host) {
        std::unique_ptr<char, GFreeDeleter> serialised(webkit_security_origin_to_string(origin));
        if (serialised)
            result = serialised.get();
    }
    webkit_security_origin_unref(origin);
    return result;
}

std::string const& hosted_origin()
{
    static std::string const origin
        = origin_of_uri("https://" + std::string(build_hosted_host()) + "/").value_or(std::string());
    return origin;
}

bool is_web_uri(std::string_view uri)
{
    auto const has_scheme = [&](std::string_view scheme) {
        return uri.size() > scheme.size()
            && g_ascii_strncasecmp(uri.data(), scheme.data(), scheme.size()) == 0;
    };
    return has_scheme("https://") || has_scheme("http://");
}

}
