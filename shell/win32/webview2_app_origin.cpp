#include "shell/win32/webview2_app_origin.h"

#include "content/app_origin_server.h"
#include "content/assets.h"

namespace orbelwick::win32 {

AppOriginServer::AppOriginServer(Assets const& assets, ServingPolicy policy)
    : m_assets(assets)
    , m_policy(std::move(policy))
{
}

AppOriginServer::~AppOriginServer() = default;

AppOriginAnswer AppOriginServer::serve(std::string_view request_url, std::string_view origin) const
{
    AppOriginResponse response = serve_app_origin_request(m_assets, m_policy, request_url, origin);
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
