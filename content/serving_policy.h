// What the app-origin server takes from the application's security settings.
#pragma once

#include "content/http_header.h"
#include "content/policy.h"

#include <optional>
#include <vector>

namespace orbelwick {

struct SecurityConfig;

struct ServingPolicy {
    // When set, HTML pages get nonces for their placeholders and a Content-Security-Policy
    // header; when unset (as in this program) pages are served untouched and without one.
    std::optional<ConfiguredPolicy> content_security_policy;
    // Limits what the server adds to a set policy.
    AssetPolicySwitch asset_policy_switch { AssetPolicyFlag::No };
    // Headers put first on every successful answer, in order.
    std::optional<std::vector<HttpHeader>> extra_response_headers;
};

// The serving policy of the configuration's security settings; every backend serves with it.
ServingPolicy serving_policy_of(SecurityConfig const& security);

}
