#include "shell/gtk/scheme_responder.h"

#include "content/app_origin_server.h"
#include "content/assets.h"

#include <memory>

namespace orbelwick {

namespace {

ServingPolicy serving_policy_of(SchemeSecurity const& security)
{
    ServingPolicy policy;
    if (security.content_security_policy)
        policy.content_security_policy = ContentSecurityPolicy { *security.content_security_policy };
    if (auto const* flag = std::get_if<bool>(&security.leave_policy_alone))
        policy.asset_policy_switch = *flag ? AssetPolicyFlag::Yes : AssetPolicyFlag::No;
    else
        policy.asset_policy_switch = std::get<std::vector<std::string>>(security.leave_policy_alone);
    if (security.extra_headers) {
        policy.extra_response_headers.emplace();
        for (auto const& [name, value] : *security.extra_headers)
            policy.extra_response_headers->push_back(HttpHeader { name, value });
    }
    return policy;
}

}

SchemeServer make_scheme_server(Assets const& assets, SchemeSecurity security)
{
    auto policy = std::make_shared<ServingPolicy const>(serving_policy_of(security));
    return [&assets, policy](std::string const& url, std::string const& origin) {
        AppOriginResponse answer = serve_app_origin_request(assets, *policy, url, origin);
        SchemeResponse response;
        response.status = answer.status;
        response.reason = std::string(answer.reason);
        for (auto& header : answer.headers)
            response.headers.emplace_back(std::move(header.name), std::move(header.value));
        response.body.assign(answer.body.begin(), answer.body.end());
        return response;
    };
}

}
