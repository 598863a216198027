#include "content/serving_policy.h"

#include "settings/app_config.h"

#include <type_traits>

namespace orbelwick {

ServingPolicy serving_policy_of(SecurityConfig const& security)
{
    ServingPolicy policy;
    if (security.csp) {
        // A policy text stays text; a directive map is taken unchanged, in its own order.
        policy.content_security_policy = std::visit(
            [](auto const& configured) -> ConfiguredPolicy {
                if constexpr (std::is_same_v<std::decay_t<decltype(configured)>, std::string>) {
                    return configured;
                } else {
                    CspDirectiveMap directives;
                    for (auto const& [name, sources] : configured)
                        directives.push_back(CspDirective { name, sources });
                    return directives;
                }
            },
            *security.csp);
    }
    if (auto const* flag = std::get_if<bool>(&security.dangerous_disable_asset_csp_modification))
        policy.asset_policy_switch = *flag ? AssetPolicyFlag::Yes : AssetPolicyFlag::No;
    else
        policy.asset_policy_switch
            = std::get<std::vector<std::string>>(security.dangerous_disable_asset_csp_modification);
    if (security.headers) {
        policy.extra_response_headers.emplace();
        for (auto const& [name, value] : *security.headers)
            policy.extra_response_headers->push_back(HttpHeader { name, value });
    }
    return policy;
}

}
