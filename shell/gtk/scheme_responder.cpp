#include "shell/gtk/scheme_responder.h"

#include "content/app_origin_server.h"
#include "content/assets.h"

#include <memory>

namespace orbelwick {

SchemeServer make_scheme_server(Assets const& assets, ServingPolicy policy_of_config)
{
    auto policy = std::make_shared<ServingPolicy const>(std::move(policy_of_config));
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
