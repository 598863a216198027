#include "shell/win32/webview2_app_origin.h"

#include "content/app_origin_server.h"
#include "content/assets.h"

namespace orbelwick::win32 {

struct AppOriginServer::Policy {
    ServingPolicy serving;
};

namespace {

ServingPolicy serving_policy_of(AppOriginSecurity const& security)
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

AppOriginServer::AppOriginServer(Assets const& assets, AppOriginSecurity const& security)
    : m_assets(assets)
    , m_policy(std::make_unique<Policy const>(Policy { serving_policy_of(security) }))
{
}

AppOriginServer::~AppOriginServer() = default;

AppOriginAnswer AppOriginServer::serve(std::string_view request_url, std::string_view origin) const
{
    AppOriginResponse response = serve_app_origin_request(m_assets, m_policy->serving, request_url, origin);
    AppOriginAnswer answer;
    answer.status = response.status;
    answer.reason = std::string(response.reason);
    for (auto const& header : response.headers) {
        if (!answer.headers.empty())
            answer.headers += "\r\n";
        answer.headers += header.name + ": " + header.value;
    }
    answer.body = std::move(response.body);
    return answer;
}

}
