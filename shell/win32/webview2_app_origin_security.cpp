#include "shell/win32/webview2_app_origin_security.h"

#include "settings/app_config.h"

#include <type_traits>

namespace orbelwick::win32 {

AppOriginSecurity app_origin_security_of(AppConfig const& config)
{
    SecurityConfig const& security = config.app.security;
    AppOriginSecurity result;
    if (security.csp) {
        // A directive map is written as the policy text it stands for.
        result.content_security_policy = std::visit(
            [](auto const& policy) -> std::string {
                if constexpr (std::is_same_v<std::decay_t<decltype(policy)>, std::string>) {
                    return policy;
                } else {
                    std::string text;
                    for (auto const& [name, sources] : policy) {
                        if (!text.empty())
                            text += "; ";
                        text += name;
                        for (auto const& source : sources)
                            text += " " + source;
                    }
                    return text;
                }
            },
            *security.csp);
    }
    result.leave_policy_alone = security.dangerous_disable_asset_csp_modification;
    if (security.headers) {
        result.extra_headers.emplace();
        for (auto const& [name, value] : *security.headers)
            result.extra_headers->emplace_back(name, value);
    }
    return result;
}

}
